// The query page, driven as a person would: "收支查询", the pickers, "统计",
// "删除" with its confirmation, Enter; checked against the grid, the totals,
// the balance line and the database.
#include "common/core/dates.h"
#include "fixtures/ledger_fixture.h"
#include "fixtures/scripted_dialogs.h"
#include "fixtures/window_driver.h"
#include "platform/widgets/datepicker.h"
#include "platform/widgets/stringgrid.h"
#include "ui/FMain.h"

#include <QApplication>
#include <QLocale>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QDateTime kMidMarch(QDate(2008, 3, 15), QTime(16, 45));

struct Entry {
    QString dh;
    QString date;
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
    int EntryCount() const { return ledger_->Scalar(u"select count(*) from Base_SZ"_s).toInt(); }

    std::unique_ptr<LedgerFixture> ledger_;
    std::unique_ptr<ScriptedDialogs> dialogs_;
    std::unique_ptr<TMainForm> form_;
    TStringGrid* grid_ = nullptr;
};

void TestQueryPage::init() {
    SetClockForTesting([] { return kMidMarch; });
    ledger_ = std::make_unique<LedgerFixture>();
    dialogs_ = std::make_unique<ScriptedDialogs>();
}

void TestQueryPage::cleanup() {
    form_.reset();
    dialogs_.reset();
    ledger_.reset();
    SetClockForTesting({});
    QLocale::setDefault(QLocale::c());
}

void TestQueryPage::MakeForm() {
    form_ = std::make_unique<TMainForm>();
    form_->show();
    QApplication::setActiveWindow(form_.get());
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    grid_ = form_->findChild<TStringGrid*>(u"SZCXStringGrid"_s);
    QVERIFY(grid_);
}

void TestQueryPage::Store(const Entry& entry) {
    ledger_->Exec(u"insert into Base_SZ(DH,ZTName,InDate,SZType,SZItem,JE,Remark) values('%1','A',"
                  u"'%2','%3','item',%4,'')"_s.arg(entry.dh, entry.date, entry.type,
                                                   QString::number(entry.amount, 'g', 17)));
}

void TestQueryPage::Open() {
    if (!form_) MakeForm();
    Click("SpeedButton3");
    QVERIFY(form_->PageControl1->isVisible());
    QCOMPARE(form_->PageControl1->currentWidget(), form_->TabSheet3);
}

void TestQueryPage::Click(const char* name) {
    auto* button = form_->findChild<QAbstractButton*>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
    RunQueuedHandlers();
}

void TestQueryPage::ClickRow(int row) {
    // The view's model holds the data rows only: row 0 is the view's header.
    const QRect cell = grid_->visualRect(grid_->model()->index(row - 1, 1));
    QVERIFY(cell.isValid());
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(grid_->Row(), row);
}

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
    const QStringList midMarch{u"SR080301001"_s, u"SR080302001"_s, u"ZC080315001"_s};
    for (const char* locale : {"en_US", "de_DE", "zh_CN", "C"})
        QTest::newRow(locale) << QString::fromLatin1(locale) << kMidMarch << QDate(2008, 3, 1)
                              << midMarch;
    QTest::newRow("first of the month") << u"zh_CN"_s << QDateTime(QDate(2008, 3, 1), QTime(0, 5))
                                        << QDate(2008, 3, 1) << QStringList{u"SR080301001"_s};
}

void TestQueryPage::opensOnMonthToToday() {
    QFETCH(QString, locale);
    QFETCH(QDateTime, now);
    QFETCH(QDate, from);
    QFETCH(QStringList, listed);
    QLocale::setDefault(QLocale(locale));
    SetClockForTesting([now] { return now; });
    Store({u"SR080229001"_s, u"2008-02-29"_s, u"收入"_s, 1});
    Store({u"SR080301001"_s, u"2008-03-01"_s, u"收入"_s, 2});
    Store({u"SR080302001"_s, u"2008-03-02"_s, u"收入"_s, 8});
    Store({u"ZC080315001"_s, u"2008-03-15"_s, u"支出"_s, 4});
    Store({u"SR080316001"_s, u"2008-03-16"_s, u"收入"_s, 32});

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
        << QList<double>{100, 50.5} << QList<double>{30} << u"150.5 元"_s << u"30 元"_s << u"C"_s;
    QTest::newRow("0.333 twice") << QList<double>{0.333, 0.333} << QList<double>{} << u"0.67 元"_s
                                 << u"0 元"_s << u"C"_s;
    QTest::newRow("1234.5 alone") << QList<double>{1234.5} << QList<double>{} << u"1234.5 元"_s
                                  << u"0 元"_s << u"C"_s;
    QTest::newRow("expense 0.333 twice")
        << QList<double>{} << QList<double>{0.333, 0.333} << u"0 元"_s << u"0.67 元"_s << u"C"_s;
    // The grid's amounts are read back with the point they were written with.
    QTest::newRow("German settings") << QList<double>{100, 50.5} << QList<double>{0.25}
                                     << u"150.5 元"_s << u"0.25 元"_s << u"de_DE"_s;
}

void TestQueryPage::totalsListedRows() {
    QFETCH(QList<double>, incomes);
    QFETCH(QList<double>, expenses);
    QFETCH(QString, incomeTotal);
    QFETCH(QString, expenseTotal);
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    int seq = 0;
    const auto store = [&](const QString& prefix, const QString& type, double amount) {
        const QString day = u"%1"_s.arg(++seq, 2, 10, QLatin1Char('0'));
        Store({prefix + u"0803"_s + day + u"001"_s, u"2008-03-"_s + day, type, amount});
    };
    for (double amount : incomes)
        store(u"SR"_s, u"收入"_s, amount);
    for (double amount : expenses)
        store(u"ZC"_s, u"支出"_s, amount);

    Open();

    QCOMPARE(grid_->RowCount(), 1 + static_cast<int>(incomes.size() + expenses.size()));
    QCOMPARE(form_->SRLabel->text(), incomeTotal);
    QCOMPARE(form_->ZCLabel->text(), expenseTotal);
}

void TestQueryPage::emptyRangeShowsOneEmptyRow() {
    Store({u"SR080201001"_s, u"2008-02-01"_s, u"收入"_s, 9});
    Open();

    QCOMPARE(grid_->RowCount(), 2);
    for (int col = 0; col < grid_->ColCount(); ++col)
        QCOMPARE(grid_->Cells(col, 1), QString());
    QCOMPARE(grid_->Cells(1, 0), u"收支单号"_s);
    QCOMPARE(form_->SRLabel->text(), u"0 元"_s);
    QCOMPARE(form_->ZCLabel->text(), u"0 元"_s);

    Click("DelButton");
    QVERIFY(dialogs_->shown.isEmpty());
    QCOMPARE(EntryCount(), 1);
    QCOMPARE(grid_->RowCount(), 2);
}

// The balance keeps the deleted amount: deleting an entry never moves it.
void TestQueryPage::deletesAfterConfirmation() {
    ledger_->Exec(u"update Base_ZT set JE=130"_s);
    Store({u"SR080302001"_s, u"2008-03-02"_s, u"收入"_s, 100});
    Store({u"SR080303001"_s, u"2008-03-03"_s, u"收入"_s, 30});
    Open();
    QCOMPARE(form_->SRLabel->text(), u"130 元"_s);

    ClickRow(1);
    dialogs_->AnswerNext(true);
    Click("DelButton");

    QCOMPARE(dialogs_->shown.size(), 1);
    QCOMPARE(dialogs_->shown.front().kind, ScriptedDialogs::Kind::Confirm);
    QCOMPARE(dialogs_->shown.front().text, u"确定要删除收支单号为'SR080302001'的收支记录吗?"_s);
    QCOMPARE(dialogs_->shown.front().caption, u"提示"_s);
    QCOMPARE(Column(1), QStringList{u"SR080303001"_s});
    QCOMPARE(form_->SRLabel->text(), u"30 元"_s);
    QCOMPARE(EntryCount(), 1);
    QCOMPARE(ledger_->Scalar(u"select JE from Base_ZT"_s).toDouble(), 130.0);
    QCOMPARE(form_->ZTJELabel->text(), u"130 元"_s);
}

void TestQueryPage::cancelledDeletionChangesNothing() {
    Store({u"SR080302001"_s, u"2008-03-02"_s, u"收入"_s, 100});
    Store({u"ZC080303001"_s, u"2008-03-03"_s, u"支出"_s, 30});
    Open();
    ClickRow(2);

    dialogs_->AnswerNext(false);
    Click("DelButton");

    QCOMPARE(dialogs_->Texts(), QStringList{u"确定要删除收支单号为'ZC080303001'的收支记录吗?"_s});
    QCOMPARE(Column(1), (QStringList{u"SR080302001"_s, u"ZC080303001"_s}));
    QCOMPARE(grid_->Row(), 2);
    QCOMPARE(form_->SRLabel->text(), u"100 元"_s);
    QCOMPARE(form_->ZCLabel->text(), u"30 元"_s);
    QCOMPARE(EntryCount(), 2);
}

// A picker changed without "统计" still decides the listing after a deletion.
void TestQueryPage::deletionListsPickersRange() {
    Store({u"SR080220001"_s, u"2008-02-20"_s, u"收入"_s, 5});
    Store({u"SR080305001"_s, u"2008-03-05"_s, u"收入"_s, 7});
    Store({u"ZC080306001"_s, u"2008-03-06"_s, u"支出"_s, 3});
    Open();
    QCOMPARE(Column(1), (QStringList{u"SR080305001"_s, u"ZC080306001"_s}));

    form_->DateTimePicker1->setDate(QDate(2008, 2, 1));
    QCOMPARE(Column(1), (QStringList{u"SR080305001"_s, u"ZC080306001"_s}));
    ClickRow(2);
    dialogs_->AnswerNext(true);
    Click("DelButton");

    QCOMPARE(Column(1), (QStringList{u"SR080220001"_s, u"SR080305001"_s}));
    QCOMPARE(form_->SRLabel->text(), u"12 元"_s);
    QCOMPARE(form_->ZCLabel->text(), u"0 元"_s);
}

void TestQueryPage::deletesOnlyCurrentRowOfSelection() {
    Store({u"SR080302001"_s, u"2008-03-02"_s, u"收入"_s, 1});
    Store({u"SR080303001"_s, u"2008-03-03"_s, u"收入"_s, 2});
    Store({u"SR080304001"_s, u"2008-03-04"_s, u"收入"_s, 4});
    Open();
    ClickRow(3);
    const QRect first = grid_->visualRect(grid_->model()->index(0, 1));
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, Qt::ShiftModifier, first.center());
    QCOMPARE(grid_->selectionModel()->selectedRows().size(), 3);
    QCOMPARE(grid_->Row(), 1);

    Click("DelButton");

    QCOMPARE(Column(1), (QStringList{u"SR080303001"_s, u"SR080304001"_s}));
    QCOMPARE(form_->SRLabel->text(), u"6 元"_s);
}

void TestQueryPage::failedDeletionKeepsListing() {
    Store({u"SR080302001"_s, u"2008-03-02"_s, u"收入"_s, 100});
    Open();
    ledger_->Exec(u"create trigger refuse before delete on Base_SZ "
                  u"begin select raise(abort, 'locked'); end"_s);
    // Rows that the page has not listed yet must not appear: the listing is not repeated.
    Store({u"SR080303001"_s, u"2008-03-03"_s, u"收入"_s, 5});

    dialogs_->AnswerNext(true);
    Click("DelButton");

    QCOMPARE(dialogs_->shown.size(), 2);
    QCOMPARE(dialogs_->shown.back().kind, ScriptedDialogs::Kind::Error);
    QVERIFY2(dialogs_->shown.back().text.contains(u"locked"_s),
             qPrintable(dialogs_->shown.back().text));
    QCOMPARE(Column(1), QStringList{u"SR080302001"_s});
    QCOMPARE(form_->SRLabel->text(), u"100 元"_s);
    QCOMPARE(EntryCount(), 2);
}

// The two dates are taken as they stand: a lower bound after the upper lists nothing.
void TestQueryPage::queryButtonListsPickersRange_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("incomeTotal");
    QTest::newRow("February") << QDate(2008, 2, 1) << QDate(2008, 2, 29)
                              << QStringList{u"SR080220001"_s} << u"5 元"_s;
    QTest::newRow("one day") << QDate(2008, 3, 5) << QDate(2008, 3, 5)
                             << QStringList{u"SR080305001"_s} << u"7 元"_s;
    QTest::newRow("bounds crossed")
        << QDate(2008, 3, 10) << QDate(2008, 2, 1) << QStringList{QString()} << u"0 元"_s;
}

void TestQueryPage::queryButtonListsPickersRange() {
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, listed);
    QFETCH(QString, incomeTotal);
    Store({u"SR080220001"_s, u"2008-02-20"_s, u"收入"_s, 5});
    Store({u"SR080305001"_s, u"2008-03-05"_s, u"收入"_s, 7});
    Open();
    form_->DateTimePicker1->setDate(from);
    form_->DateTimePicker2->setDate(to);
    QCOMPARE(form_->SRLabel->text(), u"7 元"_s);

    Click("CXButton");

    QCOMPARE(Column(1), listed);
    QCOMPARE(form_->SRLabel->text(), incomeTotal);
    QCOMPARE(form_->ZCLabel->text(), u"0 元"_s);
}

// "统计" is the default button wherever the focus is on the page.
void TestQueryPage::enterRunsQuery_data() {
    QTest::addColumn<QString>("focused");
    QTest::newRow("lower picker") << u"DateTimePicker1"_s;
    QTest::newRow("upper picker") << u"DateTimePicker2"_s;
    QTest::newRow("grid") << u"SZCXStringGrid"_s;
}

void TestQueryPage::enterRunsQuery() {
    QFETCH(QString, focused);
    Open();
    QCOMPARE(grid_->Cells(1, 1), QString());
    Store({u"SR080310001"_s, u"2008-03-10"_s, u"收入"_s, 42});

    QWidget* target = form_->findChild<QWidget*>(focused);
    QVERIFY(target);
    target->setFocus();
    QTRY_VERIFY(QApplication::focusWidget() && (QApplication::focusWidget() == target ||
                                                target->isAncestorOf(QApplication::focusWidget())));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QCOMPARE(Column(1), QStringList{u"SR080310001"_s});
    QCOMPARE(form_->SRLabel->text(), u"42 元"_s);
    QVERIFY(dialogs_->shown.isEmpty());
}

void TestQueryPage::reopeningResetsRange() {
    Open();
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
    ledger_->Exec(u"alter table Base_SZ rename to Base_SZ_gone"_s);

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
    QCOMPARE(form_->Image2->pos(), QPoint(783, 8));
    QCOMPARE(form_->Image2->size(), QSize(16, 16));
    QVERIFY(form_->Image2->isVisible());
}

void TestQueryPage::gridIsLaidOutAndReadOnly() {
    Store({u"SR080310001"_s, u"2008-03-10"_s, u"收入"_s, 42});
    Open();
    const QStringList headers{QString(),     u"收支单号"_s, u"日期"_s, u"收支类型"_s,
                              u"收支项目"_s, u"收支金额"_s, u"备注"_s};
    const QList<int> widths{10, 80, 80, 80, 80, 80, 250};
    QCOMPARE(grid_->ColCount(), 7);
    for (int col = 0; col < 7; ++col) {
        QCOMPARE(grid_->Cells(col, 0), headers[col]);
        QCOMPARE(grid_->ColWidths(col), widths[col]);
    }
    QCOMPARE(grid_->rowHeight(0), 18);

    const QRect cell = grid_->visualRect(grid_->model()->index(0, 3));
    QTest::mouseDClick(grid_->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::keyClicks(QApplication::focusWidget(), u"99"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(grid_->Cells(4, 1), u"item"_s);
    QCOMPARE(grid_->Cells(5, 1), u"42"_s);
}

QTEST_MAIN(TestQueryPage)
#include "test_query_page.moc"
