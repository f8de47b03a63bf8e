// "分类规则…" on the data page, driven as a person would: the rules listed in
// the order they apply, a family rule added, edited, moved and deleted, a
// shipped rule switched off and on, and "试一试" telling which rule fires,
// with what each change does to a real import's plan.
#include "exchange/bill_import.h"
#include "exchange/bill_reader.h"
#include "exchange/rule_matcher.h"
#include "store/classify_rules.h"
#include "store/ledger.h"
#include "tests/fixtures/bill_files.h"
#include "tests/fixtures/store_entries.h"
#include "tests/fixtures/window_driver.h"
#include "ui/import_dialog.h"
#include "ui/rules_dialog.h"
#include "ui/rules_table_model.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <functional>

using purso::ClassifyRule;

namespace {

// Types text as a person with an input method does: the text committed at once.
void TypeInto(QLineEdit* edit, const QString& text) {
    // Clearing first makes the commit replace the old text instead of adding to it. An empty text
    // simply leaves the field cleared.
    edit->clear();
    QInputMethodEvent commit;
    commit.setCommitString(text);
    // sendEvent delivers at once and straight to the field, so the field needs no focus and what
    // reacts to the text has run on return.
    QCoreApplication::sendEvent(edit, &commit);
}

// The dialog's parts by the names a test reaches them by.
struct RulesDialogParts {
    // Looks the widgets up once, when the dialog shows. The pointers are good while the dialog
    // lives, that is, inside the function given to WithRulesDialog.
    explicit RulesDialogParts(TRulesDialog& shown)
        : dialog(shown), table(Find<QTableView>("RulesTable")),
          pattern(Find<QLineEdit>("RulePatternEdit")), field(Find<QComboBox>("RuleFieldCombo")),
          match(Find<QComboBox>("RuleMatchCombo")), type(Find<QComboBox>("RuleTypeCombo")),
          item(Find<QComboBox>("RuleItemCombo")), tryText(Find<QLineEdit>("TryTextEdit")),
          tryField(Find<QComboBox>("TryFieldCombo")), tryType(Find<QComboBox>("TryTypeCombo")),
          tryResult(Find<QLabel>("TryResultLabel")) {}

    template <class W> W* Find(const char* name) const {
        // Searches by object name through the whole tree below the dialog and gives null when the
        // name or the widget type does not match.
        return dialog.findChild<W*>(QString::fromLatin1(name));
    }
    QPushButton* Button(const char* name) const { return Find<QPushButton>(name); }

    // Clicks the button and runs what the click queued (a handler that may show a box).
    void Press(const char* name) const {
        QPushButton* button = Button(name);
        // Clicking a disabled button does nothing, which would surface later as a puzzling
        // mismatch; here the failure names the button.
        QVERIFY2(button && button->isEnabled(), name);
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    void Choose(QComboBox* combo, const QString& text) const {
        // The whole text has to match, and -1 means that it is not offered. Tests use the same
        // lookup to prove an item absent.
        const int at = combo->findText(text);
        QVERIFY2(at >= 0, qPrintable(text));
        combo->setCurrentIndex(at);
    }

    // Fills the editor as a person types into it.
    void Edit(const QString& fieldText, const QString& matchText, const QString& text,
              const QString& typeText, const QString& itemText) const {
        Choose(field, fieldText);
        Choose(match, matchText);
        TypeInto(pattern, text);
        // The type goes before the item, because the items on offer are those of the chosen type.
        Choose(type, typeText);
        Choose(item, itemText);
    }

    // Clicks the table's row whose text column says text (the first such row).
    void ClickRule(const QString& text) const {
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            const QModelIndex cell = table->model()->index(row, RulesTableModel::kPattern);
            if (cell.data().toString() != text) continue;
            // The shipped list can be longer than the view. The row has to be scrolled into sight
            // before visualRect gives a place that can be clicked, in coordinates of the viewport
            // and not of the table.
            table->scrollTo(cell);
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                              table->visualRect(cell).center());
            return;
        }
        QFAIL(qPrintable(QStringLiteral("no rule “%1”").arg(text)));
    }

    QString Tried(const QString& text) const {
        // The result is read straight after typing, so the label has to follow the text without a
        // button. The field and type chosen beside it stay as the test left them.
        TypeInto(tryText, text);
        return tryResult->text();
    }

    QString Cell(int row, int column) const {
        return table->model()->index(row, column).data().toString();
    }

    // Declared first on purpose: members are initialised in the order of declaration, and Find,
    // which fills the pointers below, reads dialog.
    TRulesDialog& dialog;
    QTableView* table;
    QLineEdit* pattern;
    QComboBox* field;
    QComboBox* match;
    QComboBox* type;
    QComboBox* item;
    QLineEdit* tryText;
    QComboBox* tryField;
    QComboBox* tryType;
    QLabel* tryResult;
};

// The main window with the data page open, ready for the rules button. Message boxes are recorded
// in dialogs, where tests read their texts and set the answers.
class DataPage : public WindowDriver {
public:
    DataPage() {
        OpenWindow();
        Click(form->SpeedButton6);
    }

    // "分类规则…", the dialog it opens handed to use once it shows, then closed with Esc.
    void WithRulesDialog(const std::function<void(RulesDialogParts&)>& use) {
        // The click on RulesButton does not return while the modal dialog is open, so the test's
        // work has to run from a timer inside the dialog's own event loop. The timer is therefore
        // started before the click.
        bool seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Another modal widget gives null here, and the polling goes on until the rules dialog
            // is the active one.
            auto* dialog = qobject_cast<TRulesDialog*>(QApplication::activeModalWidget());
            if (!dialog || seen) return;
            // Stopped before use is called, because use lets events run and the timer could
            // otherwise enter this function a second time.
            poll.stop();
            seen = true;
            RulesDialogParts parts(*dialog);
            use(parts);
            // Reached even when a check inside use fails, since the failed check returns from that
            // lambda alone. Without the Esc the click below would stay blocked.
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        poll.start(10);
        Click(form->RulesButton);
        // Catches a button that opened nothing: use was then not run, and its checks would have
        // been skipped in silence.
        QVERIFY(seen);
        QVERIFY(!QApplication::activeModalWidget());
    }
};

BillFixtureRow Row(const QString& counterparty, const QString& goods, int order) {
    // The order becomes the day, 10 + order, so order 1 gives 2026-11-11, and it also ends the
    // transaction number. The category on the next line is the same for each row and can match a
    // shipped rule of its own.
    return {QStringLiteral("2026-11-%1 12:00:00").arg(10 + order),
            QStringLiteral("餐饮美食"),
            counterparty,
            goods,
            QStringLiteral("支出"),
            QStringLiteral("20.00"),
            QStringLiteral("交易成功"),
            QStringLiteral("77%1").arg(order)};
}

// The item and reason the plan gives an Alipay row of that counterparty and goods.
QStringList Planned(const QString& counterparty, const QString& goods) {
    // Goes the whole way of an import, from CSV bytes through the reader to the plan, so it proves
    // what the saved rules do and not what the dialog says.
    const ImportPlan plan = PlanImport(
        ReadBillBytes(AlipayCsv({Row(counterparty, goods, 1)}), QStringLiteral("alipay.csv")));
    // value(0) yields an empty item when the plan has none, so that case ends in a failed
    // comparison and not in a bad access.
    return {plan.Items.value(0).Item, BasisText(plan.Items.value(0))};
}

const QString kCounterparty = QStringLiteral("交易对方");
const QString kContains = QStringLiteral("包含");

} // namespace

// Each test opens its own DataPage, and the counts and row numbers expect no family rules besides
// those the test adds itself.
class TestRulesDialog : public QObject {
    Q_OBJECT

private slots:
    void listsTheRulesInTheOrderTheyApply();
    void addedEditedAndMovedRulesChangeWhatFires();
    void deletedRuleNoLongerFires();
    void refusedRuleIsToldInChinese_data();
    void refusedRuleIsToldInChinese();
    void shippedRuleIsSwitchedOffAndOnButNotEdited();
    void ruleOfAnItemTheCatalogueLacksIsMarked();
    void tryFieldReadsTheChosenFieldAndType();
    void everyControlIsNamedAndReachedWithTab();
};

void TestRulesDialog::listsTheRulesInTheOrderTheyApply() {
    DataPage page;
    QVERIFY(page.form->RulesButton->isVisible());
    QCOMPARE(page.form->RulesButton->text(), QStringLiteral("分类规则…"));
    // Field and match are left at their defaults, which the table later shows as the counterparty
    // and "contains".
    ClassifyRule own{
        .Pattern = QStringLiteral("房东"), .Type = kExpense, .Item = QStringLiteral("居住")};
    // Added before the dialog opens, so the dialog has to read it from the store.
    purso::AddFamilyRules({own});
    page.WithRulesDialog([](RulesDialogParts& d) {
        QCOMPARE(d.dialog.windowTitle(), QStringLiteral("分类规则"));
        QVERIFY(d.dialog.isSizeGripEnabled());
        QCOMPARE(d.table->model()->rowCount(), ShippedRules().size() + 1);
        QStringList titles;
        for (int column = 0; column < d.table->model()->columnCount(); ++column)
            titles << d.table->model()->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{QStringLiteral("来源"), QStringLiteral("字段"),
                                      QStringLiteral("方式"), QStringLiteral("文字"),
                                      QStringLiteral("类型"), QStringLiteral("收支项目"),
                                      QStringLiteral("启用")}));
        // The family's rule first, then the shipped list in its own order.
        QCOMPARE(d.Cell(0, RulesTableModel::kOrigin), QStringLiteral("家庭"));
        QCOMPARE(d.Cell(0, RulesTableModel::kField), kCounterparty);
        QCOMPARE(d.Cell(0, RulesTableModel::kMatch), kContains);
        QCOMPARE(d.Cell(0, RulesTableModel::kPattern), QStringLiteral("房东"));
        QCOMPARE(d.Cell(0, RulesTableModel::kItem), QStringLiteral("居住"));
        QCOMPARE(d.Cell(0, RulesTableModel::kEnabled), QStringLiteral("启用"));
        QCOMPARE(d.Cell(1, RulesTableModel::kOrigin), QStringLiteral("内置"));
        QCOMPARE(d.Cell(1, RulesTableModel::kPattern), ShippedRules().first().Pattern);
        // With N shipped rules and one family rule in row 0, the shipped ones fill rows 1 to N, so
        // N itself is the last row.
        QCOMPARE(d.Cell(int(ShippedRules().size()), RulesTableModel::kPattern),
                 ShippedRules().last().Pattern);
    });
}

// Each change shows in "试一试" at once and in the next import's plan.
void TestRulesDialog::addedEditedAndMovedRulesChangeWhatFires() {
    DataPage page;
    const QString meituan = QStringLiteral("美团外卖");
    // The starting point: a shipped rule already classifies this counterparty, which gives the
    // family rules below something to override.
    QCOMPARE(Planned(meituan, QStringLiteral("午餐")),
             (QStringList{QStringLiteral("餐饮"), QStringLiteral("规则 \"美团外卖\"")}));
    page.WithRulesDialog([&](RulesDialogParts& d) {
        // Shorter and less specific than the shipped rule that also matches, yet it wins, because
        // family rules are tried first and order decides, not length.
        d.Edit(kCounterparty, kContains, QStringLiteral("美团"), kExpense, QStringLiteral("交通"));
        d.Press("AddRuleButton");
        QCOMPARE(d.Cell(0, RulesTableModel::kPattern), QStringLiteral("美团"));
        QCOMPARE(d.Tried(meituan),
                 QStringLiteral("第 1 条规则（家庭）：交易对方包含“美团”→ 支出 交通"));
        // A second rule, after the first: the first still fires.
        d.Edit(QStringLiteral("商品说明"), QStringLiteral("开头是"), QStringLiteral("午餐"),
               kExpense, QStringLiteral("娱乐"));
        d.Press("AddRuleButton");
        QCOMPARE(d.Cell(1, RulesTableModel::kPattern), QStringLiteral("午餐"));
        QVERIFY(!d.Button("MoveDownButton")->isEnabled()); // the shipped list comes next
        // Adding leaves the new rule selected, so the button moves that one.
        d.Press("MoveUpButton");
        QCOMPARE(d.Cell(0, RulesTableModel::kPattern), QStringLiteral("午餐"));
        // The text is tried against counterparty and goods alike until a field is chosen: this one
        // fires a goods rule, the next a counterparty rule.
        QCOMPARE(d.Tried(QStringLiteral("午餐便当")),
                 QStringLiteral("第 1 条规则（家庭）：商品说明开头是“午餐”→ 支出 娱乐"));
        QCOMPARE(d.Tried(meituan),
                 QStringLiteral("第 2 条规则（家庭）：交易对方包含“美团”→ 支出 交通"));
    });
    // The row matches both family rules, and the one moved to the top decides. With other goods,
    // in the next check, the second rule gets its turn.
    QCOMPARE(Planned(meituan, QStringLiteral("午餐")),
             (QStringList{QStringLiteral("娱乐"), QStringLiteral("规则 \"午餐\"")}));
    QCOMPARE(Planned(meituan, QStringLiteral("晚餐")),
             (QStringList{QStringLiteral("交通"), QStringLiteral("规则 \"美团\"")}));
    page.WithRulesDialog([&](RulesDialogParts& d) {
        // A click on the row loads the rule into the editor, and saving then changes that rule in
        // its place, row 1, instead of adding another.
        d.ClickRule(QStringLiteral("美团"));
        QCOMPARE(d.pattern->text(), QStringLiteral("美团"));
        QCOMPARE(d.item->currentText(), QStringLiteral("交通"));
        d.Choose(d.item, QStringLiteral("餐饮"));
        d.Press("SaveRuleButton");
        QCOMPARE(d.Cell(1, RulesTableModel::kItem), QStringLiteral("餐饮"));
        d.Press("MoveUpButton");
        QVERIFY(!d.Button("MoveUpButton")->isEnabled());
        QCOMPARE(d.Tried(meituan),
                 QStringLiteral("第 1 条规则（家庭）：交易对方包含“美团”→ 支出 餐饮"));
    });
    // The item is the same as at the start of the test, but the reason names the family's rule, so
    // the two states can still be told apart.
    QCOMPARE(Planned(meituan, QStringLiteral("午餐")),
             (QStringList{QStringLiteral("餐饮"), QStringLiteral("规则 \"美团\"")}));
    // Two, not three: the edit replaced the rule. The next line checks that none of these steps
    // raised a message box.
    QCOMPARE(purso::FamilyRules().size(), 2);
    QVERIFY(page.dialogs.shown.isEmpty());
}

void TestRulesDialog::deletedRuleNoLongerFires() {
    DataPage page;
    purso::AddFamilyRules(
        {{.Pattern = QStringLiteral("王阿姨"), .Type = kExpense, .Item = QStringLiteral("居住")}});
    // The row matches twice, the family rule by counterparty and a shipped rule by goods. That
    // lets the end of the test show the second taking over once the first is gone.
    QCOMPARE(Planned(QStringLiteral("王阿姨"), QStringLiteral("房租")).last(),
             QStringLiteral("规则 \"王阿姨\""));
    page.WithRulesDialog([&](RulesDialogParts& d) {
        d.ClickRule(QStringLiteral("王阿姨"));
        // Holds for one box; the second press below is answered with yes.
        page.dialogs.AnswerNext(false); // "取消" keeps it
        d.Press("DeleteRuleButton");
        QCOMPARE(d.Cell(0, RulesTableModel::kPattern), QStringLiteral("王阿姨"));
        d.Press("DeleteRuleButton");
        QCOMPARE(page.dialogs.shown.size(), 2);
        QCOMPARE(page.dialogs.shown.last().text,
                 QStringLiteral("确定要删除规则“交易对方包含“王阿姨”→ 支出 居住”吗?"));
        // With the single family rule gone, the shipped list starts at row 0.
        QCOMPARE(d.Cell(0, RulesTableModel::kOrigin), QStringLiteral("内置"));
        QVERIFY(d.Tried(QStringLiteral("王阿姨")).startsWith(QStringLiteral("没有规则匹配")));
    });
    QVERIFY(purso::FamilyRules().isEmpty());
    QCOMPARE(Planned(QStringLiteral("王阿姨"), QStringLiteral("房租")).last(),
             QStringLiteral("规则 \"房租\"")); // a shipped rule on the goods
}

void TestRulesDialog::refusedRuleIsToldInChinese_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withItem");
    QTest::addColumn<QString>("told");
    QTest::newRow("no text") << QString() << true << QStringLiteral("规则的文字不能为空!");
    // Spaces count as no text and get the same message as an empty field.
    QTest::newRow("only spaces") << QStringLiteral("   ") << true
                                 << QStringLiteral("规则的文字不能为空!");
    QTest::newRow("no item") << QStringLiteral("房东") << false
                             << QStringLiteral("规则的收支项目不能为空!");
}

void TestRulesDialog::refusedRuleIsToldInChinese() {
    QFETCH(QString, text);
    QFETCH(bool, withItem);
    QFETCH(QString, told);
    DataPage page;
    // The way to a rule without an item: with no income item left in the catalogue the combo has
    // nothing to offer. Income is the type chosen in the dialog below.
    if (!withItem)
        for (const QString& item : SZItemNames(kIncome))
            DeleteSZItem(item, kIncome);
    page.WithRulesDialog([&](RulesDialogParts& d) {
        d.Choose(d.type, kIncome);
        TypeInto(d.pattern, text);
        // Confirms the setup before the button is pressed; a leftover item would make the "no
        // item" row test something else.
        QCOMPARE(d.item->count() > 0, withItem);
        d.Press("AddRuleButton");
        // Exactly one box, and the table still holds the shipped rules alone.
        QCOMPARE(page.dialogs.Texts(), QStringList{told});
        QCOMPARE(d.table->model()->rowCount(), ShippedRules().size());
    });
    QVERIFY(purso::FamilyRules().isEmpty());
}

void TestRulesDialog::shippedRuleIsSwitchedOffAndOnButNotEdited() {
    DataPage page;
    const QString kfc = QStringLiteral("肯德基(人民广场店)");
    QCOMPARE(Planned(kfc, QStringLiteral("套餐")).last(), QStringLiteral("规则 \"肯德基\""));
    page.WithRulesDialog([&](RulesDialogParts& d) {
        d.ClickRule(QStringLiteral("肯德基"));
        for (const char* name : {"SaveRuleButton", "DeleteRuleButton", "MoveUpButton"})
            QVERIFY2(!d.Button(name)->isEnabled(), name);
        // The button names what it would do, while the column in the table names the present
        // state. An enabled rule therefore shows 停用 on the button and 启用 in the table.
        QCOMPARE(d.Button("SwitchRuleButton")->text(), QStringLiteral("停用"));
        const QString fired = d.Tried(kfc);
        QVERIFY2(fired.contains(QStringLiteral("“肯德基”")), qPrintable(fired));
        d.Press("SwitchRuleButton");
        QCOMPARE(d.Button("SwitchRuleButton")->text(), QStringLiteral("启用"));
        // The place of this rule in the shipped list is not fixed here, so the row is taken from
        // the selection, which has to survive the switch.
        const int row = d.table->currentIndex().row();
        QCOMPARE(d.Cell(row, RulesTableModel::kEnabled), QStringLiteral("停用"));
        QCOMPARE(d.table->model()->index(row, RulesTableModel::kEnabled).data(Qt::CheckStateRole),
                 QVariant(Qt::Unchecked));
        QCOMPARE(d.Tried(kfc), QStringLiteral("没有规则匹配“肯德基(人民广场店)”：导入时按来源分类，"
                                              "没有则记为其他收入或其他支出。"));
    });
    // With the rule off, the import still finds a shipped rule that matches the category Row
    // writes. The dialog was given just the counterparty's name and so reported no match.
    QCOMPARE(Planned(kfc, QStringLiteral("套餐")).last(), QStringLiteral("规则 \"餐饮美食\""));
    page.WithRulesDialog([&](RulesDialogParts& d) {
        // Switched back on with its box in the table.
        d.ClickRule(QStringLiteral("肯德基"));
        const QModelIndex box =
            d.table->model()->index(d.table->currentIndex().row(), RulesTableModel::kEnabled);
        // Setting the check state through the model is the same call a click on the box leads to.
        // The button's caption has to follow it.
        QVERIFY(d.table->model()->setData(box, Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(d.Button("SwitchRuleButton")->text(), QStringLiteral("停用"));
        QVERIFY(d.Tried(kfc).contains(QStringLiteral("“肯德基”")));
    });
    QCOMPARE(Planned(kfc, QStringLiteral("套餐")).last(), QStringLiteral("规则 \"肯德基\""));
    // Switching back on leaves no entry behind, so the store is as if the rule had not been
    // touched.
    QVERIFY(purso::SwitchedOffShippedRules().isEmpty());
}

void TestRulesDialog::ruleOfAnItemTheCatalogueLacksIsMarked() {
    DataPage page;
    // The store accepts a rule whose item is not in the catalogue; it is shown with a mark, as the
    // item is created by the import.
    purso::AddFamilyRules({{.Pattern = QStringLiteral("宠物医院"),
                            .Type = kExpense,
                            .Item = QStringLiteral("宠物")}});
    page.WithRulesDialog([&](RulesDialogParts& d) {
        QCOMPARE(d.Cell(0, RulesTableModel::kItem), NewItemChoiceText(QStringLiteral("宠物")));
        QCOMPARE(d.table->model()->index(0, RulesTableModel::kItem).data(Qt::ToolTipRole),
                 QVariant(QStringLiteral("收支项目中没有“宠物”，导入时将新建")));
        QCOMPARE(d.Tried(QStringLiteral("阿福宠物医院")),
                 QStringLiteral("第 1 条规则（家庭）：交易对方包含“宠物医院”→ 支出 宠物\n"
                                "收支项目中没有“宠物”，导入时将新建。"));
        // The editor offers the catalogue's items, and keeps the rule's own marked.
        d.ClickRule(QStringLiteral("宠物医院"));
        QCOMPARE(d.item->currentText(), NewItemChoiceText(QStringLiteral("宠物")));
        QVERIFY(d.item->findText(QStringLiteral("餐饮")) >= 0);
        // The lookup wants the whole text, so the marked entry does not count as the plain name.
        // The unmarked name must not be on offer, as the catalogue lacks it.
        QCOMPARE(d.item->findText(QStringLiteral("宠物")), -1);
    });
}

void TestRulesDialog::tryFieldReadsTheChosenFieldAndType() {
    DataPage page;
    page.WithRulesDialog([&](RulesDialogParts& d) {
        QCOMPARE(d.Tried(QString()), QStringLiteral("输入一段文字，看它由哪条规则分类。"));
        const QString fired = d.Tried(QStringLiteral("滴滴出行"));
        QVERIFY2(fired.contains(QStringLiteral("→ 支出 交通")), qPrintable(fired));
        // Only the goods: no counterparty rule fires.
        d.Choose(d.tryField, QStringLiteral("商品说明"));
        // The text is not typed again: choosing a field or type has to work out the result anew by
        // itself.
        QVERIFY(d.tryResult->text().startsWith(QStringLiteral("没有规则匹配“滴滴出行”")));
        // Back to the field that fires, so that in the next step the type alone can be what stops
        // the rule.
        d.Choose(d.tryField, QStringLiteral("交易对方"));
        QVERIFY(d.tryResult->text().contains(QStringLiteral("→ 支出 交通")));
        // Only income rules: the expense rule does not fire, the row would go to 其他收入.
        d.Choose(d.tryType, QStringLiteral("收入"));
        // With the type fixed to income the message names one fallback; with no type chosen it
        // names both.
        QCOMPARE(d.tryResult->text(),
                 QStringLiteral("没有规则匹配“滴滴出行”：导入时按来源分类，没有则记为其他收入。"));
    });
}

void TestRulesDialog::everyControlIsNamedAndReachedWithTab() {
    DataPage page;
    page.WithRulesDialog([&](RulesDialogParts& d) {
        // Tab moves the focus in an active window, so the test waits for that first.
        QVERIFY(QTest::qWaitForWindowActive(&d.dialog));
        QSet<QWidget*> reached;
        d.table->setFocus();
        // More presses than the dialog has stops, so the focus goes round. A table that used Tab
        // to walk its own cells would hold the focus and leave the other controls unreached.
        for (int press = 0; press < 40; ++press) {
            // Noted before the key is pressed, so the table, where the round starts, is included.
            reached.insert(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        for (QWidget* control : d.dialog.findChildren<QWidget*>()) {
            // Leaves out what a person cannot reach with Tab anyway: hidden widgets, those without
            // focus or taking it by click alone, and the table's own inner parts.
            if (!control->isVisible() || control->focusPolicy() == Qt::NoFocus ||
                !(control->focusPolicy() & Qt::TabFocus) || control->parent() == d.table)
                continue;
            const auto* button = qobject_cast<QPushButton*>(control);
            // A push button is announced by its caption; other controls need an accessible name to
            // be told apart by a screen reader.
            const QString name = button ? button->text() : control->accessibleName();
            QVERIFY2(!name.isEmpty(), qPrintable(control->objectName()));
            // A disabled control takes no focus, so it has to be named but not reached.
            if (control->isEnabled())
                QVERIFY2(reached.contains(control), qPrintable(control->objectName()));
        }
    });
}

QTEST_MAIN(TestRulesDialog)
#include "test_rules_dialog.moc"
