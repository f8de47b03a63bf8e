#pragma once
// The listing a statement of about so many pages prints: the last days of the
// largest ledger, listed on the query page as the user would before printing,
// and the same rows for the bare references.
#include "bench/bare_statement.h"
#include "bench/context.h"

#include <memory>
#include <vector>

class Listing;
class TBB_CXSZForm;

struct StatementListing {
    DayRange Range;
    int Rows = 0;
    std::shared_ptr<const Listing> Entries; // the page's listing
};

// Lists on the main window's query page the days that fill about `pages` pages.
StatementListing ListForPages(int pages);
// The report form as PrintCX fills it, over the page's listing.
std::unique_ptr<TBB_CXSZForm> MakeStatementForm(const StatementListing& listing);
// The same statement for the bare painters, read by raw sqlite3.
BareStatement MakeBareStatement(const StatementListing& listing);

std::vector<int> StatementPageCounts(); // 10, 100, 1k, 5k
