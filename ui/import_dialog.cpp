#include "ui/import_dialog.h"

#include "ui/import_rows_model.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kByRules = QStringLiteral("按规则");
} // namespace

QString NewItemChoiceText(const QString& name) {
    return QStringLiteral("新建项目“%1”").arg(name);
}

TImportDialog::TImportDialog(const ImportPlan& plan, QWidget* parent)
    : QDialog(parent), plan_(plan), rows_(new ImportRowsModel(plan, this)) {
    setWindowTitle(QStringLiteral("导入账单"));
    setSizeGripEnabled(true);
    resize(820, 560);

    auto* table = new QTableView(this);
    table->setObjectName(QStringLiteral("ImportTable"));
    table->setModel(rows_);
    table->setItemDelegateForColumn(ImportRowsModel::kItem, new ImportItemDelegate(table));
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::EditKeyPressed);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Stretch);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);

    auto* counts = new QLabel(PlanCountsText(plan), this);
    counts->setObjectName(QStringLiteral("ImportCountsLabel"));
    counts->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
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
    layout->addWidget(MakeMappingArea(), 2);
    layout->addWidget(learn_);
    layout->addWidget(counts);
    layout->addWidget(buttons);
}

TImportDialog::~TImportDialog() = default;

QWidget* TImportDialog::MakeMappingArea() {
    auto* box = new QGroupBox(QStringLiteral("项目对应"), this);
    auto* inner = new QWidget;
    auto* form = new QFormLayout(inner);
    for (const ImportCategory& category : plan_.Categories) {
        auto* combo = new QComboBox(inner);
        combo->setObjectName(QStringLiteral("MappingCombo%1").arg(combos_.size()));
        combo->addItem(kByRules);
        combo->addItems(category.Items);
        const auto update = [this, combo, category] {
            rows_->SetCategoryItem(category.Type, category.Category,
                                   combo->currentIndex() == 0 ? QString() : combo->currentText());
        };
        connect(combo, &QComboBox::currentIndexChanged, this, update);
        auto* label =
            new QLabel(QStringLiteral("%1：%2").arg(category.Type, category.Category), inner);
        label->setBuddy(combo);
        form->addRow(label, combo);
        combos_.append(combo);
    }
    auto* scroll = new QScrollArea(box);
    scroll->setMinimumHeight(4 * (fontMetrics().height() + 14));
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(scroll);
    return box;
}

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
        if (!rows_->ChosenByUser(i)) continue;
        const QString& item = rows_->RowItem(i).Item;
        if (rows_->SetByHand(i)) overrides.RowItems.insert(i, item);
        const BillEntry& row = plan_.Rows[i];
        const QString key = row.Type + u'\n' + row.Counterparty;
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
