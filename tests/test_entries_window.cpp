// The window "收支明细" driven as a person would: opened by Ctrl+F and the
// data page's button, one at a time, closed by Esc, its size and columns
// remembered; the filters typed and chosen, the rows and the totals line
// checked against the ledger's own sums; the headers clicked; the filtered
// rows exported (read back by Python's csv) and previewed as the statement
// (read back by pdftotext).
#include "common/core/numbers.h"
#include "platform/printing/quickrep.h"
#include "platform/printing/report_preview.h"
#include "platform/widgets/datepicker.h"
#include "platform/widgets/stringgrid.h"
#include "store/ledger.h"
#include "store/listing.h"
#include "tests/fixtures/export_driver.h"
#include "tests/fixtures/store_entries.h"
#include "tests/fixtures/window_driver.h"
#include "ui/chart_window.h"
#include "ui/entries_filter_bar.h"
#include "ui/entries_model.h"
#include "ui/entries_window.h"
#include "ui/item_choice_box.h"
#include "ui/window_settings.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtTest>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The day the tests take for today. It falls between the sample entries of 8 and 19 March 2026, so
// a range to today and a range to the month's end keep different rows: one entry against three.
const QDateTime kNow(QDate(2026, 3, 15), QTime(10, 30));

const QStringList kIncomeItems{u"工资"_s, u"奖金"_s, u"红包"_s};
const QStringList kExpenseItems{u"餐饮"_s, u"交通"_s, u"水电燃气"_s, u"购物"_s};

// Entries every eleven days from 2025-01-03 on, past today; every third
// one an income; amounts in whole cents, some of them equal, so that an
// order by amount has ties for the date and the number to settle.
QList<TSZItem> SampleEntries() {
    // With no two entries on one day, the date order is the order of i: row 5 of the unfiltered
    // table is entry 5, of 2025-02-27. The last entry, i = 71, falls on 2027-02-23.
    QList<TSZItem> entries;
    const QDate first(2025, 1, 3);
    for (int i = 0; i < 72; ++i) {
        const QDate day = first.addDays(qint64(i) * 11);
        const bool income = i % 3 == 0;
        const QStringList& items = income ? kIncomeItems : kExpenseItems;
        // The test for five comes first, so entry 35, a multiple of both, gets the electricity
        // remark. Entry 7 is the earliest with the two-line remark.
        const QString remark = i % 5 == 0   ? u"交了电费"_s
                               : i % 7 == 0 ? u"早餐\n和午餐"_s
                                            : QStringLiteral("第 %1 笔").arg(i);
        // Incomes run from 1000 to 1751.5. Expenses take four values, 24.25, 43.5, 82 and 101.25,
        // because i % 6 is never 0 or 3 for them. The filter tests lean on this gap: an upper
        // bound of 50 leaves no income.
        const double amount = income ? 1000 + (i % 4) * 250.5 : 5 + (i % 6) * 19.25;
        // The number is left empty here; EntriesDriver fills it in just before saving, when the
        // type and the date are known.
        entries << Entry(QString(), DateToDateTime(day), income ? kIncome : kExpense, amount,
                         items[i % items.size()], remark);
    }
    return entries;
}

// The totals line the window must show for the entries the SQL condition keeps.
QString ExpectedTotals(LedgerFixture& ledger, const QString& where) {
    // The condition goes in brackets because a row may join its parts with "or", which would
    // otherwise escape the test on the type. Both texts go into one arg() call, so a percent sign
    // inside the condition is not taken for a placeholder.
    const auto count = [&](const QString& type) {
        return ledger
            .Scalar(u"select count(*) from Base_SZ where SZType='%1' and (%2)"_s.arg(type, where))
            .toInt();
    };
    // The sum over no rows is null in SQL; coalesce turns it into 0, so that a filter which keeps
    // nothing still has a totals line to compare.
    const auto sum = [&](const QString& type) {
        return ledger
            .Scalar(u"select coalesce(sum(JE),0) from Base_SZ where SZType='%1' and (%2)"_s.arg(
                type, where))
            .toDouble();
    };
    // Both sums are rounded to cents before the balance is taken from them, so the expected
    // balance is the difference of the two figures shown and not of the unrounded sums.
    const double income = sum(kIncome), expense = sum(kExpense);
    return u"收入 %1 条 %2 元，支出 %3 条 %4 元，结余 %5 元"_s.arg(count(kIncome))
        .arg(CentText(income))
        .arg(count(kExpense))
        .arg(CentText(expense))
        .arg(CentText(CentText(income).toDouble() - CentText(expense).toDouble()));
}

// The voucher numbers the SQL condition keeps, in the SQL order.
QStringList ExpectedVouchers(LedgerFixture& ledger, const QString& where, const QString& order) {
    // The inner select does the ordering and group_concat joins the numbers as they come from it.
    // The comma serves as the separator, so a number must not hold one.
    const QString list = ledger
                             .Scalar(u"select group_concat(DH, ',') from (select DH from Base_SZ "
                                     "where %1 order by %2)"_s.arg(where, order))
                             .toString();
    // No rows give null, thus an empty text, and splitting that would yield a list with one empty
    // string instead of an empty list.
    return list.isEmpty() ? QStringList() : list.split(u',');
}

// The scene for one test: a ledger filled with the sample and the main window open on it. Each
// test function builds its own, so no entry deleted or edited in one is missed in another.
class EntriesDriver : public WindowDriver {
public:
    EntriesDriver() {
        // The order matters. The clock is set before anything can ask for today, the settings
        // folder before a window can read its remembered size, and the entries are saved before
        // the main window opens and shows the ledger.
        SetClockForTesting([] { return kNow; });
        QStandardPaths::setTestModeEnabled(true);
        SetWindowSettingsFolder(ledger.ProgramDir());
        // The entry is copied in the loop because its number is written into it. NewDH is asked
        // again after each save, with the prefix SR for an income and ZC for an expense.
        for (TSZItem entry : SampleEntries()) {
            entry.DH = NewDH(entry.SZType == kIncome ? u"SR"_s : u"ZC"_s, entry.InDate);
            SaveSZ(entry);
        }
        OpenWindow();
    }
    // The settings file and the clock outlive this object, so both are put back here; otherwise a
    // size remembered in one test could shape the window of the next.
    ~EntriesDriver() {
        QFile::remove(WindowSettingsFile());
        SetClockForTesting({});
    }

    // Looked up afresh at each call, and null once the window is gone. A pointer kept across a
    // close must not be used again.
    TEntriesWindow* Window() const { return form->findChild<TEntriesWindow*>(); }
    // Ctrl+F in the main window, active as the user's keys find it.
    TEntriesWindow* Open() {
        // Returns null when the main window does not become active, as the shortcut would then
        // have nowhere to go. When the entries window is already open, the same key is sent again
        // and whatever window is found is returned.
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get())) return nullptr;
        QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
        TEntriesWindow* window = Window();
        if (window && QTest::qWaitForWindowExposed(window)) window->activateWindow();
        return window;
    }
    // The cast is unchecked and relies on the table having an EntriesModel set directly. A proxy
    // model put between the two would break it.
    static EntriesModel* Model(const TEntriesWindow* window) {
        return static_cast<EntriesModel*>(window->EntriesTable->model());
    }
    // Reads the model and not the screen, so rows scrolled out of view count as well. It gives the
    // whole selection as long as that fits into the rows the model holds at once, as the 72 sample
    // entries do.
    static QStringList ShownVouchers(const TEntriesWindow* window) {
        QStringList vouchers;
        const QAbstractItemModel* model = window->EntriesTable->model();
        for (int row = 0; row < model->rowCount(); ++row)
            vouchers << model->index(row, EntriesModel::kVoucher).data().toString();
        return vouchers;
    }
};

// Keeps the chart's own order and drops series of other kinds, for which the cast gives null. An
// empty list means that the chart has no series of this kind.
template <class Series> QList<Series*> SeriesOf(QChartView* view) {
    QList<Series*> found;
    for (QAbstractSeries* series : view->chart()->series())
        if (auto* typed = qobject_cast<Series*>(series)) found << typed;
    return found;
}

// Picks a choice of a drop-down list with the keyboard, as a person without a mouse would.
void Choose(QComboBox* box, const QString& text) {
    box->setFocus();
    // Home gives a known starting point, whatever was chosen before. The count bounds the loop, so
    // a text that is not in the list ends in a failed comparison and not in an endless loop. The
    // choices passed on the way become current for a moment too.
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < box->count() && box->currentText() != text; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentText(), text);
}

// Types the text as a person does: ASCII on the keys, Chinese through the input method.
void TypeText(QWidget* edit, const QString& text) {
    for (const QChar c : text) {
        // Goes character by character: of "第 1" the first is committed as an input method would do
        // it, while the space and the digit are key clicks. Any filter that waits for typing to
        // settle therefore sees three separate changes.
        if (c.unicode() < 0x80) {
            QTest::keyClick(edit, char(c.unicode()));
            continue;
        }
        QInputMethodEvent commit;
        commit.setCommitString(c);
        QApplication::sendEvent(edit, &commit);
    }
}

// Replaces what the field holds. An empty text only clears it, which is how the filter rows
// without a bound or a search text pass through here.
void TypeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    TypeText(edit, text);
}

void ClickHeader(QTableView* table, int column) {
    QHeaderView* header = table->horizontalHeader();
    // The middle of the section is hit, since near its edges a press would take hold of the
    // column's width instead of sorting. The position is the viewport's, so it stays right when
    // the table is scrolled sideways.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Opens the widget's menu at the point, as a right click does, and chooses
// the action of that name once the menu shows; false when it did not.
bool ChooseFromMenu(QWidget* viewport, const QPoint& at, const QString& action) {
    // Set from inside the answering function. It stays false when the action is missing or
    // disabled, even though the menu did show, so the two results are joined at the end.
    bool chosen = false;
    const bool shown = AnswerWhenShown(
        [] { return QApplication::activePopupWidget(); },
        [&](QWidget* popup) {
            auto* menu = qobject_cast<QMenu*>(popup);
            // A popup of another kind is left alone and reported as not answered.
            if (!menu) return false;
            for (QAction* item : menu->actions())
                if (item->objectName() == action && item->isEnabled()) {
                    chosen = true;
                    item->trigger();
                }
            // Triggering an action from code does not close its menu, so it is closed here, also
            // when no action matched. An open menu would go on taking the keys and clicks meant
            // for the window.
            menu->close();
            return true;
        },
        [&] {
            QContextMenuEvent click(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
            QApplication::sendEvent(viewport, &click);
        });
    RunQueuedHandlers(); // what the menu chose
    return shown && chosen;
}

// The row must be on view already: nothing is scrolled here, and the cell of a row further down
// would lie outside the viewport.
void ClickRow(QTableView* table, int row) {
    const QModelIndex cell = table->model()->index(row, EntriesModel::kItem);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cell).center());
}

// The stored balance, read at the time of the call and worded like the main window's label. Call
// it after the change under test, not before.
QString Balance(LedgerFixture& ledger) {
    return FloatToStr(ledger.Scalar(u"select JE from Base_ZT"_s).toDouble()) + u" 元"_s;
}

} // namespace

// QtTest runs the slots in the order declared here. A slot ending in _data supplies the rows for
// the one it is named after, which then runs once for each row with a ledger of its own.
class TestEntriesWindow : public QObject {
    Q_OBJECT
private slots:
    void opensFromCtrlFAndTheDataPage();
    void oneWindowAtATimeAndEscClosesIt();
    void remembersItsSizeAndColumns();
    void filtersKeepWhatTheLedgerSums_data();
    void filtersKeepWhatTheLedgerSums();
    void typingSettlesBeforeSelecting();
    void quickRangesSetTheDates_data();
    void quickRangesSetTheDates();
    void itemsAreCheckedInTheList();
    void headersSortWithTiesByDateAndNumber();
    void remarkShownWholeInTheTooltip();
    void controlsAreNamedAndReachedByTab();
    void exportWritesTheFilteredRows();
    void previewNamesTheFilter();
    void chartsOfTheFilteredRows();
    void deleteAskedAndPutBackByCtrlZ();
    void editOpensFromTheRow_data();
    void editOpensFromTheRow();
    void queryGridMenuShowsTheEntry();
};

void TestEntriesWindow::opensFromCtrlFAndTheDataPage() {
    EntriesDriver driver;
    QVERIFY(driver.Active());
    TEntriesWindow* window = driver.Open();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), u"收支明细"_s);
    window->close();
    // The window may go only once pending events have run, so its absence is polled for and not
    // asked once.
    QTRY_VERIFY(!driver.Window());

    // The button is on the data page, so that page has to be opened before the button is visible
    // and can be clicked.
    driver.Click(driver.form->SpeedButton6);
    QVERIFY(driver.form->EntriesWindowButton->isVisible());
    QCOMPARE(driver.form->EntriesWindowButton->text(), u"收支明细…"_s);
    driver.Click(driver.form->EntriesWindowButton);
    QVERIFY(driver.Window() && driver.Window()->isVisible());
    // It opens on this month.
    QCOMPARE(EntriesDriver::ShownVouchers(driver.Window()),
             ExpectedVouchers(driver.ledger, u"InDate between '2026-03-01' and '2026-03-31'"_s,
                              u"InDate, DH"_s));
}

void TestEntriesWindow::oneWindowAtATimeAndEscClosesIt() {
    EntriesDriver driver;
    TEntriesWindow* first = driver.Open();
    QVERIFY(first);
    QCOMPARE(driver.Open(), first);
    // The same pointer alone would not rule out a second window made beside the first, so the
    // children are counted as well.
    QCOMPARE(driver.form->findChildren<TEntriesWindow*>().size(), 1);
    QVERIFY(QTest::qWaitForWindowActive(first));
    QTest::keyClick(first->EntriesTable, Qt::Key_Escape);
    QTRY_VERIFY(!driver.Window());
    // The main window stays as it was: no page was opened or closed by that Esc.
    QVERIFY(driver.form->isVisible());
}

void TestEntriesWindow::remembersItsSizeAndColumns() {
    // This size, and the width of 177 below, must differ from what the window opens with by
    // default; the check with the other folder depends on it.
    const QSize size(720, 430);
    EntriesDriver driver;
    // Closed, then opened again for the program folder given.
    const auto reopen = [&driver](const QString& folder) {
        // The folder is changed only after the old window is gone, so that anything it stores
        // while closing still goes to the folder it was opened for.
        driver.Window()->close();
        if (!QTest::qWaitFor([&driver] { return !driver.Window(); }))
            return static_cast<TEntriesWindow*>(nullptr);
        SetWindowSettingsFolder(folder);
        return driver.Open();
    };
    const QString folder = driver.ledger.ProgramDir();
    TEntriesWindow* window = driver.Open();
    window->resize(size);
    window->EntriesTable->horizontalHeader()->resizeSection(EntriesModel::kRemark, 177);
    window = reopen(folder);
    QVERIFY(window);
    QCOMPARE(window->size(), size);
    QCOMPARE(window->EntriesTable->horizontalHeader()->sectionSize(EntriesModel::kRemark), 177);
    // Another program folder keeps its own.
    window = reopen(folder + u"other/"_s);
    QVERIFY(window);
    QVERIFY(window->size() != size);
    QVERIFY(window->EntriesTable->horizontalHeader()->sectionSize(EntriesModel::kRemark) != 177);
    // Back in the first folder the size must still be there, which shows that the window opened
    // for the other folder did not overwrite it.
    window = reopen(folder);
    QVERIFY(window);
    QCOMPARE(window->size(), size);
}

void TestEntriesWindow::filtersKeepWhatTheLedgerSums_data() {
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("minAmount");
    QTest::addColumn<QString>("maxAmount");
    QTest::addColumn<QString>("where");
    // The dates in the conditions follow from the fixed clock: last month is February 2026 and
    // ends on the 28th, and twelve months are March and the eleven months before it. The condition
    // "1" keeps every entry and "0" none.
    const QString all = u"全部"_s;
    QTest::newRow("every entry") << all << all << QString() << QString() << QString() << u"1"_s;
    QTest::newRow("this year") << u"今年"_s << all << QString() << QString() << QString()
                               << u"InDate between '2026-01-01' and '2026-12-31'"_s;
    QTest::newRow("last month, expenses")
        << u"上月"_s << u"支出"_s << QString() << QString() << QString()
        << u"InDate between '2026-02-01' and '2026-02-28' and SZType='支出'"_s;
    QTest::newRow("last year, incomes")
        << u"去年"_s << u"收入"_s << QString() << QString() << QString()
        << u"InDate between '2025-01-01' and '2025-12-31' and SZType='收入'"_s;
    QTest::newRow("twelve months") << u"近 12 个月"_s << all << QString() << QString() << QString()
                                   << u"InDate between '2025-04-01' and '2026-03-31'"_s;
    // The condition names the remark alone, and that is enough: no sample item contains this text,
    // not even the one for water, electricity and gas.
    QTest::newRow("remark text") << all << all << u"电费"_s << QString() << QString()
                                 << u"Remark like '%电费%'"_s;
    QTest::newRow("item text") << all << all << u"水电"_s << QString() << QString()
                               << u"SZItem like '%水电%' or Remark like '%水电%'"_s;
    // The number is typed in small letters while the stored one has capitals. It should find the
    // expenses of February 2026, entries 37 and 38 of the 14th and the 25th.
    QTest::newRow("voucher number, either case")
        << all << all << u"zc2602"_s << QString() << QString() << u"DH like 'ZC2602%'"_s;
    // The lower bound is itself an amount in the sample, so the row proves that the bound is
    // included: 24.25 and 43.5 stay, 82 goes.
    QTest::newRow("amounts from … to")
        << all << all << QString() << u"24.25"_s << u"62.75"_s << u"JE >= 24.25 and JE <= 62.75"_s;
    QTest::newRow("expenses of a text within amounts")
        << all << u"支出"_s << u"笔"_s << u"40"_s << QString()
        << u"SZType='支出' and Remark like '%笔%' and JE >= 40"_s;
    QTest::newRow("nothing kept") << all << all << u"没有这样的备注"_s << QString() << QString()
                                  << u"0"_s;
}

void TestEntriesWindow::filtersKeepWhatTheLedgerSums() {
    QFETCH(QString, range);
    QFETCH(QString, type);
    QFETCH(QString, text);
    QFETCH(QString, minAmount);
    QFETCH(QString, maxAmount);
    QFETCH(QString, where);
    EntriesDriver driver;
    TEntriesWindow* window = driver.Open();
    EntriesFilterBar* bar = window->FilterBar;
    // The filters are set one after another, so the table may pass through selections between
    // them. Only the last one counts, which is why the rows below are compared by polling.
    Choose(bar->RangeComboBox, range);
    Choose(bar->TypeComboBox, type);
    TypeInto(bar->TextEdit, text);
    TypeInto(bar->MinAmountEdit, minAmount);
    TypeInto(bar->MaxAmountEdit, maxAmount);
    const QStringList expected = ExpectedVouchers(driver.ledger, where, u"InDate, DH"_s);
    QTRY_COMPARE(EntriesDriver::ShownVouchers(window), expected);
    // Compared at once, without polling: the totals must already belong to the rows just seen, not
    // follow them later.
    QCOMPARE(window->TotalsLabel->text(), ExpectedTotals(driver.ledger, where));
}

void TestEntriesWindow::typingSettlesBeforeSelecting() {
    EntriesDriver driver;
    TEntriesWindow* window = driver.Open();
    // The spy is attached after opening, so the selection made on opening is not counted.
    QSignalSpy selections(EntriesDriver::Model(window), &EntriesModel::Selected);
    window->FilterBar->TextEdit->setFocus();
    TypeText(window->FilterBar->TextEdit, u"第 1"_s);
    // Right after the three characters nothing may have been selected. Then one selection must
    // come, for the whole text and not for each character.
    QCOMPARE(selections.count(), 0);
    QTRY_COMPARE(selections.count(), 1);
    // Waiting twice the settling time gives a late second selection the chance to show itself;
    // without the wait the count of one would prove little.
    QTest::qWait(EntriesFilterBar::kSettleMsecs * 2);
    QCOMPARE(selections.count(), 1);
    // Only this month's entries hold the text: the range still holds.
    QCOMPARE(EntriesDriver::ShownVouchers(window),
             ExpectedVouchers(driver.ledger,
                              u"InDate between '2026-03-01' and '2026-03-31' and Remark like "
                              "'%第 1%'"_s,
                              u"InDate, DH"_s));
}

void TestEntriesWindow::quickRangesSetTheDates_data() {
    QTest::addColumn<QString>("range");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    // Each range covers whole months or years around the fixed clock, so this month ends on the
    // 31st although today is the 15th.
    QTest::newRow("本月") << u"本月"_s << QDate(2026, 3, 1) << QDate(2026, 3, 31);
    QTest::newRow("上月") << u"上月"_s << QDate(2026, 2, 1) << QDate(2026, 2, 28);
    QTest::newRow("今年") << u"今年"_s << QDate(2026, 1, 1) << QDate(2026, 12, 31);
    QTest::newRow("去年") << u"去年"_s << QDate(2025, 1, 1) << QDate(2025, 12, 31);
    QTest::newRow("近 12 个月") << u"近 12 个月"_s << QDate(2025, 4, 1) << QDate(2026, 3, 31);
}

void TestEntriesWindow::quickRangesSetTheDates() {
    QFETCH(QString, range);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    EntriesDriver driver;
    EntriesFilterBar* bar = driver.Open()->FilterBar;
    // Starting from the range without dates makes the next choice a real change and shows the date
    // fields going from disabled to enabled.
    Choose(bar->RangeComboBox, u"全部"_s);
    QVERIFY(!bar->FromDatePicker->isEnabled());
    // Choose also checks the text shown at the end. It would therefore fail here if filling in the
    // two dates by itself turned the range into the user's own.
    Choose(bar->RangeComboBox, range);
    QVERIFY(bar->FromDatePicker->isEnabled());
    QCOMPARE(bar->FromDatePicker->date(), from);
    QCOMPARE(bar->ToDatePicker->date(), to);
    // A date of the user's own makes the range "自定义".
    bar->FromDatePicker->setFocus();
    // One step up on the date field changes the date as a user's key does, and that must switch
    // the range.
    QTest::keyClick(bar->FromDatePicker, Qt::Key_Up);
    QCOMPARE(bar->RangeComboBox->currentText(), u"自定义"_s);
    QVERIFY(bar->FromDatePicker->date() != from);
}

void TestEntriesWindow::itemsAreCheckedInTheList() {
    EntriesDriver driver;
    TEntriesWindow* window = driver.Open();
    EntriesFilterBar* bar = window->FilterBar;
    Choose(bar->RangeComboBox, u"全部"_s);
    Choose(bar->TypeComboBox, u"支出"_s);
    ItemChoiceBox* items = bar->ItemsComboBox;
    QCOMPARE(items->Summary(), u"全部项目"_s);
    QTest::mouseClick(items, Qt::LeftButton);
    QAbstractItemView* list = items->view();
    QTRY_VERIFY(list->isVisible());
    // A click checks an item and leaves the list open; Space checks the current one.
    const auto rowOf = [&](const QString& name) {
        // By default match() compares the start of the text, so a name that begins a longer one
        // could find that one first. With no match, value(0) gives an invalid index and does not
        // fail.
        return list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, name).value(0);
    };
    QVERIFY(!rowOf(u"工资"_s).isValid()); // the expense items alone
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(rowOf(u"餐饮"_s)).center());
    QVERIFY(list->isVisible());
    // Made current from code and not clicked, because a click would check the item already and
    // leave Space to uncheck it.
    list->setCurrentIndex(rowOf(u"交通"_s));
    QTest::keyClick(list, Qt::Key_Space);
    QVERIFY(list->isVisible());
    QTest::keyClick(list, Qt::Key_Escape);
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(items->Summary(), u"餐饮、交通"_s);
    const QString where = u"SZType='支出' and SZItem in ('餐饮', '交通')"_s;
    // The expense items go round by i % 4, so the two checked ones are the expenses whose
    // remainder is 0 or 1. The rows are polled for, the totals then compared at once.
    QTRY_COMPARE(EntriesDriver::ShownVouchers(window),
                 ExpectedVouchers(driver.ledger, where, u"InDate, DH"_s));
    QCOMPARE(window->TotalsLabel->text(), ExpectedTotals(driver.ledger, where));
    QVERIFY(window->isVisible()); // the list's Esc was the list's
}

void TestEntriesWindow::headersSortWithTiesByDateAndNumber() {
    EntriesDriver driver;
    TEntriesWindow* window = driver.Open();
    Choose(window->FilterBar->RangeComboBox, u"全部"_s);
    // All 72 rows must be there before the first click, since the comparisons in the loop do not
    // wait.
    QTRY_COMPARE(EntriesDriver::ShownVouchers(window).size(), 72);
    const struct {
        int column;
        const char16_t* ascending;
        const char16_t* descending;
    } orders[] = {
        {EntriesModel::kAmount, u"JE, InDate, DH", u"JE desc, InDate, DH"},
        {EntriesModel::kItem, u"cast(SZItem as blob), InDate, DH",
         u"cast(SZItem as blob) desc, InDate, DH"},
        {EntriesModel::kVoucher, u"DH", u"DH desc"},
        {EntriesModel::kDate, u"InDate, DH", u"InDate desc, DH"},
    };
    for (const auto& order : orders) {
        // The first click on a column sorts upwards and the second downwards. The date comes last
        // in the list because the table opens in date order, and its first click should arrive
        // from another column like the others do.
        ClickHeader(window->EntriesTable, order.column);
        QCOMPARE(EntriesDriver::ShownVouchers(window),
                 ExpectedVouchers(driver.ledger, u"1"_s, QString::fromUtf16(order.ascending)));
        ClickHeader(window->EntriesTable, order.column);
        QCOMPARE(EntriesDriver::ShownVouchers(window),
                 ExpectedVouchers(driver.ledger, u"1"_s, QString::fromUtf16(order.descending)));
    }
}

void TestEntriesWindow::remarkShownWholeInTheTooltip() {
    EntriesDriver driver;
    TEntriesWindow* window = driver.Open();
    Choose(window->FilterBar->RangeComboBox, u"全部"_s);
    TypeInto(window->FilterBar->TextEdit, u"早餐"_s);
    QTRY_COMPARE(EntriesDriver::ShownVouchers(window),
                 ExpectedVouchers(driver.ledger, u"Remark like '%早餐%'"_s, u"InDate, DH"_s));
    const QModelIndex remark = window->EntriesTable->model()->index(0, EntriesModel::kRemark);
    // The two roles differ on purpose: the tooltip keeps the line break, while the cell puts a
    // space in its place to stay on one line. The first row here is entry 7.
    QCOMPARE(remark.data(Qt::ToolTipRole).toString(), u"早餐\n和午餐"_s);
    QCOMPARE(remark.data().toString(), u"早餐 和午餐"_s);
    // The last column is the user's to widen.
    QCOMPARE(window->EntriesTable->horizontalHeader()->sectionResizeMode(EntriesModel::kRemark),
             QHeaderView::Interactive);
}

void TestEntriesWindow::controlsAreNamedAndReachedByTab() {
    EntriesDriver driver;
    TEntriesWindow* window = driver.Open();
    QVERIFY(QTest::qWaitForWindowActive(window));
    EntriesFilterBar* bar = window->FilterBar;
    // This list is the tab order itself, so a control added to the window belongs here at its
    // place. It holds for a range with dates, as on opening; under the range of all entries the
    // date fields are disabled and Tab would pass them by.
    const QList<QWidget*> walk{bar->RangeComboBox,  bar->FromDatePicker,  bar->ToDatePicker,
                               bar->TypeComboBox,   bar->ItemsComboBox,   bar->TextEdit,
                               bar->MinAmountEdit,  bar->MaxAmountEdit,   window->EntriesTable,
                               window->TotalsLabel, window->ExportButton, window->PreviewButton,
                               window->ChartButton};
    bar->RangeComboBox->setFocus(Qt::TabFocusReason);
    for (QWidget* control : walk) {
        // Focus is checked before the Tab key is sent, so the first control at fault is the one
        // where the test stops. Without an active window there would be no focus widget at all,
        // hence the wait above.
        QCOMPARE(QApplication::focusWidget(), control);
        QAccessibleInterface* described = QAccessible::queryAccessibleInterface(control);
        QVERIFY(described);
        QVERIFY2(!described->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
        QTest::keyClick(control, Qt::Key_Tab);
    }
    // The last Tab has to come round to the first control.
    QCOMPARE(QApplication::focusWidget(), bar->RangeComboBox);
    QCOMPARE(window->TotalsLabel->accessibleName(), window->TotalsLabel->text());
}

void TestEntriesWindow::exportWritesTheFilteredRows() {
    EntriesDriver driver;
    TEntriesWindow* window = driver.Open();
    Choose(window->FilterBar->RangeComboBox, u"去年"_s);
    Choose(window->FilterBar->TypeComboBox, u"支出"_s);
    TypeInto(window->FilterBar->MinAmountEdit, u"40"_s);
    const QString where = u"InDate between '2025-01-01' and '2025-12-31' and SZType='支出' and "
                          "JE >= 40"_s;
    // Expected by falling amount, though the table still stands in date order. Only the number of
    // rows is therefore awaited next; the order is compared after the two clicks.
    const QStringList expected = ExpectedVouchers(driver.ledger, where, u"JE desc, InDate, DH"_s);
    QTRY_COMPARE(EntriesDriver::ShownVouchers(window).size(), expected.size());
    ClickHeader(window->EntriesTable, EntriesModel::kAmount);
    ClickHeader(window->EntriesTable, EntriesModel::kAmount);
    QCOMPARE(EntriesDriver::ShownVouchers(window), expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"明细.csv"_s);
    // The answer is laid ready before the click, because the click leads to the dialog and the
    // test has no turn while it is open.
    driver.dialogs.AnswerNextSave(path, ExportDriver::kCsvUtf8);
    QTest::mouseClick(window->ExportButton, Qt::LeftButton);
    RunQueuedHandlers();
    QCOMPARE(driver.dialogs.saveRequests.size(), 1);
    QCOMPARE(driver.dialogs.saveRequests.front().FileName, u"收支明细_20250101-20251231"_s);
    QCOMPARE(
        driver.dialogs.Texts(),
        QStringList{
            u"已导出 %1 条记录到 %2"_s.arg(expected.size()).arg(QDir::toNativeSeparators(path))});
    // A real csv reader is used because a remark may hold a line break, as entry 14's does, and
    // counting lines would then go wrong. utf-8-sig drops the byte order mark, the first row is
    // the header, and column 0 is the voucher number.
    const QJsonValue read = RunPython(uR"(
import csv, json, sys
with open(sys.argv[1], newline="", encoding="utf-8-sig") as f:
    rows = list(csv.reader(f))
print(json.dumps({"result": [row[0] for row in rows[1:]]}))
)"_s,
                                      {path});
    QStringList written;
    for (const auto& dh : read.toArray())
        written << dh.toString();
    // Order matters here as much as content: the file must follow the table as sorted, not the
    // date.
    QCOMPARE(written, expected);
}

void TestEntriesWindow::previewNamesTheFilter() {
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()) QSKIP("poppler-utils missing");
    EntriesDriver driver;
    TEntriesWindow* window = driver.Open();
    Choose(window->FilterBar->RangeComboBox, u"今年"_s);
    TypeInto(window->FilterBar->TextEdit, u"电费"_s);
    const QString where =
        u"InDate between '2026-01-01' and '2026-12-31' and Remark like '%电费%'"_s;
    const QStringList expected = ExpectedVouchers(driver.ledger, where, u"InDate, DH"_s);
    // Seven entries stay, every fifth from 35 to 65; the pages are checked against this list.
    QTRY_COMPARE(EntriesDriver::ShownVouchers(window), expected);
    QVERIFY(!expected.isEmpty());

    QTemporaryDir dir;
    const QString path = dir.filePath(u"预览.pdf"_s);
    bool previewed = false;
    // The hook is static and holds references to local variables, so it must be set before the
    // click and cleared before the test returns. No check that could return early stands between
    // the two.
    TQuickRep::OnPreviewShown = [&](TQRPreview& preview) {
        previewed = true;
        driver.dialogs.AnswerNextSave(path, ExportDriver::kPdf);
        QTest::mouseClick(preview.findChild<QToolButton*>(u"ExportPdfButton"_s), Qt::LeftButton);
        // Closes the preview from within the hook, after the file is saved, so that the click on
        // the button can come to its end.
        preview.reject();
    };
    QTest::mouseClick(window->PreviewButton, Qt::LeftButton);
    RunQueuedHandlers();
    TQuickRep::OnPreviewShown = nullptr;
    // Had the preview not come up, there would be no file to read below.
    QVERIFY(previewed);
    // The pages are joined into one text, so an entry is found whichever page it was printed on.
    const QString text = PdfPages(path).join(u'\f');
    QVERIFY2(text.contains(u"2026-01-01至2026-12-31收支查询"_s), qPrintable(text));
    QVERIFY2(text.contains(window->FilterBar->Filter().Describe()), qPrintable(text));
    for (const QString& dh : expected)
        QVERIFY(text.contains(dh));
    // Counting the prefixes shows that nothing beyond the filter was printed and no number twice:
    // here five of ZC and two of SR make the seven expected.
    QCOMPARE(text.count(u"ZC"_s) + text.count(u"SR"_s), expected.size());
}

void TestEntriesWindow::deleteAskedAndPutBackByCtrlZ() {
    EntriesDriver driver;
    TEntriesWindow* window = driver.Open();
    QVERIFY(QTest::qWaitForWindowActive(window));
    Choose(window->FilterBar->RangeComboBox, u"全部"_s);
    QTRY_COMPARE(EntriesDriver::ShownVouchers(window).size(), 72);
    ClickRow(window->EntriesTable, 5);
    const QString dh = window->CurrentVoucher();
    const QString before = window->TotalsLabel->text();
    // The balance moved behind the window's back is shown anew after the change.
    driver.ledger.Exec(u"update Base_ZT set JE = 4321.5"_s);

    // This answer is for the next question only. The first Delete is thus declined and must change
    // nothing, while the second goes through.
    driver.dialogs.AnswerNext(false);
    QTest::keyClick(window->EntriesTable, Qt::Key_Delete);
    RunQueuedHandlers();
    QCOMPARE(driver.dialogs.Texts(),
             QStringList{u"确定要删除收支单号为'"_s + dh + u"'的收支记录吗?"_s});
    QCOMPARE(EntriesDriver::ShownVouchers(window).size(), 72);

    QTest::keyClick(window->EntriesTable, Qt::Key_Delete);
    RunQueuedHandlers();
    QCOMPARE(driver.ledger.Scalar(u"select count(*) from Base_SZ where DH='%1'"_s.arg(dh)).toInt(),
             0);
    QCOMPARE(EntriesDriver::ShownVouchers(window),
             ExpectedVouchers(driver.ledger, u"1"_s, u"InDate, DH"_s));
    QCOMPARE(window->TotalsLabel->text(), ExpectedTotals(driver.ledger, u"1"_s));
    // The current row keeps its place, so the entry after the deleted one has moved up into row 5.
    QCOMPARE(window->EntriesTable->currentIndex().row(), 5);
    QCOMPARE(driver.form->ZTJELabel->text(), Balance(driver.ledger));

    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    RunQueuedHandlers();
    QCOMPARE(driver.ledger.Scalar(u"select count(*) from Base_SZ where DH='%1'"_s.arg(dh)).toInt(),
             1);
    QCOMPARE(window->CurrentVoucher(), dh);
    // The text noted before the deletion must come back exactly, which shows that type and amount
    // were restored along with the number.
    QCOMPARE(window->TotalsLabel->text(), before);
    QVERIFY(!window->UndoDeleteAction->isEnabled());
    // Nothing more of this window's to put back: nothing happens, nothing is told.
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    RunQueuedHandlers();
    // The two are the questions of the two Deletes. Neither the undoing nor the second Ctrl+Z may
    // have added a message.
    QCOMPARE(driver.dialogs.Texts().size(), 2);
}

void TestEntriesWindow::editOpensFromTheRow_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("Enter") << u"Enter"_s;
    QTest::newRow("double-click") << u"double-click"_s;
    QTest::newRow("the row's menu") << u"menu"_s;
}

void TestEntriesWindow::editOpensFromTheRow() {
    QFETCH(QString, way);
    EntriesDriver driver;
    TEntriesWindow* window = driver.Open();
    QVERIFY(QTest::qWaitForWindowActive(window));
    Choose(window->FilterBar->RangeComboBox, u"全部"_s);
    Choose(window->FilterBar->TypeComboBox, u"支出"_s);
    const QString where = u"SZType='支出'"_s;
    QTRY_COMPARE(EntriesDriver::ShownVouchers(window),
                 ExpectedVouchers(driver.ledger, where, u"InDate, DH"_s));
    ClickRow(window->EntriesTable, 3);
    const QString dh = window->CurrentVoucher();
    QTableView* table = window->EntriesTable;
    // Taken before anything opens, while row 3 is on view; the double click and the menu both aim
    // at it. Among the expenses row 3 is entry 5, with an amount of 101.25.
    const QPoint rowCentre =
        table->visualRect(table->model()->index(3, EntriesModel::kItem)).center();
    // Runs inside the wait for the dialog, since the dialog may hold up the code that opened it.
    // With the menu, two waits are nested: the inner one looks for a popup and the outer one for a
    // modal window, so neither takes the other's.
    const auto press = [&] {
        if (way == u"Enter"_s) QTest::keyClick(table, Qt::Key_Return);
        if (way == u"double-click"_s)
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, rowCentre);
        if (way == u"menu"_s)
            QVERIFY(ChooseFromMenu(table->viewport(), rowCentre, u"EditEntryAction"_s));
    };
    const auto save = [](QDialog& dialog) {
        QCOMPARE(dialog.windowTitle(), u"修改收支记录"_s);
        auto* amount = dialog.findChild<QLineEdit*>(u"AmountEdit"_s);
        // The old amount is selected first so that the typed digits replace it and are not added
        // to it.
        amount->selectAll();
        QTest::keyClicks(amount, u"77.7"_s);
        QTest::mouseClick(dialog.findChild<QPushButton*>(u"SaveButton"_s), Qt::LeftButton);
    };
    const bool answered = AnswerWhenShown([] { return QApplication::activeModalWidget(); },
                                          [&save](QWidget* modal) {
                                              auto* dialog = qobject_cast<QDialog*>(modal);
                                              if (dialog) save(*dialog);
                                              return dialog != nullptr;
                                          },
                                          press);
    QVERIFY(answered);
    RunQueuedHandlers();
    // For doubles QCOMPARE allows a tiny relative difference, which 77.7 needs, as it has no exact
    // binary form.
    QCOMPARE(driver.ledger.Scalar(u"select JE from Base_SZ where DH='%1'"_s.arg(dh)).toDouble(),
             77.7);
    // The new amount moves the entry neither out of the filter nor to another place, as the filter
    // is by type and the order by date. It must therefore still be the current one.
    QCOMPARE(window->CurrentVoucher(), dh);
    QCOMPARE(table->currentIndex().siblingAtColumn(EntriesModel::kAmount).data().toString(),
             u"77.7"_s);
    QCOMPARE(window->TotalsLabel->text(), ExpectedTotals(driver.ledger, where));
    QCOMPARE(driver.form->ZTJELabel->text(), Balance(driver.ledger));
}

void TestEntriesWindow::queryGridMenuShowsTheEntry() {
    EntriesDriver driver;
    driver.Click(driver.form->SpeedButton3); // this month to today: 2026-03-08's entry
    TStringGrid* grid = driver.form->SZCXStringGrid;
    // Cells takes the column first and counts the title row, while the model does not: row 1 here
    // is row 0 of the model, on which the menu is opened below.
    const QString dh = grid->Cells(1, 1);
    QCOMPARE(dh, ExpectedVouchers(driver.ledger, u"InDate = '2026-03-08'"_s, u"DH"_s).value(0));
    const QPoint first = grid->visualRect(grid->model()->index(0, 2)).center();
    QVERIFY(ChooseFromMenu(grid->viewport(), first, u"ShowInEntriesWindowAction"_s));
    TEntriesWindow* window = driver.Window();
    QVERIFY(window && window->isVisible());
    // The window takes over the dates of the query, 1 to 15 March. That matches no quick range, as
    // this month would run to the 31st.
    QCOMPARE(window->FilterBar->RangeComboBox->currentText(), u"自定义"_s);
    QCOMPARE(window->FilterBar->FromDatePicker->date(), QDate(2026, 3, 1));
    QCOMPARE(window->FilterBar->ToDatePicker->date(), QDate(2026, 3, 15));
    QCOMPARE(window->CurrentVoucher(), dh);
}

void TestEntriesWindow::chartsOfTheFilteredRows() {
    EntriesDriver driver;
    TEntriesWindow* window = driver.Open();
    Choose(window->FilterBar->RangeComboBox, u"全部"_s);
    TypeInto(window->FilterBar->TextEdit, u"笔"_s);
    TypeInto(window->FilterBar->MaxAmountEdit, u"50"_s);
    // With at most 50, only the expenses of 24.25 and 43.5 can stay, which is what leaves the
    // incomes' chart empty.
    const QString where = u"Remark like '%笔%' and JE <= 50"_s;
    QTRY_COMPARE(EntriesDriver::ShownVouchers(window),
                 ExpectedVouchers(driver.ledger, where, u"InDate, DH"_s));
    // The table's order is the table's: the charts go by date whatever it is.
    ClickHeader(window->EntriesTable, EntriesModel::kAmount);
    QCOMPARE(EntriesDriver::ShownVouchers(window),
             ExpectedVouchers(driver.ledger, where, u"JE, InDate, DH"_s));
    QTest::mouseClick(window->ChartButton, Qt::LeftButton);
    RunQueuedHandlers();
    auto* charts = window->findChild<TChartForm*>();
    QVERIFY(charts && charts->isVisible());
    // The titles stand larger than the window's text, in whatever unit its font is set.
    QCOMPARE(QFontInfo(charts->BalanceChartView->chart()->titleFont()).pixelSize(),
             QFontInfo(charts->font()).pixelSize() + 2);
    // The balance moves by every entry, those the filter leaves out too.
    const QList<QLineSeries*> balance = SeriesOf<QLineSeries>(charts->BalanceChartView);
    QCOMPARE(balance.size(), 1);
    const QList<QPointF> points = balance.front()->points();
    QVERIFY(points.size() > 100);
    // Every 37th point is checked. Its expected value is worked backwards: today's balance from
    // GetYE less the net of all entries dated after that day. An income of 1000 on a later day,
    // for example, makes the point 1000 lower.
    for (qsizetype i = 0; i < points.size(); i += 37) {
        const QDate day = QDateTime::fromMSecsSinceEpoch(qint64(points[i].x())).date();
        const double later =
            driver.ledger
                .Scalar(u"select coalesce(sum(case when SZType='收入' then JE else -JE end),0) "
                        "from Base_SZ where InDate>'%1'"_s.arg(day.toString(Qt::ISODate)))
                .toDouble();
        // Both sides are rounded to whole cents, since sums of doubles reached along different
        // ways may differ in their last digits.
        QCOMPARE(qRound64(points[i].y() * 100), qRound64((GetYE() - later) * 100));
    }
    // Only expenses are that small: the incomes' chart has nothing to show.
    const QList<QPieSeries*> spent = SeriesOf<QPieSeries>(charts->ExpenseChartView);
    QCOMPARE(spent.size(), 1);
    // The slices together must make up the filtered expenses, compared in cents; how they are
    // divided among the items is not checked here.
    QCOMPARE(qRound64(spent.front()->sum() * 100),
             qRound64(driver.ledger
                          .Scalar(u"select sum(JE) from Base_SZ where SZType='支出' and (%1)"_s.arg(
                              where))
                          .toDouble() *
                      100));
    const QList<QPieSeries*> earned = SeriesOf<QPieSeries>(charts->IncomeChartView);
    // Either form of an empty chart will do, no pie at all or a pie without slices.
    QVERIFY(earned.isEmpty() || earned.front()->count() == 0);
}

// The window tests need a QApplication with widgets, so the plain main macro is used and not the
// one without a GUI.
QTEST_MAIN(TestEntriesWindow)
#include "test_entries_window.moc"
