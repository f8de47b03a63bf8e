// The query page, driven as a person would: "收支查询", the pickers, "统计",
// "删除" with its confirmation, Enter; checked against the grid, the totals,
// the balance line and the database.
#include "common/core/dates.h"
#include "platform/widgets/datepicker.h"
#include "platform/widgets/stringgrid.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "tests/fixtures/window_driver.h"
#include "ui/FMain.h"

#include <QApplication>
#include <QLocale>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

// Mid-month, so days of the same month lie on both sides of the clock: with it the pickers open on
// 2008-03-01 and 2008-03-15, and an entry of 16 March falls outside.
const QDateTime kMidMarch(QDate(2008, 3, 15), QTime(16, 45));

// One row of Base_SZ as Store writes it. The account, the item and the remark are the same for all
// rows, so a test names just what it checks.
struct Entry {
    // The entry's number, unique per row in these tests: SR for an income or ZC for an expense,
    // then the day as yymmdd and three digits, as in SR080302001 for 2008-03-02.
    QString dh;
    // Text in the form yyyy-MM-dd, put into the insert as it stands; it has to agree with the day
    // inside dh by the caller's care, since Store does not compare them.
    QString date;
    // Either 收入 or 支出; it decides which of the two totals the amount is added to.
    QString type;
    double amount;
};

} // namespace

class TestQueryPage : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensOnMonthToToday_data();
    void opensOnMonthToToday();
    void totalsListedRows_data();
    void totalsListedRows();
    void emptyRangeShowsOneEmptyRow();
    void deletesAfterConfirmation();
    void cancelledDeletionChangesNothing();
    void deletionListsPickersRange();
    void deletesOnlyCurrentRowOfSelection();
    void failedDeletionKeepsListing();
    void queryButtonListsPickersRange_data();
    void queryButtonListsPickersRange();
    void enterRunsQuery_data();
    void enterRunsQuery();
    void reopeningResetsRange();
    void failedListingLeavesPageAreaAlone();
    void sizesPageArea();
    void gridIsLaidOutAndReadOnly();

private:
    void MakeForm();
    void Store(const Entry& entry);
    void Open();
    void Click(const char* name);
    void ClickRow(int row);
    // Column col of every data row, top to bottom.
    QStringList Column(int col) const;
    // Counts in the table and not in the grid, so a test can tell a row that was deleted from one
    // that is merely not listed.
    int EntryCount() const {
        return ledger_->Scalar(QStringLiteral("select count(*) from Base_SZ")).toInt();
    }

    // The ledger is made first and released last, because the window works on its database and the
    // scripted dialogs answer for the window. Keep that order here and in cleanup.
    std::unique_ptr<LedgerFixture> ledger_;
    std::unique_ptr<ScriptedDialogs> dialogs_;
    std::unique_ptr<TMainForm> form_;
    // Borrowed from form_, which owns it: set by MakeForm and not to be used once cleanup has
    // released the window.
    TStringGrid* grid_ = nullptr;
};

// Runs before each test and before each data row, so every row gets a fresh ledger. The window is
// not made here: a test may still change the locale, the clock or the stored rows before the first
// Open builds it.
void TestQueryPage::init() {
    SetClockForTesting([] { return kMidMarch; });
    ledger_ = std::make_unique<LedgerFixture>();
    dialogs_ = std::make_unique<ScriptedDialogs>();
}

// The window goes first, while the dialogs and the ledger it uses are still there. Clock and
// default locale are global to the process, so they are put back or the next test would inherit
// them.
void TestQueryPage::cleanup() {
    form_.reset();
    dialogs_.reset();
    ledger_.reset();
    SetClockForTesting({});
    QLocale::setDefault(QLocale::c());
}

// Called by Open when there is no window yet, or directly by a test that has to start on another
// page. The window must be active before the test goes on, since focus and key presses depend on
// it.
void TestQueryPage::MakeForm() {
    form_ = std::make_unique<TMainForm>();
    form_->show();
    QApplication::setActiveWindow(form_.get());
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    grid_ = form_->findChild<TStringGrid*>(QStringLiteral("SZCXStringGrid"));
    QVERIFY(grid_);
}

// Writes to the database behind the page's back: an open page shows the row only after it lists
// again, and the balance in Base_ZT does not move. The 17 digits carry a double such as 0.333 over
// without loss. The texts stand between plain quotes, so they must not contain an apostrophe.
void TestQueryPage::Store(const Entry& entry) {
    ledger_->Exec(
        QStringLiteral("insert into Base_SZ(DH,ZTName,InDate,SZType,SZItem,JE,Remark) "
                       "values('%1','A','%2','%3','item',%4,'')")
            .arg(entry.dh, entry.date, entry.type, QString::number(entry.amount, 'g', 17)));
}

// Builds the window on the first call and afterwards just presses the page's button again, which
// is how a test comes back to the page. Rows meant for the first listing must be stored before
// this call.
void TestQueryPage::Open() {
    if (!form_) MakeForm();
    Click("SpeedButton3");
    QVERIFY(form_->PageControl1->isVisible());
    QCOMPARE(form_->PageControl1->currentWidget(), form_->TabSheet3);
}

// Finds the button by its object name and runs the queued handlers before returning, so the checks
// that follow see the finished state. An answer to a dialog has to be scripted before the click,
// because the dialog comes up during it.
void TestQueryPage::Click(const char* name) {
    auto* button = form_->findChild<QAbstractButton*>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
    RunQueuedHandlers();
}

// Takes the row as the grid counts it, with the header as 0: ClickRow(2) clicks the model's row 1.
// The last check makes sure the click really moved the current row, which is the one a deletion
// acts on.
void TestQueryPage::ClickRow(int row) {
    // The view's model holds the data rows only: row 0 is the view's header.
    const QRect cell = grid_->visualRect(grid_->model()->index(row - 1, 1));
    QVERIFY(cell.isValid());
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(grid_->Row(), row);
}

// Starts at 1 to leave out the header. An empty listing still has one blank row, so it comes back
// as a list with one empty string, not as an empty list.
QStringList TestQueryPage::Column(int col) const {
    QStringList texts;
    for (int row = 1; row < grid_->RowCount(); ++row)
        texts << grid_->Cells(col, row);
    return texts;
}

// The first of the month is found through fixed text, so no date setting can move it.
void TestQueryPage::opensOnMonthToToday_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QStringList>("listed");
    const QStringList midMarch{QStringLiteral("SR080301001"), QStringLiteral("SR080302001"),
                               QStringLiteral("ZC080315001")};
    // The same clock under four locales must give the same range and rows; a first of the month
    // found through locale-dependent date text would differ in some of them.
    for (const char* locale : {"en_US", "de_DE", "zh_CN", "C"})
        QTest::newRow(locale) << QString::fromLatin1(locale) << kMidMarch << QDate(2008, 3, 1)
                              << midMarch;
    // Five minutes into the month both bounds are 1 March, so the entry of that day is listed and
    // the one of 2 March is not.
    QTest::newRow("first of the month")
        << QStringLiteral("zh_CN") << QDateTime(QDate(2008, 3, 1), QTime(0, 5)) << QDate(2008, 3, 1)
        << QStringList{QStringLiteral("SR080301001")};
}

void TestQueryPage::opensOnMonthToToday() {
    QFETCH(QString, locale);
    QFETCH(QDateTime, now);
    QFETCH(QDate, from);
    QFETCH(QStringList, listed);
    QLocale::setDefault(QLocale(locale));
    // Replaces the clock from init before the window is built. The value is captured by copy
    // because the clock stays in use until cleanup, after this function's variables are gone.
    SetClockForTesting([now] { return now; });
    // One entry lies just before the month, on the leap day, and the last one lies a day after
    // mid-March, so a bound that is off by one day changes the list.
    Store({QStringLiteral("SR080229001"), QStringLiteral("2008-02-29"), QStringLiteral("收入"), 1});
    Store({QStringLiteral("SR080301001"), QStringLiteral("2008-03-01"), QStringLiteral("收入"), 2});
    Store({QStringLiteral("SR080302001"), QStringLiteral("2008-03-02"), QStringLiteral("收入"), 8});
    Store({QStringLiteral("ZC080315001"), QStringLiteral("2008-03-15"), QStringLiteral("支出"), 4});
    Store(
        {QStringLiteral("SR080316001"), QStringLiteral("2008-03-16"), QStringLiteral("收入"), 32});

    Open();

    QCOMPARE(form_->DateTimePicker1->date(), from);
    QCOMPARE(form_->DateTimePicker2->date(), now.date());
    QCOMPARE(Column(1), listed);
}

void TestQueryPage::totalsListedRows_data() {
    QTest::addColumn<QList<double>>("incomes");
    QTest::addColumn<QList<double>>("expenses");
    QTest::addColumn<QString>("incomeTotal");
    QTest::addColumn<QString>("expenseTotal");
    QTest::addColumn<QString>("locale");
    QTest::newRow("100 + 50.5, 30")
        << QList<double>{100, 50.5} << QList<double>{30} << QStringLiteral("150.5 元")
        << QStringLiteral("30 元") << QStringLiteral("C");
    // Shows that the sum is rounded and not its parts: 0.333 + 0.333 = 0.666 gives 0.67, while
    // rounding each amount first would give 0.33 + 0.33 = 0.66.
    QTest::newRow("0.333 twice") << QList<double>{0.333, 0.333} << QList<double>{}
                                 << QStringLiteral("0.67 元") << QStringLiteral("0 元")
                                 << QStringLiteral("C");
    // Four digits before the point: the total has no thousands separator and no padded zeros.
    QTest::newRow("1234.5 alone") << QList<double>{1234.5} << QList<double>{}
                                  << QStringLiteral("1234.5 元") << QStringLiteral("0 元")
                                  << QStringLiteral("C");
    // The same rounding for the expense total, with the income total left at zero.
    QTest::newRow("expense 0.333 twice")
        << QList<double>{} << QList<double>{0.333, 0.333} << QStringLiteral("0 元")
        << QStringLiteral("0.67 元") << QStringLiteral("C");
    // The grid's amounts are read back with the point they were written with.
    QTest::newRow("German settings")
        << QList<double>{100, 50.5} << QList<double>{0.25} << QStringLiteral("150.5 元")
        << QStringLiteral("0.25 元") << QStringLiteral("de_DE");
}

void TestQueryPage::totalsListedRows() {
    QFETCH(QList<double>, incomes);
    QFETCH(QList<double>, expenses);
    QFETCH(QString, incomeTotal);
    QFETCH(QString, expenseTotal);
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    int seq = 0;
    // Incomes and expenses share one counter, so each entry gets its own day and number: 100, 50.5
    // and 30 become SR080301001, SR080302001 and ZC080303001. More than 15 amounts would run past
    // the upper picker and drop out of the listing.
    const auto store = [&](const QString& prefix, const QString& type, double amount) {
        // Padded to two digits, as both the entry number and the date text need: 1 becomes 01.
        const QString day = QStringLiteral("%1").arg(++seq, 2, 10, QLatin1Char('0'));
        Store({prefix + QStringLiteral("0803") + day + QStringLiteral("001"),
               QStringLiteral("2008-03-") + day, type, amount});
    };
    for (double amount : incomes)
        store(QStringLiteral("SR"), QStringLiteral("收入"), amount);
    for (double amount : expenses)
        store(QStringLiteral("ZC"), QStringLiteral("支出"), amount);

    Open();

    QCOMPARE(grid_->RowCount(), 1 + static_cast<int>(incomes.size() + expenses.size()));
    QCOMPARE(form_->SRLabel->text(), incomeTotal);
    QCOMPARE(form_->ZCLabel->text(), expenseTotal);
}

void TestQueryPage::emptyRangeShowsOneEmptyRow() {
    // Stored in the month before, so the table is not empty but the range is; the count further
    // down can then show that nothing was deleted.
    Store({QStringLiteral("SR080201001"), QStringLiteral("2008-02-01"), QStringLiteral("收入"), 9});
    Open();

    // The header and one blank row: the grid keeps a data row even when there is nothing to list.
    QCOMPARE(grid_->RowCount(), 2);
    for (int col = 0; col < grid_->ColCount(); ++col)
        QCOMPARE(grid_->Cells(col, 1), QString());
    QCOMPARE(grid_->Cells(1, 0), QStringLiteral("收支单号"));
    QCOMPARE(form_->SRLabel->text(), QStringLiteral("0 元"));
    QCOMPARE(form_->ZCLabel->text(), QStringLiteral("0 元"));

    // The current row is the blank one and has no entry number, so the button must do nothing, not
    // even ask.
    Click("DelButton");
    QVERIFY(dialogs_->shown.isEmpty());
    QCOMPARE(EntryCount(), 1);
    QCOMPARE(grid_->RowCount(), 2);
}

// The balance keeps the deleted amount: deleting an entry never moves it.
void TestQueryPage::deletesAfterConfirmation() {
    // Store leaves the balance alone, so it is set by hand to what the two incomes add up to, 100
    // + 30.
    ledger_->Exec(QStringLiteral("update Base_ZT set JE=130"));
    Store(
        {QStringLiteral("SR080302001"), QStringLiteral("2008-03-02"), QStringLiteral("收入"), 100});
    Store(
        {QStringLiteral("SR080303001"), QStringLiteral("2008-03-03"), QStringLiteral("收入"), 30});
    Open();
    QCOMPARE(form_->SRLabel->text(), QStringLiteral("130 元"));

    ClickRow(1);
    // Scripted before the click, as the confirmation is answered while Click is still running.
    dialogs_->AnswerNext(true);
    Click("DelButton");

    QCOMPARE(dialogs_->shown.size(), 1);
    QCOMPARE(dialogs_->shown.front().kind, ScriptedDialogs::Kind::Confirm);
    QCOMPARE(dialogs_->shown.front().text,
             QStringLiteral("确定要删除收支单号为'SR080302001'的收支记录吗?"));
    QCOMPARE(dialogs_->shown.front().caption, QStringLiteral("提示"));
    QCOMPARE(Column(1), QStringList{QStringLiteral("SR080303001")});
    // The total follows the new listing, 130 - 100 = 30, while the balance checked below stays at
    // 130.
    QCOMPARE(form_->SRLabel->text(), QStringLiteral("30 元"));
    QCOMPARE(EntryCount(), 1);
    QCOMPARE(ledger_->Scalar(QStringLiteral("select JE from Base_ZT")).toDouble(), 130.0);
    QCOMPARE(form_->ZTJELabel->text(), QStringLiteral("130 元"));
}

void TestQueryPage::cancelledDeletionChangesNothing() {
    Store(
        {QStringLiteral("SR080302001"), QStringLiteral("2008-03-02"), QStringLiteral("收入"), 100});
    Store(
        {QStringLiteral("ZC080303001"), QStringLiteral("2008-03-03"), QStringLiteral("支出"), 30});
    Open();
    ClickRow(2);

    dialogs_->AnswerNext(false);
    Click("DelButton");

    QCOMPARE(dialogs_->Texts(),
             QStringList{QStringLiteral("确定要删除收支单号为'ZC080303001'的收支记录吗?")});
    QCOMPARE(Column(1),
             (QStringList{QStringLiteral("SR080302001"), QStringLiteral("ZC080303001")}));
    // The refused deletion also leaves the current row where the user put it.
    QCOMPARE(grid_->Row(), 2);
    QCOMPARE(form_->SRLabel->text(), QStringLiteral("100 元"));
    QCOMPARE(form_->ZCLabel->text(), QStringLiteral("30 元"));
    QCOMPARE(EntryCount(), 2);
}

// A picker changed without "统计" still decides the listing after a deletion.
void TestQueryPage::deletionListsPickersRange() {
    Store({QStringLiteral("SR080220001"), QStringLiteral("2008-02-20"), QStringLiteral("收入"), 5});
    Store({QStringLiteral("SR080305001"), QStringLiteral("2008-03-05"), QStringLiteral("收入"), 7});
    Store({QStringLiteral("ZC080306001"), QStringLiteral("2008-03-06"), QStringLiteral("支出"), 3});
    Open();
    QCOMPARE(Column(1),
             (QStringList{QStringLiteral("SR080305001"), QStringLiteral("ZC080306001")}));

    // Moving a picker does not list by itself: the rows stay as they were until a query or a
    // deletion lists again.
    form_->DateTimePicker1->setDate(QDate(2008, 2, 1));
    QCOMPARE(Column(1),
             (QStringList{QStringLiteral("SR080305001"), QStringLiteral("ZC080306001")}));
    ClickRow(2);
    dialogs_->AnswerNext(true);
    Click("DelButton");

    // The deletion lists from 1 February, so the entry of 20 February turns up although nobody
    // pressed the query button: 5 + 7 = 12 of income, and the only expense is gone.
    QCOMPARE(Column(1),
             (QStringList{QStringLiteral("SR080220001"), QStringLiteral("SR080305001")}));
    QCOMPARE(form_->SRLabel->text(), QStringLiteral("12 元"));
    QCOMPARE(form_->ZCLabel->text(), QStringLiteral("0 元"));
}

void TestQueryPage::deletesOnlyCurrentRowOfSelection() {
    Store({QStringLiteral("SR080302001"), QStringLiteral("2008-03-02"), QStringLiteral("收入"), 1});
    Store({QStringLiteral("SR080303001"), QStringLiteral("2008-03-03"), QStringLiteral("收入"), 2});
    Store({QStringLiteral("SR080304001"), QStringLiteral("2008-03-04"), QStringLiteral("收入"), 4});
    Open();
    // Clicking row 3 and then row 1 with Shift held selects all three rows but makes row 1 the
    // current one, so selection and current row differ.
    ClickRow(3);
    const QRect first = grid_->visualRect(grid_->model()->index(0, 1));
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, Qt::ShiftModifier, first.center());
    QCOMPARE(grid_->selectionModel()->selectedRows().size(), 3);
    QCOMPARE(grid_->Row(), 1);

    // No answer is scripted, so this test counts on the dialogs saying yes by default. Just the
    // entry with amount 1 goes, which leaves 2 + 4 = 6.
    Click("DelButton");

    QCOMPARE(Column(1),
             (QStringList{QStringLiteral("SR080303001"), QStringLiteral("SR080304001")}));
    QCOMPARE(form_->SRLabel->text(), QStringLiteral("6 元"));
}

void TestQueryPage::failedDeletionKeepsListing() {
    Store(
        {QStringLiteral("SR080302001"), QStringLiteral("2008-03-02"), QStringLiteral("收入"), 100});
    Open();
    // The trigger makes SQLite abort each delete on the table with the text 'locked', while
    // selects and inserts still work, so nothing but the deletion fails.
    ledger_->Exec(QStringLiteral("create trigger refuse before delete on Base_SZ "
                                 "begin select raise(abort, 'locked'); end"));
    // Rows that the page has not listed yet must not appear: the listing is not repeated.
    Store({QStringLiteral("SR080303001"), QStringLiteral("2008-03-03"), QStringLiteral("收入"), 5});

    dialogs_->AnswerNext(true);
    Click("DelButton");

    // The confirmation comes first, then the error carrying the database's own text.
    QCOMPARE(dialogs_->shown.size(), 2);
    QCOMPARE(dialogs_->shown.back().kind, ScriptedDialogs::Kind::Error);
    QVERIFY2(dialogs_->shown.back().text.contains(QStringLiteral("locked")),
             qPrintable(dialogs_->shown.back().text));
    QCOMPARE(Column(1), QStringList{QStringLiteral("SR080302001")});
    QCOMPARE(form_->SRLabel->text(), QStringLiteral("100 元"));
    // Both the listed entry and the one stored later are in the table, though the grid shows just
    // the first: nothing was deleted and nothing was listed again.
    QCOMPARE(EntryCount(), 2);
}

// The two dates are taken as they stand: a lower bound after the upper lists nothing.
void TestQueryPage::queryButtonListsPickersRange_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("incomeTotal");
    QTest::newRow("February") << QDate(2008, 2, 1) << QDate(2008, 2, 29)
                              << QStringList{QStringLiteral("SR080220001")}
                              << QStringLiteral("5 元");
    // Equal bounds list that day's entry, so both ends of the range are inclusive.
    QTest::newRow("one day") << QDate(2008, 3, 5) << QDate(2008, 3, 5)
                             << QStringList{QStringLiteral("SR080305001")}
                             << QStringLiteral("7 元");
    // The expected list holds one empty string because a listing without entries shows a blank
    // row.
    QTest::newRow("bounds crossed") << QDate(2008, 3, 10) << QDate(2008, 2, 1)
                                    << QStringList{QString()} << QStringLiteral("0 元");
}

void TestQueryPage::queryButtonListsPickersRange() {
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, listed);
    QFETCH(QString, incomeTotal);
    Store({QStringLiteral("SR080220001"), QStringLiteral("2008-02-20"), QStringLiteral("收入"), 5});
    Store({QStringLiteral("SR080305001"), QStringLiteral("2008-03-05"), QStringLiteral("收入"), 7});
    Open();
    form_->DateTimePicker1->setDate(from);
    form_->DateTimePicker2->setDate(to);
    // Still the total from opening, March's 7: the new dates have no effect until the button is
    // pressed.
    QCOMPARE(form_->SRLabel->text(), QStringLiteral("7 元"));

    Click("CXButton");

    QCOMPARE(Column(1), listed);
    QCOMPARE(form_->SRLabel->text(), incomeTotal);
    QCOMPARE(form_->ZCLabel->text(), QStringLiteral("0 元"));
}

// "统计" is the default button wherever the focus is on the page.
void TestQueryPage::enterRunsQuery_data() {
    QTest::addColumn<QString>("focused");
    QTest::newRow("lower picker") << QStringLiteral("DateTimePicker1");
    QTest::newRow("upper picker") << QStringLiteral("DateTimePicker2");
    QTest::newRow("grid") << QStringLiteral("SZCXStringGrid");
}

void TestQueryPage::enterRunsQuery() {
    QFETCH(QString, focused);
    Open();
    QCOMPARE(grid_->Cells(1, 1), QString());
    // Stored after the page has listed, so the row can appear only if Enter really runs the query
    // again.
    Store(
        {QStringLiteral("SR080310001"), QStringLiteral("2008-03-10"), QStringLiteral("收入"), 42});

    QWidget* target = form_->findChild<QWidget*>(focused);
    QVERIFY(target);
    target->setFocus();
    // The focus may sit in a child of the named widget, such as a picker's inner editor, and may
    // arrive late; so either is accepted and the key goes to whichever widget has it.
    QTRY_VERIFY(QApplication::focusWidget() && (QApplication::focusWidget() == target ||
                                                target->isAncestorOf(QApplication::focusWidget())));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QCOMPARE(Column(1), QStringList{QStringLiteral("SR080310001")});
    QCOMPARE(form_->SRLabel->text(), QStringLiteral("42 元"));
    // No dialog came up, so Enter did not set off the delete button either.
    QVERIFY(dialogs_->shown.isEmpty());
}

void TestQueryPage::reopeningResetsRange() {
    Open();
    // Both pickers are moved to another year, so neither can be right by chance when the page is
    // opened again.
    form_->DateTimePicker1->setDate(QDate(2007, 1, 1));
    form_->DateTimePicker2->setDate(QDate(2007, 12, 31));
    Click("SpeedButton1");

    Open();

    QCOMPARE(form_->DateTimePicker1->date(), QDate(2008, 3, 1));
    QCOMPARE(form_->DateTimePicker2->date(), QDate(2008, 3, 15));
}

// A listing that fails leaves the page area where it was, on the page it showed.
void TestQueryPage::failedListingLeavesPageAreaAlone() {
    MakeForm();
    Click("SpeedButton1");
    // Without its table the page's select fails when the query page is asked for, although the
    // window itself was built with no trouble.
    ledger_->Exec(QStringLiteral("alter table Base_SZ rename to Base_SZ_gone"));

    // Click and not Open, because Open checks that the query page has come up, and here it must
    // not.
    Click("SpeedButton3");

    QCOMPARE(dialogs_->shown.size(), 1);
    QCOMPARE(dialogs_->shown.front().kind, ScriptedDialogs::Kind::Error);
    QCOMPARE(form_->PageControl1->currentWidget(), form_->TabSheet1);
    QCOMPARE(form_->PageControl1->size(), QSize(305, 235));
    QCOMPARE(form_->Image2->pos(), QPoint(425, 8));
}

// From the income page straight to the query page, the area widens to the query's.
void TestQueryPage::sizesPageArea() {
    MakeForm();
    Click("SpeedButton1");
    QCOMPARE(form_->PageControl1->size(), QSize(305, 235));
    QCOMPARE(form_->Image2->pos(), QPoint(425, 8));

    Open();

    QCOMPARE(form_->PageControl1->size(), QSize(663, 235));
    QCOMPARE(form_->PageControl1->pos(), QPoint(120, 8));
    // The image sits at the right edge of the page area: 120 + 663 = 783 here, as 120 + 305 = 425
    // on the income page.
    QCOMPARE(form_->Image2->pos(), QPoint(783, 8));
    QCOMPARE(form_->Image2->size(), QSize(16, 16));
    QVERIFY(form_->Image2->isVisible());
}

void TestQueryPage::gridIsLaidOutAndReadOnly() {
    Store(
        {QStringLiteral("SR080310001"), QStringLiteral("2008-03-10"), QStringLiteral("收入"), 42});
    Open();
    const QStringList headers{QString(),
                              QStringLiteral("收支单号"),
                              QStringLiteral("日期"),
                              QStringLiteral("收支类型"),
                              QStringLiteral("收支项目"),
                              QStringLiteral("收支金额"),
                              QStringLiteral("备注")};
    // In the order of the headers; a narrow first column without a title, five equal ones and a
    // wide one for the remark.
    const QList<int> widths{10, 80, 80, 80, 80, 80, 250};
    QCOMPARE(grid_->ColCount(), 7);
    for (int col = 0; col < 7; ++col) {
        QCOMPARE(grid_->Cells(col, 0), headers[col]);
        QCOMPARE(grid_->ColWidths(col), widths[col]);
    }
    QCOMPARE(grid_->rowHeight(0), 18);

    const QRect cell = grid_->visualRect(grid_->model()->index(0, 3));
    // Double click, typing and Tab would open an editor, fill it and commit it if the grid allowed
    // editing; the stored texts must come through unchanged.
    QTest::mouseDClick(grid_->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("99"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(grid_->Cells(4, 1), QStringLiteral("item"));
    QCOMPARE(grid_->Cells(5, 1), QStringLiteral("42"));
}

QTEST_MAIN(TestQueryPage)
#include "test_query_page.moc"
