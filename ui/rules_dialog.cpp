/*
 * Lets the user edit the classification rules and try a text against them. The model holds the
 * rules in table order, family rules before shipped ones; family rules can be changed, moved and
 * deleted, shipped ones switched on and off. A change to a family rule goes to the store and then
 * through Reload, which refreshes the model, the matcher, the chosen row, the form and the trial
 * result in that order. Switching a shipped rule goes through the model's dataChanged signal
 * instead. The matcher knows just the enabled rules, so rowOfRank_ leads from its ranks back to
 * table rows.
 */
#include "ui/rules_dialog.h"

#include "common/core/errors.h"
#include "exchange/bill_import.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/queued_handlers.h"
#include "store/entry_rules.h"
#include "store/ledger.h"
#include "ui/import_dialog.h"
#include "ui/rules_table_model.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

using purso::ClassifyRule;
using purso::RuleField;
using purso::RuleMatch;

namespace {

// These must match the number of values in RuleField and RuleMatch, which are taken to run from 0
// without gaps: the loops that fill the boxes cast each number below them to the enum.
constexpr int kFields = 4;
constexpr int kMatches = 3;

QComboBox* NewCombo(const QString& name, const QString& accessible, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setAccessibleName(accessible);
    return combo;
}

QLineEdit* NewEdit(const QString& name, const QString& accessible, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(accessible);
    return edit;
}

// A row of the form: the caption, which the field is reached by (Alt and its letter).
void AddCaptioned(QFormLayout* form, QWidget* box, const QString& caption, QWidget* field) {
    auto* label = new QLabel(caption, box);
    label->setBuddy(field);
    form->addRow(label, field);
}

// Each entry carries its enum value as data. The trial's box has an extra entry in front, which
// puts index and value one apart there, so the value is to be read from the data.
void AddFieldNames(QComboBox* combo) {
    for (int field = 0; field < kFields; ++field)
        combo->addItem(purso::RuleFieldText(RuleField(field)), field);
}

// "交易对方包含“美团”→ 支出 餐饮", as purso-cli says a rule.
QString RuleText(const ClassifyRule& rule) {
    // The five texts go into a single arg call, which fills all places in one pass. With chained
    // calls, a pattern that itself contains "%4" would have that part replaced by the type.
    return QStringLiteral("%1%2“%3”→ %4 %5")
        .arg(purso::RuleFieldText(rule.Field), purso::RuleMatchText(rule.Match), rule.Pattern,
             rule.Type, rule.Item);
}

// Finds a rule again after a reload, when its row may have changed. Family rules are told apart by
// Id and shipped ones by Order; a family rule never equals a shipped one.
bool SameRule(const ClassifyRule& a, const ClassifyRule& b) {
    return a.Shipped == b.Shipped && (a.Shipped ? a.Order == b.Order : a.Id == b.Id);
}

} // namespace

TRulesDialog::TRulesDialog(QWidget* parent)
    : QDialog(parent), model_(new RulesTableModel(this)), handlers_(new QueuedHandlers(this)) {
    setWindowTitle(QStringLiteral("分类规则"));
    setSizeGripEnabled(true);
    resize(860, 620);

    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("RulesTable"));
    table_->setAccessibleName(QStringLiteral("分类规则，按生效的先后"));
    // The model has to be set before the selection model is connected below, because setModel
    // gives the view a new selection model and the connection would stay with the old one. The
    // column widths likewise need the model's columns to exist.
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setTabKeyNavigation(false); // Tab walks on to the buttons; the arrows move in the table
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->setColumnWidth(RulesTableModel::kPattern, 200);
    table_->setColumnWidth(RulesTableModel::kItem, 160);
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { RunGuarded([this] { ShowChosenRule(); }); });
    // A shipped rule switched in its "启用" box: the rules in force change.
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] {
        RunGuarded([this] {
            RebuildMatcher();
            ShowChosenRule();
            TryText();
        });
    });

    auto* closeButton = new QPushButton(QStringLiteral("关闭"), this);
    closeButton->setObjectName(QStringLiteral("CloseButton"));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(table_, 1);
    top->addWidget(MakeRowButtons());
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(MakeEditor(), 1);
    bottom->addWidget(MakeTryArea(), 1);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 3);
    layout->addLayout(bottom);
    layout->addLayout(closeRow);

    // Comes last, since it touches the buttons, the form and the trial area made above and builds
    // the first matcher. The condition accepts any rule, so the first row is chosen, if there is
    // one.
    Reload([](const ClassifyRule&) { return true; });
}

// Defined where RuleMatcher is a complete type, which the unique_ptr in matcher_ needs in order to
// delete it.
TRulesDialog::~TRulesDialog() = default;

QPushButton* TRulesDialog::AddButton(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false); // Enter in the text boxes presses nothing
    return button;
}

QWidget* TRulesDialog::MakeRowButtons() {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    up_ = AddButton(QStringLiteral("上移"), QStringLiteral("MoveUpButton"), box);
    down_ = AddButton(QStringLiteral("下移"), QStringLiteral("MoveDownButton"), box);
    delete_ = AddButton(QStringLiteral("删除"), QStringLiteral("DeleteRuleButton"), box);
    switch_ = AddButton(QStringLiteral("停用"), QStringLiteral("SwitchRuleButton"), box);
    for (QPushButton* button : {up_, down_, delete_, switch_})
        column->addWidget(button);
    column->addStretch();
    connect(up_, &QPushButton::clicked, this, [this] { RunGuarded([this] { MoveRule(-1); }); });
    connect(down_, &QPushButton::clicked, this, [this] { RunGuarded([this] { MoveRule(1); }); });
    // Deleting asks for confirmation, and adding and saving may show a message; these three are
    // posted through handlers_, while moving and switching run straight from the click.
    connect(delete_, &QPushButton::clicked, this,
            [this] { handlers_->Post([this] { DeleteRule(); }); });
    connect(switch_, &QPushButton::clicked, this, [this] { RunGuarded([this] { SwitchRule(); }); });
    return box;
}

QWidget* TRulesDialog::MakeEditor() {
    auto* box = new QGroupBox(QStringLiteral("规则"), this);
    field_ = NewCombo(QStringLiteral("RuleFieldCombo"), QStringLiteral("字段"), box);
    AddFieldNames(field_);
    match_ = NewCombo(QStringLiteral("RuleMatchCombo"), QStringLiteral("方式"), box);
    for (int match = 0; match < kMatches; ++match)
        match_->addItem(purso::RuleMatchText(RuleMatch(match)), match);
    pattern_ = NewEdit(QStringLiteral("RulePatternEdit"), QStringLiteral("文字"), box);
    type_ = NewCombo(QStringLiteral("RuleTypeCombo"), QStringLiteral("类型"), box);
    type_->addItems({purso::kExpenseType, purso::kIncomeType});
    item_ = NewCombo(QStringLiteral("RuleItemCombo"), QStringLiteral("收支项目"), box);
    // Connected after the types are added, so filling the box does not set it off. The current
    // item is copied out as an argument before FillItems clears the list.
    connect(type_, &QComboBox::currentTextChanged, this, [this](const QString& type) {
        // The item chosen stays when the other type has it too.
        RunGuarded([this, type] { FillItems(type, item_->currentData().toString(), false); });
    });
    // The first type was set before the connection existed, so its items are filled in by hand.
    FillItems(type_->currentText(), {}, false);

    QPushButton* add = AddButton(QStringLiteral("添加"), QStringLiteral("AddRuleButton"), box);
    save_ = AddButton(QStringLiteral("保存修改"), QStringLiteral("SaveRuleButton"), box);
    connect(add, &QPushButton::clicked, this, [this] { handlers_->Post([this] { AddRule(); }); });
    connect(save_, &QPushButton::clicked, this,
            [this] { handlers_->Post([this] { SaveRule(); }); });

    auto* form = new QFormLayout(box);
    AddCaptioned(form, box, QStringLiteral("字段(&F)："), field_);
    AddCaptioned(form, box, QStringLiteral("方式(&M)："), match_);
    AddCaptioned(form, box, QStringLiteral("文字(&T)："), pattern_);
    AddCaptioned(form, box, QStringLiteral("类型(&Y)："), type_);
    AddCaptioned(form, box, QStringLiteral("收支项目(&I)："), item_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(save_);
    buttons->addStretch();
    form->addRow(buttons);
    return box;
}

QWidget* TRulesDialog::MakeTryArea() {
    auto* box = new QGroupBox(QStringLiteral("试一试"), this);
    tryText_ = NewEdit(QStringLiteral("TryTextEdit"), QStringLiteral("试一试的文字"), box);
    tryText_->setPlaceholderText(QStringLiteral("输入交易对方、商品说明等文字"));
    tryField_ = NewCombo(QStringLiteral("TryFieldCombo"), QStringLiteral("试一试的字段"), box);
    // The data -1 stands for no particular field, and TryText tests for a negative value.
    tryField_->addItem(QStringLiteral("全部字段"), -1);
    AddFieldNames(tryField_);
    tryType_ = NewCombo(QStringLiteral("TryTypeCombo"), QStringLiteral("试一试的类型"), box);
    tryType_->addItems({QStringLiteral("全部类型"), purso::kExpenseType, purso::kIncomeType});
    tryResult_ = new QLabel(box);
    tryResult_->setObjectName(QStringLiteral("TryResultLabel"));
    tryResult_->setWordWrap(true);
    tryResult_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Connected once the boxes are filled; otherwise adding their entries would start a trial
    // before Reload has built the matcher.
    const auto retry = [this] { RunGuarded([this] { TryText(); }); };
    connect(tryText_, &QLineEdit::textChanged, this, retry);
    connect(tryField_, &QComboBox::currentIndexChanged, this, retry);
    connect(tryType_, &QComboBox::currentIndexChanged, this, retry);

    auto* form = new QFormLayout(box);
    // The letters E, D and P differ from the editor's F, M, T, Y and I, because a letter used
    // twice in one window would no longer lead straight to its field.
    AddCaptioned(form, box, QStringLiteral("文字(&E)："), tryText_);
    AddCaptioned(form, box, QStringLiteral("字段(&D)："), tryField_);
    AddCaptioned(form, box, QStringLiteral("类型(&P)："), tryType_);
    form->addRow(tryResult_);
    return box;
}

// Gives -1 when no row is current, which the callers test before they ask the model for a rule.
int TRulesDialog::CurrentRow() const {
    const QModelIndex current = table_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Lists the items of the type and picks the chosen one. If it is not among them, keepMissing
// decides: true adds it as an extra entry, false leaves the first item current, as does an empty
// name.
void TRulesDialog::FillItems(const QString& type, const QString& chosen, bool keepMissing) {
    item_->clear();
    for (const QString& name : SZItemNames(type))
        item_->addItem(name, name);
    int at = item_->findData(chosen);
    if (at < 0 && (chosen.isEmpty() || !keepMissing)) return;
    if (at < 0) { // the rule's own item, which the catalogue lacks: the import would make it
        // The entry shows a longer text but carries the bare name as data. EditedRule reads the
        // data, so saving does not put the displayed text into the rule.
        item_->addItem(NewItemChoiceText(chosen), chosen);
        at = item_->count() - 1;
    }
    item_->setCurrentIndex(at);
}

// Sets the buttons and the form to the current row. Without one, the buttons that act on a rule
// are disabled and the form keeps what it holds.
void TRulesDialog::ShowChosenRule() {
    const int row = CurrentRow();
    const bool family = row >= 0 && !model_->Rule(row).Shipped;
    const int families = int(std::count_if(model_->Rules().begin(), model_->Rules().end(),
                                           [](const ClassifyRule& r) { return !r.Shipped; }));
    save_->setEnabled(family);
    delete_->setEnabled(family);
    up_->setEnabled(family && row > 0);
    // Family rules take up rows 0 to families - 1, and a rule must not move in among the shipped
    // ones. With three of them, row 1 can go down (2 < 3) but row 2 cannot (3 < 3 fails).
    down_->setEnabled(family && row + 1 < families);
    switch_->setEnabled(row >= 0 && !family);
    if (row < 0) return;
    const ClassifyRule& rule = model_->Rule(row);
    switch_->setText(rule.Enabled ? QStringLiteral("停用") : QStringLiteral("启用"));
    // The index can be set from the enum value because the entries were added in that order,
    // starting at 0.
    field_->setCurrentIndex(int(rule.Field));
    match_->setCurrentIndex(int(rule.Match));
    pattern_->setText(rule.Pattern);
    type_->setCurrentText(rule.Type);
    // Has to follow the change of type: that signal refills the items without keeping a missing
    // one, which would lose an item the catalogue lacks. It is also needed when the type stays the
    // same and no signal comes.
    FillItems(rule.Type, rule.Item, true);
}

// Fills in what the form shows and nothing more. Id, Shipped and the other members keep their
// defaults, so a caller that updates a rule must set its Id.
ClassifyRule TRulesDialog::EditedRule() const {
    ClassifyRule rule;
    rule.Field = RuleField(field_->currentData().toInt());
    rule.Match = RuleMatch(match_->currentData().toInt());
    rule.Pattern = pattern_->text().trimmed();
    rule.Type = type_->currentText();
    rule.Item = item_->currentData().toString();
    return rule;
}

// Takes a condition instead of a row number, since adding, deleting or moving a rule shifts the
// rows. The first rule that meets it becomes current.
void TRulesDialog::Reload(const std::function<bool(const ClassifyRule&)>& chosen) {
    model_->Reload();
    // Must follow the model's reload and precede TryText, which turns the matcher's ranks into
    // rows of the new list.
    RebuildMatcher();
    const auto found = std::find_if(model_->Rules().begin(), model_->Rules().end(), chosen);
    const int chosenRow =
        found == model_->Rules().end() ? -1 : int(found - model_->Rules().begin());
    if (chosenRow >= 0) {
        table_->setCurrentIndex(model_->index(chosenRow, 0));
        table_->scrollTo(model_->index(chosenRow, 0));
    }
    // Called even though a change of row already does so: there may be no match, or the row may be
    // the same while its rule is new.
    ShowChosenRule();
    TryText();
}

// Builds the matcher from the enabled rules and notes the row of each. With rows 0, 1 and 2 and
// row 1 switched off, rowOfRank_ becomes 0, 2, so rank 1 means row 2. It must run after each
// change to the rules or their switches.
void TRulesDialog::RebuildMatcher() {
    QList<ClassifyRule> inForce;
    rowOfRank_.clear();
    for (int row = 0; row < int(model_->Rules().size()); ++row) {
        if (!model_->Rule(row).Enabled) continue;
        inForce.append(model_->Rule(row));
        rowOfRank_.append(row);
    }
    matcher_ = std::make_unique<RuleMatcher>(inForce);
}

void TRulesDialog::AddRule() {
    const ClassifyRule rule = EditedRule();
    qint64 id = 0;
    try {
        // A rule the store refuses ends in a message and an early return. Reload is not reached,
        // so the form keeps what was typed and can be corrected.
        id = purso::AddFamilyRules({rule});
    } catch (const EConvertError& error) {
        ShowMessage(error.Message());
        return;
    }
    Reload([id](const ClassifyRule& r) { return !r.Shipped && r.Id == id; });
}

void TRulesDialog::SaveRule() {
    const int row = CurrentRow();
    // Checked again although the button is disabled for such rows, because the handler is posted
    // and runs after the click.
    if (row < 0 || model_->Rule(row).Shipped) return;
    ClassifyRule rule = EditedRule();
    // The Id ties the form's values to the stored rule; the form does not hold it.
    rule.Id = model_->Rule(row).Id;
    try {
        purso::UpdateFamilyRule(rule);
    } catch (const EConvertError& error) {
        ShowMessage(error.Message());
        return;
    }
    Reload([&rule](const ClassifyRule& r) { return !r.Shipped && r.Id == rule.Id; });
}

void TRulesDialog::DeleteRule() {
    const int row = CurrentRow();
    if (row < 0 || model_->Rule(row).Shipped) return;
    const ClassifyRule rule = model_->Rule(row);
    if (!ConfirmBox(QStringLiteral("确定要删除规则“%1”吗?").arg(RuleText(rule)))) return;
    purso::DeleteFamilyRule(rule.Id);
    // The rule after it (or the one before, for the last) stays chosen.
    const int next = row + 1 < int(model_->Rules().size()) ? row + 1 : row - 1;
    // Copied before Reload replaces the model's rules. When the only rule is deleted from row 0,
    // next is -1 and the condition below matches nothing.
    const ClassifyRule after = next >= 0 ? model_->Rule(next) : ClassifyRule{};
    Reload([&after, next](const ClassifyRule& r) { return next >= 0 && SameRule(r, after); });
}

void TRulesDialog::MoveRule(int step) {
    const int row = CurrentRow();
    const int other = row + step;
    if (row < 0 || other < 0 || other >= int(model_->Rules().size())) return;
    // A copy, because the condition given to Reload still needs the Id after the model has loaded
    // new rules. The neighbour can stay a reference, as it is last used before that.
    const ClassifyRule moved = model_->Rule(row);
    const ClassifyRule& neighbour = model_->Rule(other);
    if (moved.Shipped || neighbour.Shipped) return;
    purso::SwapFamilyRules(moved, neighbour);
    Reload([&moved](const ClassifyRule& r) { return !r.Shipped && r.Id == moved.Id; });
    table_->setFocus(); // the next press moves it again
}

void TRulesDialog::SwitchRule() {
    const int row = CurrentRow();
    if (row < 0 || !model_->Rule(row).Shipped) return;
    // Goes through the model, as the check box in the table does, and relies on the dataChanged
    // handler from the constructor to renew the matcher, the form and the trial result.
    model_->setData(model_->index(row, RulesTableModel::kEnabled),
                    model_->Rule(row).Enabled ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void TRulesDialog::TryText() {
    const QString text = tryText_->text();
    if (text.trimmed().isEmpty()) {
        tryResult_->setText(QStringLiteral("输入一段文字，看它由哪条规则分类。"));
        return;
    }
    const int field = tryField_->currentData().toInt();
    // An empty type stands for all types; it is recognised by index 0, not by the displayed text.
    const QString type = tryType_->currentIndex() == 0 ? QString() : tryType_->currentText();
    const RuleTexts texts =
        TriedTexts(text, field < 0 ? std::nullopt : std::optional<RuleField>(RuleField(field)));
    const int rank = matcher_->MatchRank(type, texts);
    if (rank < 0) {
        // Without a type it is open which fallback item would apply, so both are named.
        const QString fallback =
            type.isEmpty() ? QStringLiteral("其他收入或其他支出") : UnclassifiedItem(type);
        tryResult_->setText(QStringLiteral("没有规则匹配“%1”：导入时按来源分类，没有则记为%2。")
                                .arg(text, fallback));
        return;
    }
    // The rank counts enabled rules alone, while the message gives the place in the whole table,
    // counted from 1: rank 1 leading to row 2 is shown as rule 3.
    const int row = rowOfRank_[rank];
    const ClassifyRule& rule = model_->Rule(row);
    QString result =
        QStringLiteral("第 %1 条规则（%2）：%3")
            .arg(row + 1)
            .arg(rule.Shipped ? QStringLiteral("内置") : QStringLiteral("家庭"), RuleText(rule));
    // A rule may name an item the catalogue lacks; the match still counts, and the result says
    // that importing will create the item.
    if (!model_->ItemInCatalogue(rule))
        result += QStringLiteral("\n收支项目中没有“%1”，导入时将新建。").arg(rule.Item);
    tryResult_->setText(result);
}
