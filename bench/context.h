#pragma once
// The program's state that the suites drive: the ledger DM is connected to
// and the main window, made once on the first ledger.
#include "bench/generator.h"

#include <string>

class TMainForm;

// Connects DM to the ledger of that size unless it already is; generates it on first use.
const BenchLedger& UseLedger(int entries);
// The main window, made (not shown) on first use; DM must be connected.
TMainForm& MainWindow();
// Closes the main window and the connection while the application still runs.
void ReleaseContext();

// The date ranges the listings are measured on.
struct DayRange {
    std::string Name;
    TDateTime From = 0;
    TDateTime To = 0;
};
DayRange LastMonth(const BenchLedger& ledger);
DayRange LastYear(const BenchLedger& ledger);
DayRange LastTenYears(const BenchLedger& ledger);
DayRange Everything(const BenchLedger& ledger);
// Our side of a listing: QuerySZ and SumCX into the query grid of the main
// window, once an iteration, on the ledger DM is connected to.
namespace benchmark {
class State;
}
void ListInTheQueryGrid(benchmark::State& state, const DayRange& range);
// The statement of the range as the dialect runs it, for the raw references.
std::string RangeSelect(const DayRange& range);

// Our side of a text search on the ledger DM is connected to: the selection's
// first screen of kSearchScreen rows and its totals, once an iteration.
inline constexpr int kSearchScreen = 40;
class QString;
void SearchToFirstScreen(benchmark::State& state, const QString& text);
