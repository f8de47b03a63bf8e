/*
 * Prepares the same statement twice, as the program's report form and as plain data for the bare
 * painters. ListForPages must run first: it fills the query page, and both makers then read the
 * totals from that page's labels. Another listing in between would pair the old rows with new
 * totals.
 */
#include "bench/statement_fixture.h"

#include "bench/harness.h"
#include "bench/raw_sqlite.h"
#include "report/BB_CXSZ.h"
#include "store/dm.h"
#include "store/ledger.h"
#include "store/listing.h"
#include "ui/FMain.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kRowsPerPage = 53; // detail bands between the column header and the footer

QString Title(const DayRange& range) {
    return FormatYMD(range.From) + QStringLiteral("至") + FormatYMD(range.To) +
           QStringLiteral("收支查询");
}
} // namespace

std::vector<int> StatementPageCounts() {
    return {10, 100, 1'000, 5'000};
}

// Turns pages into whole days, rounded up: 10 pages are 530 rows, 13.25 days at 40 entries, so 14
// days and 560 rows. The ledger's own length is the upper limit, so a small ledger gives fewer
// pages than asked.
StatementListing ListForPages(int pages) {
    const BenchLedger& ledger = UseLedger(LargestLedgerSize());
    const int days = std::min(int(std::ceil(double(pages) * kRowsPerPage / kEntriesPerDay)),
                              int(ledger.LastDay - ledger.FirstDay) + 1);
    StatementListing listing;
    listing.Range = {"pages", ledger.LastDay - (days - 1), ledger.LastDay};
    TMainForm& form = MainWindow();
    form.DateTimePicker1->SetDateTime(listing.Range.From);
    form.DateTimePicker2->SetDateTime(listing.Range.To);
    // Lists with the dates in the pickers, so both must be set before the click.
    form.CXButtonClick();
    listing.Entries = form.CXListing();
    listing.Rows = listing.Entries->Count();
    return listing;
}

std::unique_ptr<TBB_CXSZForm> MakeStatementForm(const StatementListing& listing) {
    TMainForm& form = MainWindow();
    auto report = std::make_unique<TBB_CXSZForm>(&form, listing.Entries);
    report->TitleQRLabel->Caption = Title(listing.Range);
    report->SUMSRQRLabel->Caption = form.SRLabel->text();
    report->SUMZCQRLabel->Caption = form.ZCLabel->text();
    return report;
}

BareStatement MakeBareStatement(const StatementListing& listing) {
    const BenchLedger& ledger = UseLedger(LargestLedgerSize());
    // A read-only connection of its own beside DM's; the rows are read out before it closes on
    // return.
    RawDatabase db(ledger.DatabasePath, SQLITE_OPEN_READONLY);
    BareStatement statement;
    statement.Title = Title(listing.Range);
    statement.IncomeTotal = MainWindow().SRLabel->text();
    statement.ExpenseTotal = MainWindow().ZCLabel->text();
    statement.Rows = ReadBareEntries(db.get(), RangeSelect(listing.Range));
    return statement;
}
