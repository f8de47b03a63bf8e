// The window "收支明细" on a selection longer than the rows its table is
// given at once (EntriesModel::kWindowRows), driven as a person would: the
// bar beside the table reaches every row, each position showing the entry
// the ledger's own order puts there; the keys and the wheel go on past the
// edges of the table's rows; the current entry is kept while scrolled away
// and across a deletion and its undoing. Runs on the file and on the server.
#include "platform/db/ado.h"
#include "store/posting_steps.h"
#include "store/shared_query.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "tests/fixtures/store_entries.h"
#include "tests/fixtures/window_driver.h"
#include "ui/entries_model.h"
#include "ui/entries_window.h"
#include "ui/window_settings.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyleOptionSlider>
#include <QTableView>
#include <QWheelEvent>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kEntries = 2 * EntriesModel::kWindowRows + 300;

// Seven entries a day, amounts repeating, so that the amount order has long ties.
void PostEntries() {
    RunInTransaction(DM->ADOConnection1, [] {
        HeldBalance balance = HoldBalance();
        for (int i = 0; i < kEntries; ++i) {
            const QDate day = QDate(2020, 1, 1).addDays(i / 7);
            const QString dh =
                u"ZC%1%2"_s.arg(day.toString(u"yyMMdd"_s)).arg(i % 7 + 1, 3, 10, QChar(u'0'));
            PostEntry(Entry(dh, DateToDateTime(day), kExpense, (i * 37) % 500 + 0.25, u"餐饮"_s,
                            u"第%1笔"_s.arg(i)),
                      balance);
        }
    });
}

class LongWindow {
public:
    LongWindow() {
        QStandardPaths::setTestModeEnabled(true);
        SetWindowSettingsFolder(ledger.ProgramDir());
        PostEntries();
        window = new TEntriesWindow;
        window->resize(860, 560);
        window->show();
        window->ShowEntryOfRange(QDate(2020, 1, 1), QDate(2030, 1, 1), QString());
        table = window->EntriesTable;
        bar = window->EntriesScrollBar;
    }
    ~LongWindow() { delete window; }
    LongWindow(const LongWindow&) = delete;
    LongWindow& operator=(const LongWindow&) = delete;

    const EntriesModel& Model() const { return *static_cast<EntriesModel*>(table->model()); }
    QString VoucherAt(const QPoint& point) const {
        return table->indexAt(point).siblingAtColumn(EntriesModel::kVoucher).data().toString();
    }
    QString TopVoucher() const { return VoucherAt({2, 2}); }
    // The row at the foot of the view: at the bar's end the last row ends
    // there, as in any table, the top row then partly hidden.
    QString BottomVoucher() const { return VoucherAt({2, table->viewport()->height() - 2}); }
    // The row the given number of rows above the foot's.
    QString VoucherAboveBottom(int rows) const {
        return VoucherAt({2, table->viewport()->height() - 2 - rows * table->rowHeight(0)});
    }
    bool CurrentOnView() const {
        const QRect cell = table->visualRect(table->currentIndex());
        return table->currentIndex().isValid() && table->viewport()->rect().contains(cell);
    }
    // Scrolls the bar to top and clicks the row that many rows below it.
    void ClickBelow(int top, int rows) const {
        bar->setValue(top);
        const QModelIndex cell = table->indexAt({2, table->rowHeight(0) * rows + 2});
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cell).center());
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) const {
        QTest::keyClick(table, key, modifiers);
    }
    void Wheel(int notches) const {
        const QPointF at(table->viewport()->rect().center());
        QWheelEvent wheel(at, table->viewport()->mapToGlobal(at), {}, QPoint(0, -120 * notches),
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(table->viewport(), &wheel);
    }
    // Drags the bar's handle to the bar's far end, as the mouse does.
    void DragToTheEnd() const {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                          QStyle::SC_ScrollBarSlider, bar);
        QTest::mousePress(bar, Qt::LeftButton, {}, handle.center());
        QMouseEvent move(QEvent::MouseMove, QPointF(handle.center().x(), bar->height() + 50),
                         bar->mapToGlobal(QPointF(handle.center().x(), bar->height() + 50)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(handle.center().x(), bar->height()));
    }
    // The current entry is the one at its position in the ledger's order.
    void CheckCurrent(const QStringList& order) const {
        QVERIFY(window->CurrentPosition() >= 0);
        QCOMPARE(window->CurrentVoucher(), order[window->CurrentPosition()]);
        QVERIFY(CurrentOnView());
    }

    LedgerFixture ledger;
    ScriptedDialogs dialogs;
    TEntriesWindow* window = nullptr;
    QTableView* table = nullptr;
    QScrollBar* bar = nullptr;
};

void ClickHeader(QTableView* table, int column) {
    QHeaderView* header = table->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class TestEntriesScrolling : public QObject {
    Q_OBJECT
private slots:
    void barReachesEveryRow_data();
    void barReachesEveryRow();
    void keysAndWheelGoPastTheTablesRows();
    void currentKeptWhileScrolledAway();
    void deepEntryKeptAcrossDeleteAndUndo();
};

void TestEntriesScrolling::barReachesEveryRow_data() {
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("order");
    QTest::newRow("date") << 0 << u"InDate, DH"_s;
    QTest::newRow("amount descending") << 2 << u"JE desc, InDate, DH"_s;
}

// The bar spans the whole selection: wherever it is set, dragged or sent by
// Ctrl+End and Ctrl+Home, the rows on view are the selection's at that place,
// while the table itself holds no more than its window of rows.
void TestEntriesScrolling::barReachesEveryRow() {
    QFETCH(int, clicks);
    QFETCH(QString, order);
    LongWindow scene;
    QVERIFY(QTest::qWaitForWindowExposed(scene.window));
    for (int i = 0; i < clicks; ++i)
        ClickHeader(scene.table, EntriesModel::kAmount);
    const QStringList expected = NumbersInOrder(order);
    QCOMPARE(expected.size(), kEntries);
    QCOMPARE(scene.Model().SelectionCount(), kEntries);
    QVERIFY(scene.bar->isVisible());
    QVERIFY(!scene.table->verticalScrollBar()->isVisible());
    const int page = scene.table->verticalScrollBar()->pageStep();
    QCOMPARE(scene.bar->maximum(), kEntries - page);
    QCOMPARE(scene.bar->pageStep(), page);
    const int last = scene.bar->maximum();
    const auto checkEnd = [&] {
        QCOMPARE(scene.bar->value(), last);
        QCOMPARE(scene.BottomVoucher(), expected.last());
        QCOMPARE(scene.VoucherAboveBottom(page - 1), expected[kEntries - page]);
    };
    for (const int top : {0, 1, 2047, 2048, 2049, 3000, 4095, 4096, last / 2, last - 1, 17}) {
        scene.bar->setValue(top);
        QCOMPARE(scene.TopVoucher(), expected[top]);
        QCOMPARE(scene.VoucherAt({2, scene.table->rowHeight(0) * (page - 1) + 2}),
                 expected[top + page - 1]);
        QVERIFY(scene.Model().rowCount() <= EntriesModel::kWindowRows);
        QVERIFY(scene.table->verticalHeader()->count() <= EntriesModel::kWindowRows);
    }
    scene.bar->setValue(last);
    checkEnd();
    scene.bar->setValue(5);
    scene.DragToTheEnd();
    checkEnd();

    scene.table->setFocus();
    scene.Key(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(scene.window->CurrentPosition(), 0);
    QCOMPARE(scene.bar->value(), 0);
    scene.Key(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(scene.window->CurrentPosition(), kEntries - 1);
    QCOMPARE(scene.window->CurrentVoucher(), expected.last());
    checkEnd();
    // A screen reader is told the place in the whole selection, not in the table's rows.
    QCOMPARE(scene.table->accessibleDescription(),
             QStringLiteral("第 %1 条，共 %1 条").arg(kEntries));
}

// PageDown, the arrows and the wheel carry on across the ends of the rows
// the table holds, each step landing where the whole table would.
void TestEntriesScrolling::keysAndWheelGoPastTheTablesRows() {
    LongWindow scene;
    QVERIFY(QTest::qWaitForWindowExposed(scene.window));
    const QStringList expected = NumbersInOrder(u"InDate, DH"_s);
    scene.table->setFocus();
    scene.Key(Qt::Key_Home, Qt::ControlModifier);
    while (scene.window->CurrentPosition() < EntriesModel::kWindowRows + 200) {
        const int before = scene.window->CurrentPosition();
        scene.Key(Qt::Key_PageDown);
        QVERIFY(scene.window->CurrentPosition() > before);
        scene.CheckCurrent(expected);
    }
    // Down to past the end of the rows now held, and up past their start.
    const int toEnd = scene.Model().WindowFirst() + scene.Model().rowCount() -
                      scene.window->CurrentPosition() + 3;
    for (int i = 0; i < toEnd; ++i) {
        const int before = scene.window->CurrentPosition();
        scene.Key(Qt::Key_Down);
        QCOMPARE(scene.window->CurrentPosition(), before + 1);
    }
    scene.CheckCurrent(expected);
    const int toStart = scene.window->CurrentPosition() - scene.Model().WindowFirst() + 3;
    for (int i = 0; i < toStart; ++i)
        scene.Key(Qt::Key_Up);
    scene.CheckCurrent(expected);
    while (scene.window->CurrentPosition() > 100) {
        const int before = scene.window->CurrentPosition();
        scene.Key(Qt::Key_PageUp);
        QVERIFY(scene.window->CurrentPosition() < before);
        scene.CheckCurrent(expected);
    }

    // Three rows a notch, as the table's own bar scrolls.
    const int start =
        scene.Model().WindowFirst() + scene.Model().rowCount() - 60 - scene.bar->pageStep();
    scene.bar->setValue(start);
    const int step = QApplication::wheelScrollLines();
    for (int notch = 1; notch <= 40; ++notch) {
        scene.Wheel(1);
        QCOMPARE(scene.bar->value(), start + notch * step);
        QCOMPARE(scene.TopVoucher(), expected[start + notch * step]);
    }
    for (int notch = 0; notch < 30; ++notch)
        scene.Wheel(-1);
    QCOMPARE(scene.bar->value(), start + 10 * step);
    QCOMPARE(scene.TopVoucher(), expected[start + 10 * step]);
}

// Scrolled away, the current entry stays current; scrolled back, its row is
// current and selected again; a key moves on from it.
void TestEntriesScrolling::currentKeptWhileScrolledAway() {
    LongWindow scene;
    QVERIFY(QTest::qWaitForWindowExposed(scene.window));
    const QStringList expected = NumbersInOrder(u"InDate, DH"_s);
    scene.ClickBelow(3300, 5);
    QCOMPARE(scene.window->CurrentPosition(), 3305);
    const QString dh = scene.window->CurrentVoucher();
    QCOMPARE(dh, expected[3305]);
    for (const int away : {0, 1000, kEntries - 50}) {
        scene.bar->setValue(away);
        QCOMPARE(scene.window->CurrentVoucher(), dh);
    }
    scene.bar->setValue(3302);
    QVERIFY(scene.CurrentOnView());
    QCOMPARE(scene.table->currentIndex().siblingAtColumn(0).data().toString(), dh);
    QVERIFY(scene.table->selectionModel()->isRowSelected(scene.table->currentIndex().row()));

    scene.bar->setValue(0);
    scene.table->setFocus();
    scene.Key(Qt::Key_Down);
    QCOMPARE(scene.window->CurrentPosition(), 3306);
    scene.CheckCurrent(expected);
}

// A deletion far down the selection keeps the place; its undoing makes the
// entry current again where it was.
void TestEntriesScrolling::deepEntryKeptAcrossDeleteAndUndo() {
    LongWindow scene;
    scene.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(scene.window));
    const QStringList expected = NumbersInOrder(u"InDate, DH"_s);
    scene.ClickBelow(4000, 3);
    QCOMPARE(scene.window->CurrentPosition(), 4003);
    const QString dh = scene.window->CurrentVoucher();
    scene.dialogs.AnswerNext(true);
    scene.table->setFocus();
    QTest::keyClick(scene.table, Qt::Key_Delete);
    RunQueuedHandlers();
    QCOMPARE(scene.ledger.Scalar(u"select count(*) from Base_SZ where DH='%1'"_s.arg(dh)).toInt(),
             0);
    QCOMPARE(scene.window->CurrentPosition(), 4003);
    QCOMPARE(scene.window->CurrentVoucher(), expected[4004]);
    QVERIFY(scene.CurrentOnView());
    QCOMPARE(scene.Model().SelectionCount(), kEntries - 1);

    QTest::keyClick(scene.window, Qt::Key_Z, Qt::ControlModifier);
    RunQueuedHandlers();
    QCOMPARE(scene.window->CurrentVoucher(), dh);
    QCOMPARE(scene.window->CurrentPosition(), 4003);
    QVERIFY(scene.CurrentOnView());
    QCOMPARE(scene.Model().SelectionCount(), kEntries);
}

QTEST_MAIN(TestEntriesScrolling)
#include "test_entries_scrolling.moc"
