// The item settings page, driven through the real window: the catalogue grid,
// the add and change editor, the refusals and the deletion confirmation.
#include "platform/widgets/stringgrid.h"
#include "store/budgets.h"
#include "store/ledger.h"
#include "tests/fixtures/window_driver.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QtTest>
#include <memory>

namespace {

using Catalogue = QStringList; // "name|type" in insertion order

// These are the two type texts as the Type column holds them. In the editor's type list kIncome
// stands at index 0 and kExpense at index 1, and the tests below pass types as those indexes.
const QString kIncome = QStringLiteral("收入");
const QString kExpense = QStringLiteral("支出");

// One window on a fresh ledger whose catalogue holds exactly the given items,
// with the item page opened by its navigation button.
class ItemPage : public WindowDriver {
public:
    // The table is emptied before the items go in, so grid row n is item n of the list. The items
    // are added before the window opens, so the page finds them when the button click loads it.
    explicit ItemPage(const Catalogue& items = {}) {
        ledger.Exec(QStringLiteral("delete from Base_SZItem"));
        for (const QString& item : items) {
            // An item needs its "|", because parts[1] is read unchecked. Blanks are kept as given,
            // which lets a test store a type such as "收入 ". A name holding "|" or "," would not
            // survive the text format that Stored() and GridRows() share.
            const QStringList parts = item.split(u'|');
            AddSZItem(parts[0], parts[1]);
        }
        OpenWindow();
        Click(form->SpeedButton4);
    }

    // Clicks a data row of the grid, as a person selects an item.
    void SelectRow(int row) const {
        // Rows count from 1 as in the grid, where row 0 is the header: SelectRow(2) clicks model
        // row 1, the second item.
        TStringGrid* grid = form->SZItemStringGrid;
        // The fixed row and column are the view's headers: grid cell (1, row)
        // is the model's (row - 1, 0).
        const QRect cell = grid->visualRect(grid->model()->index(row - 1, 0));
        // visualRect answers in viewport coordinates, so the click goes to the viewport. Sent to
        // the grid itself, the same point would be shifted by the headers.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Replaces the name box's text by typing; Chinese comes in as an input
    // method commits it, since only Latin-1 has keys.
    void TypeName(const QString& name) const {
        // The box is cleared first because the change editor opens with the item's name in it, and
        // typing would otherwise add to that text.
        QLineEdit* edit = form->SZItemEditItemEdit;
        edit->clear();
        bool latin1 = true;
        // An empty name leaves the flag true, so keyClicks types nothing and the box stays empty.
        // One character from 0x100 upwards sends the whole name down the input method path.
        for (QChar c : name)
            latin1 = latin1 && c.unicode() < 0x100;
        if (latin1) {
            QTest::keyClicks(edit, name);
            return;
        }
        // sendEvent delivers at once, so the text is in the box when this method returns and the
        // caller can press a button straight away.
        QInputMethodEvent commit;
        commit.setCommitString(name);
        QCoreApplication::sendEvent(edit, &commit);
    }

    // Reads the catalogue from the database rather than from the page, in insertion order. Two
    // items come back as one text, "food|支出,rent|支出", which is split at the comma again.
    Catalogue Stored() {
        const QVariant rows =
            ledger.Scalar(QStringLiteral("select group_concat(Item || '|' || Type, ',') from "
                                         "(select Item, Type from Base_SZItem order by autoid)"));
        // group_concat over no rows gives NULL. Splitting the empty text instead would yield a
        // list with one empty entry, which is not equal to an empty catalogue.
        return rows.isNull() ? Catalogue() : rows.toString().split(u',');
    }

    // Builds the same "name|type" entries as Stored(), so the two lists can be compared directly.
    Catalogue GridRows() const {
        Catalogue rows;
        const TStringGrid* grid = form->SZItemStringGrid;
        // Row 0 holds the titles and column 0 is the fixed column, so items are read from row 1,
        // columns 1 and 2. An empty catalogue still has one blank data row, which CellEmpty skips.
        for (int row = 1; row < grid->RowCount(); ++row)
            if (!grid->CellEmpty(1, row)) rows << grid->Cells(1, row) + u'|' + grid->Cells(2, row);
        return rows;
    }
};

// The grid and its three buttons are usable in browse mode only.
void VerifyBrowseControlsEnabled(const TMainForm& form, bool enabled) {
    // The casts give the list one element type, since the grid and the buttons are different
    // classes. The object name in the message tells which control failed.
    for (const QWidget* control : {static_cast<const QWidget*>(form.SZItemStringGrid),
                                   static_cast<const QWidget*>(form.SZItemAddButton),
                                   static_cast<const QWidget*>(form.SZItemEditButton),
                                   static_cast<const QWidget*>(form.SZItemDelButton)})
        QVERIFY2(control->isEnabled() == enabled, qPrintable(control->objectName()));
}

// Browse mode as the page shows it after any completed action: editor hidden,
// controls enabled, grid reloaded with its last row current, page area narrow.
void VerifyBrowsing(const ItemPage& page) {
    // A failed check in this helper returns from the helper only. The calling test is marked
    // failed but runs on.
    const TMainForm& form = *page.form;
    QCOMPARE(int(form.SZItemEditMode), int(TMainForm::kSZItemBrowseMode));
    QVERIFY(!form.SZItemEditGroupBox->isVisible());
    VerifyBrowseControlsEnabled(form, true);
    // With three items RowCount is 4 and the current row 3; with none they are 2 and 1. A test
    // that wants another row must therefore call SelectRow again after each action that reloads
    // the grid.
    QCOMPARE(form.SZItemStringGrid->Row(), form.SZItemStringGrid->RowCount() - 1);
    QCOMPARE(form.PageControl1->size(), QSize(297, 235));
    QCOMPARE(form.Image2->geometry(), QRect(417, 8, 16, 16));
}

// Counterpart of VerifyBrowsing for both editor modes. Opening the editor widens the page area
// from 297 to 479, and the close image moves right by the same 182, from 417 to 599.
void VerifyEditing(const ItemPage& page, std::uint8_t mode) {
    const TMainForm& form = *page.form;
    QCOMPARE(int(form.SZItemEditMode), int(mode));
    QVERIFY(form.SZItemEditGroupBox->isVisible());
    VerifyBrowseControlsEnabled(form, false);
    QCOMPARE(form.PageControl1->size(), QSize(479, 235));
    QCOMPARE(form.Image2->geometry(), QRect(599, 8, 16, 16));
}

} // namespace

// Every test builds its own ItemPage, so no catalogue, window or dialog record passes from one to
// the next. A slot with a partner ending in _data runs once for each row that partner adds.
class TestItemPage : public QObject {
    Q_OBJECT

private slots:
    void emptyCatalogueHasNothingToChangeOrDelete();
    void gridListsTheCatalogue();
    void editorOpensByMode();
    void editorShowsTheRowsType_data();
    void editorShowsTheRowsType();
    void refusals_data();
    void refusals();
    void additionsStored_data();
    void additionsStored();
    void changesStored_data();
    void changesStored();
    void deletion_data();
    void deletion();
    void budgetsGoWithTheItem();
    void cancelDropsTheInput_data();
    void cancelDropsTheInput();
    void leavingThePageDropsTheEditor();
    void closeImageKeepsTheMode();
    void keyboardAlone();
    void failedStoreKeepsTheEditor_data();
    void failedStoreKeepsTheEditor();
    void pastedControlsAreRefused_data();
    void pastedControlsAreRefused();
};

void TestItemPage::emptyCatalogueHasNothingToChangeOrDelete() {
    ItemPage page;
    TStringGrid* grid = page.form->SZItemStringGrid;
    // The two rows are the header and one blank data row. Row 1 is current even so, which means
    // that a current row alone does not prove an item is selected.
    QCOMPARE(grid->RowCount(), 2);
    QCOMPARE(grid->Row(), 1);
    QVERIFY(grid->CellEmpty(1, 1));
    QVERIFY(grid->CellEmpty(2, 1));
    VerifyBrowsing(page);

    // Both buttons stay enabled on an empty catalogue. Each answers with its own notice, and
    // neither opens the editor nor asks for a confirmation.
    page.Click(page.form->SZItemEditButton);
    page.Click(page.form->SZItemDelButton);
    QCOMPARE(page.dialogs.Texts(),
             QStringList({QStringLiteral("请在列表中选择要修改的收支项目!"),
                          QStringLiteral("请在列表中选择要删除的收支项目!")}));
    for (const auto& box : page.dialogs.shown)
        QCOMPARE(box.kind, ScriptedDialogs::Kind::Notice);
    VerifyBrowsing(page);
}

void TestItemPage::gridListsTheCatalogue() {
    ItemPage page(
        {QStringLiteral("food|支出"), QStringLiteral("salary|收入"), QStringLiteral("工资|收入")});
    TStringGrid* grid = page.form->SZItemStringGrid;
    QCOMPARE(grid->ColCount(), 3);
    QCOMPARE(grid->Cells(1, 0), QStringLiteral("收支项目"));
    QCOMPARE(grid->Cells(2, 0), QStringLiteral("收支类型"));
    QCOMPARE(grid->ColWidths(0), 10);
    QCOMPARE(grid->ColWidths(1), 80);
    QCOMPARE(grid->ColWidths(2), 80);
    QCOMPARE(grid->RowCount(), 4);
    // The comparison covers the order as well as the texts: the grid must list the items by
    // autoid, as Stored() does.
    QCOMPARE(page.GridRows(), page.Stored());
    VerifyBrowsing(page);
    QVERIFY(page.dialogs.shown.isEmpty());
}

void TestItemPage::editorOpensByMode() {
    ItemPage page({QStringLiteral("food|支出"), QStringLiteral("salary|收入")});
    // Qt reports a focus widget only while the application has an active window, so the FocusName
    // checks below depend on this.
    QVERIFY(page.Active());
    TMainForm& form = *page.form;

    page.Click(form.SZItemAddButton);
    VerifyEditing(page, TMainForm::kSZItemAddMode);
    QCOMPARE(form.SZItemEditGroupBox->title(), QStringLiteral("添加收支项目"));
    QVERIFY(form.SZItemEditItemEdit->text().isEmpty());
    // Index -1 means no type is chosen. The add editor suggests none, so OK without a choice is
    // refused, as the "add: no type" row of refusals shows.
    QCOMPARE(form.SZItemEditTypeComboBox->currentIndex(), -1);
    QVERIFY(form.SZItemEditTypeComboBox->currentText().isEmpty());
    QCOMPARE(page.FocusName(), QStringLiteral("SZItemEditItemEdit"));

    // Cancelling reloads the grid and makes the last row, salary, current. Row 1 has to be
    // selected afterwards for the change editor to open on food.
    page.Click(form.SZItemEditEscButton);
    page.SelectRow(1);
    QCOMPARE(form.SZItemStringGrid->Row(), 1);
    page.Click(form.SZItemEditButton);
    VerifyEditing(page, TMainForm::kSZItemEditMode);
    QCOMPARE(form.SZItemEditGroupBox->title(), QStringLiteral("修改收支项目"));
    QCOMPARE(form.SZItemEditItemEdit->text(), QStringLiteral("food"));
    QCOMPARE(form.SZItemEditTypeComboBox->currentText(), kExpense);
    QCOMPARE(page.FocusName(), QStringLiteral("SZItemEditItemEdit"));
    QVERIFY(page.dialogs.shown.isEmpty());
}

void TestItemPage::editorShowsTheRowsType_data() {
    QTest::addColumn<QString>("storedType");
    QTest::addColumn<int>("index");
    // Only the exact text "收入" maps to index 0. Any other text shows as expense, even "收入 " with
    // its trailing blank, so stored types are compared untrimmed.
    QTest::newRow("income") << kIncome << 0;
    QTest::newRow("expense") << kExpense << 1;
    QTest::newRow("any other text") << QStringLiteral("其他") << 1;
    QTest::newRow("income with a blank") << QStringLiteral("收入 ") << 1;
}

void TestItemPage::editorShowsTheRowsType() {
    QFETCH(QString, storedType);
    QFETCH(int, index);
    ItemPage page({QStringLiteral("gift|") + storedType});
    // No row is selected first: the only item is in the last row, which is already current when
    // the page opens.
    page.Click(page.form->SZItemEditButton);
    QCOMPARE(page.form->SZItemEditTypeComboBox->currentIndex(), index);
}

// Every refusal leaves the editor open in its mode with its input, stores
// nothing and shows exactly one notice.
void TestItemPage::refusals_data() {
    QTest::addColumn<Catalogue>("catalogue");
    QTest::addColumn<int>("editRow"); // 0: add a new item
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("typeIndex");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("focus");
    // Row 1 is food as income, row 2 rent as expense. The cases below are duplicates or not by the
    // pair of name and type, with typeIndex 0 for income and 1 for expense.
    const Catalogue food = {QStringLiteral("food|收入"), QStringLiteral("rent|支出")};
    const QString nameBox = QStringLiteral("SZItemEditItemEdit");
    const QString typeList = QStringLiteral("SZItemEditTypeComboBox");
    const QString okButton = QStringLiteral("SZItemEditOKButton");
    const QString addName = QStringLiteral("请输入收支项目名称!");
    const QString editName = QStringLiteral("请输入修改后的收支项目名称!");
    const QString taken = QStringLiteral("系统中已存在该收支项目，不能将项目修改为此名称!");

    QTest::newRow("add: empty name") << food << 0 << QString() << 0 << addName << nameBox;
    QTest::newRow("add: blanks only")
        << food << 0 << QStringLiteral("   ") << 0 << addName << nameBox;
    // With both inputs missing the name is checked first: one notice, about the name, and the
    // focus goes to the name box.
    QTest::newRow("add: name and type missing")
        << food << 0 << QString() << -1 << addName << nameBox;
    QTest::newRow("add: no type") << food << 0 << QStringLiteral("salary") << -1
                                  << QStringLiteral("请选择收支项目类型!") << typeList;
    QTest::newRow("add: duplicate")
        << food << 0 << QStringLiteral("food") << 0
        << QStringLiteral("系统中已存在该收支项目，不能重复添加!") << okButton;
    // The name is trimmed before it is compared: " rent  " with index 1 becomes the pair rent|支出,
    // which row 2 already holds.
    QTest::newRow("add: duplicate with blanks")
        << food << 0 << QStringLiteral(" rent  ") << 1
        << QStringLiteral("系统中已存在该收支项目，不能重复添加!") << okButton;
    // The duplicate check ignores letter case, so FOOD as income meets food as income.
    QTest::newRow("add: duplicate in other letter case")
        << food << 0 << QStringLiteral("FOOD") << 0
        << QStringLiteral("系统中已存在该收支项目，不能重复添加!") << okButton;
    QTest::newRow("edit: blanks only")
        << food << 1 << QStringLiteral("  ") << 0 << editName << nameBox;
    QTest::newRow("edit: type cleared")
        << food << 1 << QStringLiteral("food") << -1
        << QStringLiteral("请选择修改后的收支项目类型!") << typeList;
    // Row 2, rent|支出, would become food|收入, which is the pair of row 1.
    QTest::newRow("edit: onto another item")
        << food << 2 << QStringLiteral("food") << 0 << taken << okButton;
    // The name stays food, but switching row 1 from income to expense gives the pair that row 2
    // holds. A change of type alone therefore needs the duplicate check too.
    QTest::newRow("edit: only the type, onto an existing pair")
        << Catalogue{QStringLiteral("food|收入"), QStringLiteral("food|支出")} << 1
        << QStringLiteral("food") << 1 << taken << okButton;
    // The only pair this can meet is the row's own, food|收入, and it is refused all the same. Input
    // that equals the stored pair exactly is accepted, as the "unchanged" row of changesStored
    // shows.
    QTest::newRow("edit: letter case only")
        << food << 1 << QStringLiteral("Food") << 0 << taken << okButton;
}

void TestItemPage::refusals() {
    QFETCH(Catalogue, catalogue);
    QFETCH(int, editRow);
    QFETCH(QString, name);
    QFETCH(int, typeIndex);
    QFETCH(QString, notice);
    QFETCH(QString, focus);
    ItemPage page(catalogue);
    QVERIFY(page.Active());
    TMainForm& form = *page.form;
    if (editRow > 0) {
        page.SelectRow(editRow);
        page.Click(form.SZItemEditButton);
    } else {
        page.Click(form.SZItemAddButton);
    }
    const std::uint8_t mode = editRow > 0 ? TMainForm::kSZItemEditMode : TMainForm::kSZItemAddMode;
    page.TypeName(name);
    // The index is set directly after the editor has opened, so -1 also clears the type that the
    // change editor filled in.
    form.SZItemEditTypeComboBox->setCurrentIndex(typeIndex);
    page.Click(form.SZItemEditOKButton);

    // Comparing the whole list proves that one dialog was shown and no second one followed.
    QCOMPARE(page.dialogs.Texts(), QStringList(notice));
    QCOMPARE(page.dialogs.shown[0].kind, ScriptedDialogs::Kind::Notice);
    QCOMPARE(page.FocusName(), focus);
    // When the name is at fault the box's whole input is selected, so the next typing replaces it.
    // For blanks only, that is the blanks themselves; an empty box has nothing to select.
    if (focus == QStringLiteral("SZItemEditItemEdit") && !name.isEmpty())
        QCOMPARE(form.SZItemEditItemEdit->selectedText(), name);
    VerifyEditing(page, mode);
    // The input is compared exactly as typed. Trimming serves the check and the stored value; it
    // does not rewrite the box, so " rent  " keeps its blanks.
    QCOMPARE(form.SZItemEditItemEdit->text(), name);
    QCOMPARE(form.SZItemEditTypeComboBox->currentIndex(), typeIndex);
    QCOMPARE(page.Stored(), catalogue);
    if (editRow > 0) QCOMPARE(form.SZItemStringGrid->Row(), editRow);
}

void TestItemPage::additionsStored_data() {
    QTest::addColumn<Catalogue>("catalogue");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("typeIndex");
    QTest::addColumn<Catalogue>("stored");
    const Catalogue food = {QStringLiteral("food|收入")};
    QTest::newRow("into an empty catalogue")
        << Catalogue() << QStringLiteral("salary") << 0 << Catalogue{QStringLiteral("salary|收入")};
    // Blanks around the name are not stored: "  rent   " arrives in the table as rent.
    QTest::newRow("blanks around the name") << food << QStringLiteral("  rent   ") << 1
                                            << (food + Catalogue{QStringLiteral("rent|支出")});
    // Items are unique by name and type together, so food may exist once as income and once as
    // expense.
    QTest::newRow("same name, other type")
        << food << QStringLiteral("food") << 1 << (food + Catalogue{QStringLiteral("food|支出")});
    QTest::newRow("chinese name") << food << QStringLiteral("工资") << 0
                                  << (food + Catalogue{QStringLiteral("工资|收入")});
}

void TestItemPage::additionsStored() {
    QFETCH(Catalogue, catalogue);
    QFETCH(QString, name);
    QFETCH(int, typeIndex);
    QFETCH(Catalogue, stored);
    ItemPage page(catalogue);
    page.Click(page.form->SZItemAddButton);
    page.TypeName(name);
    page.form->SZItemEditTypeComboBox->setCurrentIndex(typeIndex);
    page.Click(page.form->SZItemEditOKButton);

    QVERIFY2(page.dialogs.shown.isEmpty(), qPrintable(page.dialogs.Texts().join(u'|')));
    QCOMPARE(page.Stored(), stored);
    // The new item comes last in the grid, so the last row that VerifyBrowsing expects to be
    // current is the item just added.
    QCOMPARE(page.GridRows(), stored);
    VerifyBrowsing(page);
}

void TestItemPage::changesStored_data() {
    QTest::addColumn<Catalogue>("catalogue");
    QTest::addColumn<int>("editRow");
    QTest::addColumn<QString>("name");  // empty: leave the box as the editor filled it
    // The marker is -2 because -1 is a real index, no type chosen, which refusals passes to clear
    // the list.
    QTest::addColumn<int>("typeIndex"); // -2: leave the type as the editor set it
    QTest::addColumn<Catalogue>("stored");
    const Catalogue three = {QStringLiteral("food|支出"), QStringLiteral("salary|收入"),
                             QStringLiteral("rent|支出")};
    // Pressing OK without a change must not count the row as a duplicate of itself. The blanks
    // case below trims to the same pair and passes for the same reason.
    QTest::newRow("unchanged") << three << 2 << QString() << -2 << three;
    QTest::newRow("blanks added around the name")
        << three << 2 << QStringLiteral("  salary ") << -2 << three;
    QTest::newRow("renamed") << three << 2 << QStringLiteral("wages") << -2
                             << Catalogue{QStringLiteral("food|支出"), QStringLiteral("wages|收入"),
                                          QStringLiteral("rent|支出")};
    // Row 1 turns from food|支出 into food|收入. That is allowed because no other row holds food as
    // income.
    QTest::newRow("type onto a free pair")
        << three << 1 << QString() << 0
        << Catalogue{QStringLiteral("food|收入"), QStringLiteral("salary|收入"),
                     QStringLiteral("rent|支出")};
    // Row 2 is income, so it becomes rent|收入, a different pair from the rent|支出 in row 3.
    QTest::newRow("renamed to a name that exists only as the other type")
        << three << 2 << QStringLiteral("rent") << -2
        << Catalogue{QStringLiteral("food|支出"), QStringLiteral("rent|收入"),
                     QStringLiteral("rent|支出")};
    // The editor shows "其他" as index 1. OK then stores what the editor shows, so the type becomes
    // 支出 although nobody touched the list.
    QTest::newRow("other stored type becomes expense")
        << Catalogue{QStringLiteral("gift|其他")} << 1 << QString() << -2
        << Catalogue{QStringLiteral("gift|支出")};
}

void TestItemPage::changesStored() {
    QFETCH(Catalogue, catalogue);
    QFETCH(int, editRow);
    QFETCH(QString, name);
    QFETCH(int, typeIndex);
    QFETCH(Catalogue, stored);
    ItemPage page(catalogue);
    page.SelectRow(editRow);
    page.Click(page.form->SZItemEditButton);
    if (!name.isEmpty()) page.TypeName(name);
    if (typeIndex != -2) page.form->SZItemEditTypeComboBox->setCurrentIndex(typeIndex);
    page.Click(page.form->SZItemEditOKButton);

    QVERIFY2(page.dialogs.shown.isEmpty(), qPrintable(page.dialogs.Texts().join(u'|')));
    // A changed item keeps its place: the expected lists differ only in the edited entry, and
    // Stored() sorts by autoid.
    QCOMPARE(page.Stored(), stored);
    QCOMPARE(page.GridRows(), stored);
    VerifyBrowsing(page);
}

void TestItemPage::deletion_data() {
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("OK deletes") << true;
    QTest::newRow("Cancel keeps") << false;
}

void TestItemPage::deletion() {
    QFETCH(bool, confirmed);
    // food stands here under both types. Deleting row 2 must take food|收入 and leave food|支出, so a
    // deletion by name alone would fail the test.
    const Catalogue three = {QStringLiteral("food|支出"), QStringLiteral("food|收入"),
                             QStringLiteral("rent|支出")};
    ItemPage page(three);
    page.SelectRow(2);
    // The answer is set before the click, because the confirmation is opened and answered while
    // the click is being handled.
    page.dialogs.AnswerNext(confirmed);
    page.Click(page.form->SZItemDelButton);

    QCOMPARE(page.dialogs.Texts(), QStringList(QStringLiteral("确定要删除所选的收支项目吗?")));
    QCOMPARE(page.dialogs.shown[0].kind, ScriptedDialogs::Kind::Confirm);
    QCOMPARE(page.dialogs.shown[0].caption, QStringLiteral("提示"));
    const Catalogue left =
        confirmed ? Catalogue{QStringLiteral("food|支出"), QStringLiteral("rent|支出")} : three;
    QCOMPARE(page.Stored(), left);
    QCOMPARE(page.GridRows(), left);
    // A refused deletion leaves the selection alone: row 2 stays current, whereas a reload would
    // have moved it to row 3, the last one.
    if (confirmed)
        VerifyBrowsing(page);
    else
        QCOMPARE(page.form->SZItemStringGrid->Row(), 2);
}

// A renamed expense item keeps its budgets; deleting one that has budgets
// says they go with it, and they do; an income item of the same name has none.
void TestItemPage::budgetsGoWithTheItem() {
    ItemPage page(
        {QStringLiteral("food|支出"), QStringLiteral("food|收入"), QStringLiteral("rent|支出")});
    // The standing budget serves the months without one of their own. After the rename, 2026-11
    // gives its own 500 and 2026-12 falls back to 800.
    purso::SetBudget(QStringLiteral("food"), purso::kStandingMonth, 800);
    purso::SetBudget(QStringLiteral("food"), QStringLiteral("2026-11"), 500);
    page.SelectRow(1);
    page.Click(page.form->SZItemEditButton);
    page.TypeName(QStringLiteral("meals"));
    page.Click(page.form->SZItemEditOKButton);
    QCOMPARE(page.Stored().first(), QStringLiteral("meals|支出"));
    QCOMPARE(purso::BudgetOf(QStringLiteral("meals"), QStringLiteral("2026-11"))->Amount, 500.0);
    QCOMPARE(purso::BudgetOf(QStringLiteral("meals"), QStringLiteral("2026-12"))->Amount, 800.0);
    // This also proves that the standing budget moved with the name. Had it stayed under food, the
    // lookup for 2026-11 would still find 800.
    QVERIFY(!purso::BudgetOf(QStringLiteral("food"), QStringLiteral("2026-11")));

    // The income item's deletion asks as it always did and leaves the budgets.
    page.SelectRow(2);
    page.dialogs.AnswerNext(true);
    page.Click(page.form->SZItemDelButton);
    // With the income item gone, row 1 is meals and row 2 is rent. The reload has made rent
    // current, so meals must be selected again.
    page.SelectRow(1);
    page.dialogs.AnswerNext(false);
    page.Click(page.form->SZItemDelButton);
    QCOMPARE(page.dialogs.Texts(),
             (QStringList{QStringLiteral("确定要删除所选的收支项目吗?"),
                          QStringLiteral("确定要删除所选的收支项目吗?\n一并删除：预算 2 条")}));
    // Both budgets, the standing one and that of 2026-11, outlive the refused deletion, although
    // its question had announced that they would go.
    QCOMPARE(purso::AllBudgets().size(), 2);
    page.SelectRow(1);
    page.dialogs.AnswerNext(true);
    page.Click(page.form->SZItemDelButton);
    QCOMPARE(page.Stored(), Catalogue{QStringLiteral("rent|支出")});
    QVERIFY(purso::AllBudgets().isEmpty());
}

void TestItemPage::cancelDropsTheInput_data() {
    QTest::addColumn<bool>("editing");
    QTest::newRow("add") << false;
    QTest::newRow("edit") << true;
}

void TestItemPage::cancelDropsTheInput() {
    QFETCH(bool, editing);
    const Catalogue two = {QStringLiteral("food|支出"), QStringLiteral("rent|支出")};
    ItemPage page(two);
    page.SelectRow(1);
    page.Click(editing ? page.form->SZItemEditButton : page.form->SZItemAddButton);
    page.TypeName(QStringLiteral("salary"));
    page.form->SZItemEditTypeComboBox->setCurrentIndex(0);
    page.Click(page.form->SZItemEditEscButton);

    QVERIFY(page.dialogs.shown.isEmpty());
    QCOMPARE(page.Stored(), two);
    VerifyBrowsing(page);
    // Opening the add editor again shows that the cancelled name and type were discarded, not
    // merely hidden.
    page.Click(page.form->SZItemAddButton);
    QVERIFY(page.form->SZItemEditItemEdit->text().isEmpty());
    QCOMPARE(page.form->SZItemEditTypeComboBox->currentIndex(), -1);
}

void TestItemPage::leavingThePageDropsTheEditor() {
    ItemPage page({QStringLiteral("food|支出")});
    page.Click(page.form->SZItemEditButton);
    page.TypeName(QStringLiteral("rent"));
    // Going to another page and back ends the change without a question, and the item page returns
    // in browse mode.
    page.Click(page.form->SpeedButton5);
    page.Click(page.form->SpeedButton4);
    VerifyBrowsing(page);
    QCOMPARE(page.form->PageControl1->currentWidget(), page.form->TabSheet4);

    // The editor's OK does nothing outside add and edit mode.
    page.Click(page.form->SZItemEditOKButton);
    // The name typed before leaving, rent, would have been a valid change. An unchanged store and
    // no dialog show that OK did not act on it.
    QVERIFY(page.dialogs.shown.isEmpty());
    QCOMPARE(page.Stored(), Catalogue{QStringLiteral("food|支出")});
}

// The keyboard alone adds an item: Tab through the editor, Down picks the
// type, Enter on the focused "确定" presses it.
void TestItemPage::keyboardAlone() {
    ItemPage page;
    QVERIFY(page.Active());
    page.Click(page.form->SZItemAddButton);
    // The focus is noted before each Tab, so the list records the order of the stops. Keys go to
    // whichever widget has the focus, so a wrong tab order also sends the input astray.
    QStringList order{page.FocusName()};
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("salary"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    order << page.FocusName();
    // The add editor starts with no type, so the first Down moves from index -1 to 0, which is
    // income.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    order << page.FocusName();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    order << page.FocusName();
    QCOMPARE(
        order,
        QStringList({QStringLiteral("SZItemEditItemEdit"), QStringLiteral("SZItemEditTypeComboBox"),
                     QStringLiteral("SZItemEditOKButton"), QStringLiteral("SZItemEditEscButton")}));
    // The last Tab went on to the cancel button only to record it. Backtab returns to OK before
    // Return is pressed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The button is pressed by a key here and not through Click, so the queued handlers are run
    // before the results are read.
    RunQueuedHandlers();

    QVERIFY2(page.dialogs.shown.isEmpty(), qPrintable(page.dialogs.Texts().join(u'|')));
    QCOMPARE(page.Stored(), Catalogue{QStringLiteral("salary|收入")});
    VerifyBrowsing(page);
}

// A database error ends the handler at the failing step: the error box shows
// it and the page stays in its mode with the editor's input.
void TestItemPage::failedStoreKeepsTheEditor_data() {
    QTest::addColumn<bool>("editing");
    QTest::newRow("add") << false;
    QTest::newRow("edit") << true;
}

void TestItemPage::failedStoreKeepsTheEditor() {
    QFETCH(bool, editing);
    ItemPage page({QStringLiteral("food|支出")});
    page.Click(editing ? page.form->SZItemEditButton : page.form->SZItemAddButton);
    page.TypeName(QStringLiteral("rent"));
    page.form->SZItemEditTypeComboBox->setCurrentIndex(1);
    // The table is dropped only after the editor has opened with valid input, so the database
    // access behind OK is the step that fails. Stored() cannot be used after this, as it reads the
    // same table.
    page.ledger.Exec(QStringLiteral("drop table Base_SZItem"));
    page.Click(page.form->SZItemEditOKButton);

    QCOMPARE(page.dialogs.shown.size(), 1);
    QCOMPARE(page.dialogs.shown[0].kind, ScriptedDialogs::Kind::Error);
    VerifyEditing(page, editing ? TMainForm::kSZItemEditMode : TMainForm::kSZItemAddMode);
    QCOMPARE(page.form->SZItemEditItemEdit->text(), QStringLiteral("rent"));
    QCOMPARE(page.form->SZItemEditTypeComboBox->currentIndex(), 1);
}

// A name pasted with a NUL or an escape inside would stand as another item
// beside the one it looks like: the store refuses it, the editor keeps it.
void TestItemPage::pastedControlsAreRefused_data() {
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("name");
    // The length 5 counts two characters, the NUL and two more. Without it fromUtf16 would stop at
    // the NUL and the name would lose the part under test.
    QTest::newRow("add, NUL") << false << QString::fromUtf16(u"商户\0消费", 5);
    QTest::newRow("edit, escape") << true << QStringLiteral("商户\x1b[2J消费");
}

void TestItemPage::pastedControlsAreRefused() {
    QFETCH(bool, editing);
    QFETCH(QString, name);
    ItemPage page({QStringLiteral("商户消费|支出")});
    page.Click(editing ? page.form->SZItemEditButton : page.form->SZItemAddButton);
    page.form->SZItemEditTypeComboBox->setCurrentIndex(1);
    // The name goes through the clipboard because this test is about pasting. Selecting all first
    // lets the paste replace the name that the change editor filled in.
    QGuiApplication::clipboard()->setText(name);
    QLineEdit* edit = page.form->SZItemEditItemEdit;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    // Makes sure the box kept the control character. If it had been dropped on pasting, the
    // refusal below would not be tested at all.
    QCOMPARE(edit->text(), name);
    page.Click(page.form->SZItemEditOKButton);

    QCOMPARE(page.dialogs.Texts(), QStringList{QStringLiteral("收支项目名称不能含有控制字符!")});
    // The kind is Error, as for a failed database step, and not the Notice that the page's own
    // input checks show.
    QCOMPARE(page.dialogs.shown[0].kind, ScriptedDialogs::Kind::Error);
    VerifyEditing(page, editing ? TMainForm::kSZItemEditMode : TMainForm::kSZItemAddMode);
    QCOMPARE(page.Stored(), Catalogue{QStringLiteral("商户消费|支出")});
}

void TestItemPage::closeImageKeepsTheMode() {
    ItemPage page({QStringLiteral("food|支出")});
    page.Click(page.form->SZItemEditButton);
    QTest::mouseClick(page.form->Image2, Qt::LeftButton);
    QVERIFY(!page.form->PageControl1->isVisible());
    QVERIFY(!page.form->Image2->isVisible());
    // Closing by the image only hides the page: the mode is still the change mode. It is the
    // navigation button below that puts the page back into browse mode.
    QCOMPARE(int(page.form->SZItemEditMode), int(TMainForm::kSZItemEditMode));

    page.Click(page.form->SpeedButton4);
    VerifyBrowsing(page);
}

// Supplies main() with an application object and runs the slots. The moc output is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestItemPage)
#include "test_item_page.moc"
