/*
 * Shows an import plan before it is carried out and collects the user's corrections. The
 * constructor builds the table of rows over an ImportRowsModel, one box per source category and,
 * if there are any, the skipped rows. A change in a category box goes straight into that model.
 * Mapping() then reports the boxes, and Overrides() the rows set by hand and the rules to learn.
 * Both go through the plan again by index, so it is held by reference and must stay alive and
 * unchanged as long as the dialog is used.
 */
#include "ui/import_dialog.h"

#include "common/core/dates.h"
#include "common/core/numbers.h"
#include "ui/import_rows_model.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Stands first in every category box. It is recognised by its index 0 and not by its text, so an
// item of the same name would still count as an item.
const QString kByRules = QStringLiteral("按规则");
} // namespace

// The rows left out, each with its line in the file and the reason.
class SkippedRowsModel : public QAbstractTableModel {
public:
    // Keeps a reference, not a copy: the list must outlive the model and must not change while it
    // is shown.
    explicit SkippedRowsModel(const QList<SkippedRow>& rows, QObject* parent)
        : QAbstractTableModel(parent), rows_(rows) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        // Qt asks table models for the children of cells as well; a valid parent must answer 0, as
        // this is no tree.
        return parent.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 4;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        const SkippedRow& row = rows_[index.row()];
        switch (index.column()) {
        case 0:
            return QString::number(row.Line);
        case 1:
            // A row may have been skipped before its date or amount was known. Such a cell stays
            // blank, so that a missing amount is not mistaken for 0.
            return row.Day.isValid() ? FormatYMD(DateToDateTime(row.Day)) : QString();
        case 2:
            return row.Amount ? FloatToStr(*row.Amount) : QString();
        default:
            return row.Reason;
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const QStringList titles{QStringLiteral("行号"), QStringLiteral("日期"),
                                        QStringLiteral("金额"), QStringLiteral("原因")};
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
        // value() returns an empty string for a section outside the four titles, where operator[]
        // would fail.
        return titles.value(section);
    }

private:
    const QList<SkippedRow>& rows_;
};

namespace {

// A wheel turned over the mapping list scrolls the list: it changes a
// mapping only once the user has chosen that box (a click or Tab).
class WheelOnlyWithFocus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning false lets the event through to the box. The cast holds only for widgets, so
        // this filter must not be installed on other objects.
        if (event->type() != QEvent::Wheel || static_cast<QWidget*>(watched)->hasFocus())
            return false;
        // Both steps are needed: true keeps the box from seeing the wheel, and the ignored state
        // makes Qt offer the event to the parent.
        event->ignore(); // on to the scroll area around the boxes
        return true;
    }
};

// A view does not take ownership of its model, so the caller has to give the model a parent.
QTableView* NewTable(QAbstractItemModel* model, const QString& name, QWidget* parent) {
    auto* table = new QTableView(parent);
    table->setObjectName(name);
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab walks on to the mappings and the buttons; the arrows move in the table.
    table->setTabKeyNavigation(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    return table;
}

} // namespace

QString NewItemChoiceText(const QString& name) {
    return QStringLiteral("新建项目“%1”").arg(name);
}

TImportDialog::TImportDialog(const ImportPlan& plan, QWidget* parent)
    : QDialog(parent), plan_(plan), rows_(new ImportRowsModel(plan, this)) {
    setWindowTitle(QStringLiteral("导入账单"));
    setSizeGripEnabled(true);
    resize(820, 560);

    QTableView* table = NewTable(rows_, QStringLiteral("ImportTable"), this);
    // Every row has its own item box (F2, a double click, or a click on the chosen row).
    table->setItemDelegateForColumn(ImportRowsModel::kItem, new ImportItemDelegate(table));
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::EditKeyPressed);

    auto* counts = new QLabel(PlanCountsText(plan), this);
    counts->setObjectName(QStringLiteral("ImportCountsLabel"));
    counts->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
    // Without rows to import the button is disabled, which leaves only the other ways out of the
    // dialog.
    QPushButton* import = buttons->addButton(QStringLiteral("导入"), QDialogButtonBox::AcceptRole);
    import->setObjectName(QStringLiteral("ImportButton"));
    import->setEnabled(!plan.Rows.isEmpty());
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    learn_ = new QCheckBox(QStringLiteral("记住为规则：手选的项目下次按交易对方自动选用"), this);
    learn_->setObjectName(QStringLiteral("LearnRulesCheck"));
    learn_->setChecked(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table, 3);
    // MakeMappingArea also fills combos_, which Mapping() indexes, so it must run exactly once,
    // even for a plan without categories.
    layout->addWidget(MakeMappingArea(), 2);
    layout->addWidget(learn_);
    if (!plan.SkippedRows.isEmpty()) layout->addWidget(MakeSkippedArea(), 1);
    layout->addWidget(counts);
    layout->addWidget(buttons);
}

QWidget* TImportDialog::MakeSkippedArea() {
    auto* box = new QGroupBox(QStringLiteral("跳过的行"), this);
    auto* layout = new QVBoxLayout(box);
    QTableView* table =
        NewTable(new SkippedRowsModel(plan_.SkippedRows, box), QStringLiteral("SkippedTable"), box);
    table->verticalHeader()->hide(); // the line in the file says where each row stands
    layout->addWidget(table);
    return box;
}

// Enter imports only from the focused "导入" itself: a button handles its own
// Enter, and no button stands in as the dialog's default for a key pressed
// anywhere else.
void TImportDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

// A Qt button box makes its first accept button the default when it is shown. The flag is
// therefore cleared after each show; clearing it in the constructor would be too early.
void TImportDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setDefault(false);
}

TImportDialog::~TImportDialog() = default;

// Meant to be called once, before the dialog is run, since every call inserts another line above
// the table.
void TImportDialog::OfferTableChange(const QString& rememberedName) {
    auto* line = new QHBoxLayout;
    if (!rememberedName.isEmpty()) {
        auto* told =
            new QLabel(QStringLiteral("已按上次的设置读取“%1”。").arg(rememberedName), this);
        told->setObjectName(QStringLiteral("RecognisedTableLabel"));
        line->addWidget(told);
    }
    line->addStretch(1);
    auto* change = new QPushButton(QStringLiteral("更改表格设置…"), this);
    change->setObjectName(QStringLiteral("ChangeTableButton"));
    // The code 2 differs from QDialog's Rejected (0) and Accepted (1), so the caller can tell this
    // wish from both.
    connect(change, &QPushButton::clicked, this, [this] { done(kChangeTable); });
    line->addWidget(change);
    qobject_cast<QVBoxLayout*>(layout())->insertLayout(0, line);
}

QWidget* TImportDialog::MakeMappingArea() {
    auto* box = new QGroupBox(QStringLiteral("项目对应"), this);
    auto* inner = new QWidget;
    auto* form = new QFormLayout(inner);
    auto* wheelGuard = new WheelOnlyWithFocus(box);
    for (const ImportCategory& category : plan_.Categories) {
        auto* combo = new QComboBox(inner);
        // The size before appending numbers the boxes from 0, so a box's name, its place in
        // combos_ and its category's place in the plan share one index.
        combo->setObjectName(QStringLiteral("MappingCombo%1").arg(combos_.size()));
        combo->setFocusPolicy(Qt::StrongFocus); // the wheel alone does not choose the box
        combo->installEventFilter(wheelGuard);
        combo->addItem(kByRules);
        combo->addItems(category.Items);
        // The category is captured by value, so the slot keeps its own copy after the loop's
        // reference has gone.
        const auto update = [this, combo, category] {
            rows_->SetCategoryItem(category.Type, category.Category,
                                   combo->currentIndex() == 0 ? QString() : combo->currentText());
        };
        // Connected only after the items are in: adding the first one moves the index from -1 to 0
        // and would already report a change.
        connect(combo, &QComboBox::currentIndexChanged, this, update);
        auto* label =
            new QLabel(QStringLiteral("%1：%2").arg(category.Type, category.Category), inner);
        label->setBuddy(combo);
        form->addRow(label, combo);
        combos_.append(combo);
    }
    auto* scroll = new QScrollArea(box);
    // Room for about four boxes before scrolling; a font 16 pixels high gives 4 * 30 = 120 pixels.
    scroll->setMinimumHeight(4 * (fontMetrics().height() + 14));
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(scroll);
    return box;
}

// Reads the boxes, not the model, so rows set by hand do not show up here; those come from
// Overrides(). An empty item stands for the rules.
QList<ImportMapping> TImportDialog::Mapping() const {
    QList<ImportMapping> mapping;
    for (qsizetype i = 0; i < plan_.Categories.size(); ++i) {
        const ImportCategory& category = plan_.Categories[i];
        const QComboBox* combo = combos_[i];
        mapping.append({category.Type, category.Category,
                        combo->currentIndex() == 0 ? QString() : combo->currentText(), false});
    }
    return mapping;
}

ImportOverrides TImportDialog::Overrides() const {
    ImportOverrides overrides;
    QSet<QString> learned;
    for (qsizetype i = 0; i < plan_.Rows.size(); ++i) {
        // ChosenByUser and SetByHand are asked separately: a row that passes only the first is not
        // stored as an override, yet can still teach a rule.
        if (!rows_->ChosenByUser(i)) continue;
        const QString item = rows_->RowItem(i).Item;
        if (rows_->SetByHand(i)) overrides.RowItems.insert(i, item);
        const BillEntry& row = plan_.Rows[i];
        // The type is part of the key, so one counterparty can have a rule for income and another
        // for expense. The line break keeps the two parts from running together.
        const QString key = row.Type + u'\n' + row.Counterparty;
        // The first chosen row of a type and counterparty decides the rule. If rows 2 and 5 share
        // both but were set by hand to different items, the rule gets row 2's item, while RowItems
        // keeps each row's own. A blank counterparty gives no rule, as there is nothing to match.
        if (!learn_->isChecked() || row.Counterparty.isEmpty() || learned.contains(key)) continue;
        learned.insert(key);
        overrides.Learned.append({.Field = purso::RuleField::Counterparty,
                                  .Match = purso::RuleMatch::Equals,
                                  .Pattern = row.Counterparty,
                                  .Type = row.Type,
                                  .Item = item});
    }
    return overrides;
}
