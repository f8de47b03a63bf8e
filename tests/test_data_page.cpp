// The data page through the real window: importing a statement with the
// preview dialog, backing up now and the line that tells the last backup.
#include "store/backup.h"
#include "store/ledger.h"
#include "tests/fixtures/bill_files.h"
#include "tests/fixtures/store_entries.h"
#include "tests/fixtures/window_driver.h"
#include "ui/import_dialog.h"
#include "ui/restore_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QWheelEvent>
#include <QtTest>
#include <functional>

namespace {

// Rows differ only in the five values passed in. Counterparty 超市, goods 牛奶 and status 支付成功 are
// fixed, so a rule learned on the counterparty of one row also fits the others.
BillFixtureRow Row(const QString& time, const QString& direction, const QString& amount,
                   const QString& category, const QString& order) {
    return {time,      category, QStringLiteral("超市"),     QStringLiteral("牛奶"),
            direction, amount,   QStringLiteral("支付成功"), order};
}

// One expense, one income and one row with the neutral direction "/", which an import leaves out.
// The order matters: the preview shows the expense as row 0 and the income as row 1, and
// MappingCombo0 and MappingCombo1 follow the same order.
const QList<BillFixtureRow> kRows{
    Row(QStringLiteral("2026-11-15 08:10:00"), QStringLiteral("支出"), QStringLiteral("12.80"),
        QStringLiteral("商户消费"), QStringLiteral("1")),
    Row(QStringLiteral("2026-11-16 09:00:00"), QStringLiteral("收入"), QStringLiteral("66.00"),
        QStringLiteral("微信红包"), QStringLiteral("2")),
    Row(QStringLiteral("2026-11-16 10:00:00"), QStringLiteral("/"), QStringLiteral("50.00"),
        QStringLiteral("零钱提现"), QStringLiteral("3"))};

// Puts a test on the data page before its first line runs. Form, ledger and scripted dialogs come
// from WindowDriver. The store functions the tests call, such as SetYE and SaveSZ, name no ledger,
// so each test builds its DataPage before calling them.
class DataPage : public WindowDriver {
public:
    DataPage() {
        OpenWindow();
        Click(form->SpeedButton6);
    }

    // Writes the bytes under one fixed name, so a later call in the same test replaces the earlier
    // bill. The QFile closes as it goes out of scope, which flushes the bytes before the import
    // reads them. An empty path means the file could not be opened.
    QString WriteBill(const QByteArray& bytes) {
        QString path = ledger.ProgramDir() + QStringLiteral("bill.csv");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write(bytes);
        return path;
    }

    // "导入账单…" with the open dialog answering path.
    void Import(const QString& path, const std::function<void(TImportDialog&)>& answer) {
        // The path is queued before the click, because the click itself brings up the open dialog
        // that consumes it.
        dialogs.AnswerNextOpen(path);
        dialogSeen = Answer<TImportDialog>(form->ImportBillButton, answer);
    }

    // Unlike Import, this needs no path queued: the button leads straight to the dialog, and
    // answer runs on it.
    void Restore(const std::function<void(TRestoreDialog&)>& answer) {
        dialogSeen = Answer<TRestoreDialog>(form->RestoreBackupButton, answer);
    }

    // Holds the result of the latest Import or Restore only. Checks inside a callback never run if
    // the dialog does not come up, so tests verify this flag after the call to notice that case.
    bool dialogSeen = false;
};

// The item and the reason ("依据") the preview shows for a row.
QStringList Cells(const QTableView& table, int row) {
    // Columns 3 and 6 are positions in the preview's model. ChooseInRow relies on column 3 as
    // well, so moving the item column means changing both helpers.
    return {table.model()->index(row, 3).data().toString(),
            table.model()->index(row, 6).data().toString()};
}

// Clicks the row's item, opens its box with F2, picks item and presses Enter.
void ChooseInRow(QTableView& table, int row, const QString& item) {
    const QModelIndex cell = table.model()->index(row, 3);
    // The click goes to the viewport because visualRect gives viewport coordinates and item views
    // take their mouse events there. It makes the cell current, so that F2 opens the editor of
    // this row and not of another.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(cell).center());
    QTest::keyClick(&table, Qt::Key_F2);
    // The editor exists only while the cell is being edited, so it is looked up after F2.
    // findChild searches the whole tree below the table, which finds a box that sits inside the
    // viewport.
    auto* box = table.findChild<QComboBox*>(QStringLiteral("RowItemCombo"));
    QVERIFY(box);
    box->setCurrentIndex(box->findText(item));
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits an editor's Enter queued
}

void Press(QDialog& dialog, const char* name) {
    // Finds the button by object name, so the visible label plays no part. The click may close the
    // dialog, which is why the callbacks press a button as their last step.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
}

} // namespace

// Each slot builds its own window and ledger through DataPage, so counts such as 0 entries or 1
// backup do not depend on which tests ran before.
class TestDataPage : public QObject {
    Q_OBJECT

private slots:
    void pageOpensBesideTheOthers();
    void importShowsWhatWillHappenThenStoresIt();
    void cancelStoresNothing();
    void ownListingNamesTheNumbersItRenews();
    void skippedRowsAreListedWithTheirLines();
    void wheelChangesAMappingOnlyInTheFocusedBox();
    void enterImportsOnlyFromTheImportButton();
    void unknownFileIsToldAndNothingChanges();
    void backupNowTellsItsName();
    void restoreBringsTheOldBooksBack();
    void restoreThatIsCancelledOrRefusedChangesNothing();
};

void TestDataPage::pageOpensBesideTheOthers() {
    DataPage page;
    QCOMPARE(page.form->SpeedButton6->text(), QStringLiteral("数据管理"));
    // Geometry is compared to the pixel, as x, y, width and height. Moving or resizing a control
    // on this page means updating the numbers here.
    QCOMPARE(page.form->SpeedButton6->geometry(), QRect(16, 178, 89, 22));
    QCOMPARE(page.form->DataGroupBox->title(), QStringLiteral("数据"));
    QCOMPARE(page.form->PlanGroupBox->title(), QStringLiteral("计划与报表"));
    QVERIFY(page.form->PageControl1->isVisible());
    QCOMPARE(page.form->PageControl1->currentWidget(), page.form->TabSheet6);
    QCOMPARE(page.form->PageControl1->size(), QSize(663, 235));
    QCOMPARE(page.form->Image2->geometry(), QRect(783, 8, 16, 16));
    // 无 is the text before any backup exists. Other tests take a change from it as the sign that a
    // backup was made, or its staying as the sign that none was.
    QCOMPARE(page.form->LastBackupLabel->text(), QStringLiteral("上次备份：无"));
    QCOMPARE(page.form->ImportBillButton->text(), QStringLiteral("导入账单…"));
    QCOMPARE(page.form->BackupNowButton->text(), QStringLiteral("立即备份"));
    QCOMPARE(page.form->RestoreBackupButton->text(), QStringLiteral("恢复备份…"));
}

// Three imports run on one ledger and each builds on the one before. The first stores two entries
// and two rules, the second finds the same rows already imported, and the third is placed by a
// rule the first one taught. They cannot be reordered or split without rebuilding that state.
void TestDataPage::importShowsWhatWillHappenThenStoresIt() {
    DataPage page;
    // SetYE changes the store without going through the window, so ShowYE follows to bring the
    // display in line. The 100 is the starting point of the total checked after the import.
    SetYE(100);
    page.form->ShowYE();
    // The income row is expected to land on 红包 by the 微信红包 rule, so the item is put into the
    // catalogue before the preview is built.
    AddSZItem(QStringLiteral("红包"), kIncome);
    const QString path = page.WriteBill(WeChatCsv(kRows));
    page.Import(path, [](TImportDialog& dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("导入账单"));
        // Two of the three rows: the neutral one is not in this table, only in the skipped count
        // below.
        QCOMPARE(dialog.findChild<QTableView*>(QStringLiteral("ImportTable"))->model()->rowCount(),
                 2);
        // Amounts are shown without trailing zeros, so 66.00 in the bill reads 66 here and 12.80
        // reads 12.8.
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("ImportCountsLabel"))->text(),
                 QStringLiteral("将导入 2 条：收入 1 条 66 元，支出 1 条 12.8 元。\n"
                                "跳过 1 条：中性交易 1。"));
        // The shipped rules place both rows; the category boxes leave them to the rules.
        auto* table = dialog.findChild<QTableView*>(QStringLiteral("ImportTable"));
        QCOMPARE(Cells(*table, 0),
                 (QStringList{QStringLiteral("买菜"), QStringLiteral("规则 \"超市\"")}));
        QCOMPARE(Cells(*table, 1),
                 (QStringList{QStringLiteral("红包"), QStringLiteral("规则 \"微信红包\"")}));
        auto* expense = dialog.findChild<QComboBox*>(QStringLiteral("MappingCombo0"));
        QCOMPARE(expense->currentText(), QStringLiteral("按规则"));
        // The user puts the expense row elsewhere in its own box, and the
        // income category in its box.
        ChooseInRow(*table, 0, QStringLiteral("餐饮"));
        // A choice made by hand replaces the rule as the stated reason, so the cell pair shows
        // both the new item and why it applies.
        QCOMPARE(Cells(*table, 0), (QStringList{QStringLiteral("餐饮"), QStringLiteral("手选")}));
        auto* income = dialog.findChild<QComboBox*>(QStringLiteral("MappingCombo1"));
        // Changing a category box updates its rows at once. The next comparison reads the table
        // without any further step, and the reason becomes 手选 just as for a choice made in the row
        // itself.
        income->setCurrentIndex(income->findText(QStringLiteral("奖金")));
        QCOMPARE(Cells(*table, 1), (QStringList{QStringLiteral("奖金"), QStringLiteral("手选")}));
        // Nothing in the test ticks this box, so this checks its default. The two rules looked up
        // after the import come from learning being on.
        QVERIFY(dialog.findChild<QCheckBox*>(QStringLiteral("LearnRulesCheck"))->isChecked());
        Press(dialog, "ImportButton");
    });
    QVERIFY(page.dialogSeen);
    // The open dialog starts in the downloads folder, showing the statements it can read.
    QCOMPARE(page.dialogs.openRequests.size(), 1);
    QCOMPARE(page.dialogs.openRequests[0].Caption, QStringLiteral("导入账单"));
    QCOMPARE(page.dialogs.openRequests[0].Folder,
             QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    QCOMPARE(page.dialogs.openRequests[0].Filter, QStringLiteral("账单文件 (*.csv *.xlsx)"));
    QCOMPARE(page.dialogs.Texts(),
             QStringList{QStringLiteral(
                 "已导入 2 条记录（收入 1 条 66 元，支出 1 条 12.8 元），跳过 1 条。")});
    // Opening balance 100 plus income 66 minus expense 12.8 gives 153.2.
    QCOMPARE(page.form->ZTJELabel->text(), QStringLiteral("153.2 元"));
    // There is one entry of each type, so filtering on SZType is enough to pick out a row without
    // relying on storage order.
    QCOMPARE(page.ledger.Scalar(QStringLiteral("select SZItem from Base_SZ where SZType='收入'"))
                 .toString(),
             QStringLiteral("奖金"));
    QCOMPARE(page.ledger.Scalar(QStringLiteral("select SZItem from Base_SZ where SZType='支出'"))
                 .toString(),
             QStringLiteral("餐饮"));
    // Both choices are remembered on the counterparty, as the family's rules.
    QCOMPARE(
        page.ledger
            .Scalar(QStringLiteral("select group_concat(Field||' '||MatchKind||' '||Pattern||' '||"
                                   "SZType||' '||SZItem, ';') from Base_Rule"))
            .toString(),
        QStringLiteral("counterparty equals 超市 支出 餐饮;counterparty equals 超市 收入 奖金"));
    // Nobody pressed the backup button in this test, so the changed label shows that the import
    // made a backup of its own. Only the start is compared, since the rest depends on when the
    // test runs.
    QVERIFY(page.form->LastBackupLabel->text().startsWith(QStringLiteral("上次备份：20")));

    // The same statement again: nothing to import, the dialog says why.
    page.Import(path, [](TImportDialog& dialog) {
        // Both rows are recognised as imported although they were stored under items picked by
        // hand, not those the rules had proposed. With nothing left to import, the button is
        // disabled.
        QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("ImportButton"))->isEnabled());
        QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("ImportCountsLabel"))
                    ->text()
                    .contains(QStringLiteral("已导入过 2")));
        Press(dialog, "CancelButton");
    });
    QCOMPARE(page.ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toLongLong(), 2);

    // Next month's bill: the family's rule comes before the shipped "超市" one.
    const QString december = page.WriteBill(
        WeChatCsv({Row(QStringLiteral("2026-12-15 08:10:00"), QStringLiteral("支出"),
                       QStringLiteral("9.90"), QStringLiteral("商户消费"), QStringLiteral("9"))}));
    page.Import(december, [](TImportDialog& dialog) {
        auto* table = dialog.findChild<QTableView*>(QStringLiteral("ImportTable"));
        // The reason reads 规则 "超市" for the shipped rule and the learned one alike, so the item
        // decides: the shipped rule gave 买菜 in the first import, the learned one gives 餐饮.
        QCOMPARE(Cells(*table, 0),
                 (QStringList{QStringLiteral("餐饮"), QStringLiteral("规则 \"超市\"")}));
        Press(dialog, "ImportButton");
    });
    // One entry from the November bill and one from the December bill.
    QCOMPARE(page.ledger.Scalar(QStringLiteral("select count(*) from Base_SZ where SZItem='餐饮'"))
                 .toLongLong(),
             2);
    // Importing a row that a rule placed adds no rule, so the two learned from the choices by hand
    // are still the whole table.
    QCOMPARE(page.ledger.Scalar(QStringLiteral("select count(*) from Base_Rule")).toLongLong(), 2);
}

// Looks for traces in three places: no message, no entry, and no backup, since the label still
// says 无.
void TestDataPage::cancelStoresNothing() {
    DataPage page;
    page.Import(page.WriteBill(WeChatCsv(kRows)),
                [](TImportDialog& dialog) { Press(dialog, "CancelButton"); });
    QVERIFY(page.dialogSeen);
    QVERIFY(page.dialogs.Texts().isEmpty());
    QCOMPARE(page.ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toLongLong(), 0);
    QCOMPARE(page.form->LastBackupLabel->text(), QStringLiteral("上次备份：无"));
}

// Our own listing, one row of it changed since: the preview leaves out the row
// the ledger holds as it is and names the number that comes in anew.
void TestDataPage::ownListingNamesTheNumbersItRenews() {
    DataPage page;
    // This entry agrees with the first line of the listing in every field. The next one is stored
    // with amount 4 while the listing says 5, which makes it the changed row.
    SaveSZ(Entry(QStringLiteral("ZC261215001"), Day(2026, 12, 15), kExpense, 35.5,
                 QStringLiteral("餐饮"), QStringLiteral("午饭")));
    SaveSZ(Entry(QStringLiteral("ZC261215002"), Day(2026, 12, 15), kExpense, 4,
                 QStringLiteral("交通")));
    // The byte order mark is joined as raw bytes, because toUtf8 applies to the literal before the
    // + does. The blank line and the totals line at the end must count neither as entries nor as
    // skipped rows: the label below tells of one import and one skip.
    const QString path = page.WriteBill(
        "\xEF\xBB\xBF" + QStringLiteral("收支单号,日期,收支类型,收支项目,收支金额,备注\r\n"
                                        "ZC261215001,2026-12-15,支出,餐饮,35.5,午饭\r\n"
                                        "ZC261215002,2026-12-15,支出,交通,5,\r\n"
                                        ",,,,,\r\n"
                                        ",合计收入,0,合计支出,40.5,\r\n")
                             .toUtf8());
    page.Import(path, [](TImportDialog& dialog) {
        QCOMPARE(dialog.findChild<QTableView*>(QStringLiteral("ImportTable"))->model()->rowCount(),
                 1);
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("ImportCountsLabel"))->text(),
                 QStringLiteral(
                     "将导入 1 条：收入 0 条 0 元，支出 1 条 5 元。\n"
                     "其中 1 条的收支单号已在账本中、内容不同，将以新单号导入：ZC261215002。\n"
                     "跳过 1 条：已在账本中 1。"));
        Press(dialog, "ImportButton");
    });
    QVERIFY(page.dialogSeen);
    // Numbers 001 and 002 of that day are taken, so the changed row comes in as ZC261215003 with
    // amount 5. The old 002 stays as it was, which makes three entries in all.
    QCOMPARE(page.ledger.Scalar(QStringLiteral("select JE from Base_SZ where DH='ZC261215003'"))
                 .toDouble(),
             5.0);
    QCOMPARE(page.ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toLongLong(), 3);
}

namespace {

// Turns a table into one string per row, with cells joined by "|", so a whole table compares in
// one step. An empty cell shows as two bars side by side, as in "13|2026-11-17||…". It reads the
// model, so rows scrolled out of view are included.
QStringList TableRows(const QDialog& dialog, const char* name) {
    const QAbstractItemModel* model =
        dialog.findChild<QTableView*>(QString::fromLatin1(name))->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        rows << cells.join(u'|');
    }
    return rows;
}

// The statement of kRows with a row whose amount cannot be read and the
// first row once more: the table's rows stand on lines 10 to 14.
QList<BillFixtureRow> RowsWithFaults() {
    // A copy is extended, so kRows stays as the other tests expect it. The repeated row is the
    // same in every field, order number included.
    QList<BillFixtureRow> rows = kRows;
    rows << Row(QStringLiteral("2026-11-17 12:00:00"), QStringLiteral("支出"),
                QStringLiteral("abc"), QStringLiteral("商户消费"), QStringLiteral("4"))
         << kRows[0];
    return rows;
}

// Tab until the widget has the focus, as a person would walk to it.
bool TabTo(QWidget* widget) {
    // Keys reach a window only once it is active, which a slow build may not
    // have made it by the time the dialog is first shown.
    if (!QTest::qWaitForWindowActive(widget->window())) return false;
    // The limit of 60 ends the walk with false when the widget cannot be reached by Tab; without
    // it the loop would go on for ever.
    for (int i = 0; i < 60 && !widget->hasFocus(); ++i) {
        // Tab moves on from whichever widget has the focus, so the key goes there. When nothing
        // has it yet, the window takes the key.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : widget->window(), Qt::Key_Tab);
    }
    return widget->hasFocus();
}

// Builds one notch of a wheel turned towards the user: Qt counts 120 units to a notch, negative
// for down. On a combo box that takes the wheel, this moves the choice one entry further down the
// list.
QWheelEvent WheelDown(const QWidget& widget) {
    const QPointF centre = QRectF(widget.rect()).center();
    return QWheelEvent(centre, widget.mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
}

} // namespace

// Every row left out is listed by its line in the file, with its day, its
// amount where it reads and the reason, the rows already imported among them.
void TestDataPage::skippedRowsAreListedWithTheirLines() {
    DataPage page;
    const QString path = page.WriteBill(WeChatCsv(RowsWithFaults()));
    // The rows are carried out of the callback and compared afterwards. A failed check inside the
    // lambda leaves only the lambda, whereas one out here ends the test.
    QStringList first;
    page.Import(path, [&first](TImportDialog& dialog) {
        QCOMPARE(dialog.findChild<QGroupBox*>()->title(), QStringLiteral("项目对应"));
        first = TableRows(dialog, "SkippedTable");
        const QAbstractItemModel* model =
            dialog.findChild<QTableView*>(QStringLiteral("SkippedTable"))->model();
        QStringList headers;
        for (int column = 0; column < model->columnCount(); ++column)
            headers << model->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{QStringLiteral("行号"), QStringLiteral("日期"),
                                       QStringLiteral("金额"), QStringLiteral("原因")}));
        Press(dialog, "ImportButton");
    });
    QCOMPARE(first, (QStringList{QStringLiteral("12|2026-11-16|50|中性交易"),
                                 QStringLiteral("13|2026-11-17||无法读取：金额(元)“¥abc”不是数字"),
                                 QStringLiteral("14|2026-11-15|12.8|文件中重复")}));

    QStringList second;
    page.Import(path, [&second](TImportDialog& dialog) {
        second = TableRows(dialog, "SkippedTable");
        Press(dialog, "CancelButton");
    });
    QCOMPARE(second, (QStringList{QStringLiteral("10|2026-11-15|12.8|已导入过"),
                                  QStringLiteral("11|2026-11-16|66|已导入过"),
                                  QStringLiteral("12|2026-11-16|50|中性交易"),
                                  QStringLiteral("13|2026-11-17||无法读取：金额(元)“¥abc”不是数字"),
                                  QStringLiteral("14|2026-11-15|12.8|已导入过")}));
}

// Scrolling over the mapping list leaves the mappings alone; a box the user
// has chosen (with Tab) takes the wheel.
void TestDataPage::wheelChangesAMappingOnlyInTheFocusedBox() {
    DataPage page;
    // "按规则" and the expense items to choose from.
    const int choices = int(SZItemNames(kExpense).size()) + 1;
    page.Import(page.WriteBill(WeChatCsv(kRows)), [choices](TImportDialog& dialog) {
        // A failed check below ends the function early: the dialog still closes.
        const auto cancel = qScopeGuard([&dialog] { Press(dialog, "CancelButton"); });
        auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("MappingCombo0"));
        QCOMPARE(combo->count(), choices);
        // Starting from the first entry leaves room below, so a wheel step that got through would
        // change the text.
        combo->setCurrentIndex(0);
        const QString before = combo->currentText();
        QWheelEvent unfocused = WheelDown(*combo);
        // sendEvent delivers straight to the box and returns once it is handled, so the result can
        // be read on the next line.
        QApplication::sendEvent(combo, &unfocused);
        QCOMPARE(combo->currentText(), before);
        // The wheel must not hand the box the focus either, or the next notch would change the
        // mapping.
        QVERIFY(!combo->hasFocus());

        QVERIFY(TabTo(combo));
        QWheelEvent focused = WheelDown(*combo);
        QApplication::sendEvent(combo, &focused);
        QCOMPARE(combo->currentIndex(), 1);
    });
    QVERIFY(page.dialogSeen);
}

// Enter in the table or on a mapping box does nothing; on the focused "导入"
// it imports.
void TestDataPage::enterImportsOnlyFromTheImportButton() {
    DataPage page;
    // The page is captured by reference so that the ledger can be read while the dialog is still
    // open.
    page.Import(page.WriteBill(WeChatCsv(kRows)), [&page](TImportDialog& dialog) {
        auto* import = dialog.findChild<QPushButton*>(QStringLiteral("ImportButton"));
        // Enter pressed elsewhere in a QDialog triggers its default button, so the import button
        // must not be one when the dialog opens.
        QVERIFY(!import->isDefault());
        for (const char* name : {"ImportTable", "MappingCombo0"}) {
            auto* widget = dialog.findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY(TabTo(widget));
            // Qt has separate codes for the main key, Key_Return, and the keypad key, Key_Enter,
            // so both are tried.
            QTest::keyClick(widget, Qt::Key_Return);
            QTest::keyClick(widget, Qt::Key_Enter);
            // A dialog still visible has been neither accepted nor cancelled. The widget's name
            // goes with the check so that a failure tells which of the two it was.
            QVERIFY2(dialog.isVisible(), name);
        }
        QCOMPARE(page.ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toLongLong(),
                 0);
        QVERIFY(TabTo(import));
        QTest::keyClick(import, Qt::Key_Return);
    });
    QVERIFY(page.dialogSeen);
    QCOMPARE(page.ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toLongLong(), 2);
}

void TestDataPage::unknownFileIsToldAndNothingChanges() {
    DataPage page;
    // The callback is not expected to run. Should the dialog come up after all, reject closes it
    // and the flag below reports it.
    page.Import(page.WriteBill("a,b,c\n1,2,3\n"), [](TImportDialog& dialog) { dialog.reject(); });
    QVERIFY(!page.dialogSeen);
    // The message gives the file name alone, without its folder, followed by the formats that can
    // be imported.
    QCOMPARE(page.dialogs.Texts(),
             QStringList{QStringLiteral("无法识别的账单文件：bill.csv（可以导入：支付宝账单 CSV、"
                                        "微信支付账单 CSV/XLSX、本程序导出的 CSV/XLSX）")});
    QCOMPARE(page.dialogs.shown[0].kind, ScriptedDialogs::Kind::Notice);
}

void TestDataPage::backupNowTellsItsName() {
    DataPage page;
    page.Click(page.form->BackupNowButton);
    QCOMPARE(page.dialogs.Texts().size(), 1);
    // Only the fixed start of the backup's name is compared.
    QVERIFY(page.dialogs.Texts()[0].startsWith(QStringLiteral("已备份到 db-")));
    QVERIFY(page.form->LastBackupLabel->text().startsWith(QStringLiteral("上次备份：20")));
}

// The backup holds an opening balance of 500 and one income of 100, so 600. Afterwards an expense
// of 30 is added and the balance set to 1, which would give 71. The two states differ in total and
// in entries, so neither can be mistaken for the other.
void TestDataPage::restoreBringsTheOldBooksBack() {
    DataPage page;
    SetYE(500);
    SaveSZ(Entry(QStringLiteral("SR261101001"), Day(2026, 11, 1), kIncome, 100));
    const QString backup = BackupLedger();
    SaveSZ(Entry(QStringLiteral("ZC261102001"), Day(2026, 11, 2), kExpense, 30));
    SetYE(1);
    page.form->ShowYE();
    page.Restore([](TRestoreDialog& dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("恢复备份"));
        auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("BackupTable"));
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("1")); // entries in the backup
        // The total column counts the entries in: 500 plus 100.
        QCOMPARE(table->item(0, 3)->text(), QStringLiteral("600 元"));
        Press(dialog, "RestoreButton");
    });
    QVERIFY(page.dialogSeen);
    // No answer was scripted for the question, and the restore goes ahead, so an unscripted
    // confirmation counts as yes. The test below queues a false to get the opposite.
    QCOMPARE(page.dialogs.shown[0].kind, ScriptedDialogs::Kind::Confirm);
    QCOMPARE(page.dialogs.shown[0].text,
             QStringLiteral("恢复后，当前账本将被所选备份替换（当前账本会先备份）。确定要恢复吗?"));
    QCOMPARE(page.dialogs.shown[0].caption, QStringLiteral("提示"));
    QCOMPARE(page.dialogs.shown[1].text,
             QStringLiteral("已用备份“%1”恢复账本。").arg(QFileInfo(backup).fileName()));
    QCOMPARE(page.form->ZTJELabel->text(), QStringLiteral("600 元"));
    // group_concat would list further numbers after a comma, so a single number shows that the
    // later expense is gone.
    QCOMPARE(page.ledger.Scalar(QStringLiteral("select group_concat(DH) from Base_SZ")).toString(),
             QStringLiteral("SR261101001"));
    QCOMPARE(ListBackups().size(), 2); // the books before the restore were kept too
}

void TestDataPage::restoreThatIsCancelledOrRefusedChangesNothing() {
    DataPage page;
    // Clicks directly and not through Restore, because with no backup to list a message is all
    // that is expected.
    page.Click(page.form->RestoreBackupButton);
    QCOMPARE(page.dialogs.Texts(), QStringList{QStringLiteral("还没有备份，无法恢复。")});

    SetYE(500);
    const QString backup = BackupLedger();
    // The books now hold 7 and the backup 500, so a restore that went through in spite of the "no"
    // would show in GetYE.
    SetYE(7);
    // Clears the record of earlier messages before the next step, so that later checks do not pick
    // up an old one.
    page.dialogs.shown.clear();
    page.dialogs.AnswerNext(false);
    page.Restore([](TRestoreDialog& dialog) { Press(dialog, "RestoreButton"); });
    QCOMPARE(GetYE(), 7.0);

    // A file that is no ledger under a backup's name: listed as unreadable,
    // refused with the reason, the books as they were.
    QFile file(backup);
    // Truncate drops the real backup's content, so nothing of the database remains behind the new
    // bytes. The close further down flushes them before the dialog reads the file.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(8192, 'x'));
    file.close();
    page.dialogs.shown.clear();
    page.Restore([](TRestoreDialog& dialog) {
        // Column 2 normally gives the number of entries, as in the test above; for a file that
        // cannot be read it carries this text instead.
        QCOMPARE(dialog.findChild<QTableWidget*>(QStringLiteral("BackupTable"))->item(0, 2)->text(),
                 QStringLiteral("无法读取"));
        Press(dialog, "RestoreButton");
    });
    // The last message is the one to check, since the question whether to restore may stand before
    // it.
    QCOMPARE(page.dialogs.shown.back().kind, ScriptedDialogs::Kind::Error);
    QVERIFY2(page.dialogs.shown.back().text.startsWith(QStringLiteral("恢复备份失败：")),
             qPrintable(page.dialogs.shown.back().text));
    QCOMPARE(GetYE(), 7.0);
}

// Supplies main with the application object that widgets need. The .moc file is included below
// because a Q_OBJECT class defined in a .cpp file needs its generated code in the same translation
// unit.
QTEST_MAIN(TestDataPage)
#include "test_data_page.moc"
