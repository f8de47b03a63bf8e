/*
 * Lets the user decide about the due occurrences and hands the decision back without posting or
 * skipping anything itself. The three buttons all lead to Finish, which has ReadChecked turn the
 * checked rows into checked_ unless the choice is to wait, then records the choice and closes the
 * dialog. The caller reads Chosen() first: Checked() has a meaning only for Post and Skip. Table
 * row n is due_[n], as the rows are filled in order and not sorted.
 */
#include "ui/due_dialog.h"

#include "common/core/numbers.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/keypress.h"
#include "store/entry_rules.h"
#include "ui/editkeyfilter.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Positions from 0, in the order of the header labels; with kRemarkColumn at 5 they need the
// column count of 6 set in the constructor. A new column has to be added in all three places.
enum Column { kCheckColumn, kDueColumn, kTypeColumn, kItemColumn, kAmountColumn, kRemarkColumn };

QLineEdit* AmountEdit(QWidget* parent, double amount) {
    auto* edit = new QLineEdit(FloatToStr(amount), parent);
    edit->setAccessibleName(QStringLiteral("金额"));
    // Each key typed goes through EditKeyFilter, and the key it returns takes the place of the one
    // typed.
    SetOnKeyPress(edit, [edit](char& key) { key = EditKeyFilter(key, edit); });
    return edit;
}

} // namespace

TDueDialog::TDueDialog(const QList<purso::DueOccurrence>& due, QWidget* parent)
    : QDialog(parent), due_(due), table_(new QTableWidget(this)) {
    setWindowTitle(QStringLiteral("有 %1 笔定期收支到期").arg(due.size()));
    setSizeGripEnabled(true);
    resize(640, 360);
    table_->setObjectName(QStringLiteral("DueTable"));
    table_->setAccessibleName(QStringLiteral("到期的定期收支"));
    table_->setColumnCount(6);
    table_->setHorizontalHeaderLabels({QStringLiteral("记账"), QStringLiteral("到期日"),
                                       QStringLiteral("类型"), QStringLiteral("收支项目"),
                                       QStringLiteral("金额"), QStringLiteral("备注")});
    table_->setRowCount(int(due.size()));
    // This stops editing of the plain cells only. The check box and the amount are widgets set
    // into their cells, so they still take input.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < due.size(); ++row) {
        const purso::DueOccurrence& occurrence = due[row];
        auto* check = new QCheckBox(table_);
        check->setChecked(true);
        check->setAccessibleName(QStringLiteral("记账 %1 %2")
                                     .arg(occurrence.Due.toString(Qt::ISODate), occurrence.Item));
        table_->setCellWidget(row, kCheckColumn, check);
        table_->setItem(row, kDueColumn,
                        new QTableWidgetItem(occurrence.Due.toString(Qt::ISODate)));
        table_->setItem(row, kTypeColumn, new QTableWidgetItem(occurrence.Type));
        table_->setItem(row, kItemColumn, new QTableWidgetItem(occurrence.Item));
        table_->setCellWidget(row, kAmountColumn, AmountEdit(table_, occurrence.Amount));
        table_->setItem(row, kRemarkColumn, new QTableWidgetItem(occurrence.Remark));
    }
    table_->resizeColumnsToContents();

    auto* buttons = new QDialogButtonBox(this);
    const auto add = [this, buttons](const QString& text, const char* name, Choice choice) {
        // Buttons with ActionRole make the box emit neither accepted nor rejected, so Finish alone
        // decides whether the dialog closes. Esc rejects it directly and leaves choice_ at its
        // starting value, Later.
        QPushButton* button = buttons->addButton(text, QDialogButtonBox::ActionRole);
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &QPushButton::clicked, this, [this, choice] { Finish(choice); });
    };
    add(QStringLiteral("记账"), "PostDueButton", Choice::Post);
    add(QStringLiteral("跳过"), "SkipDueButton", Choice::Skip);
    add(QStringLiteral("以后再说"), "LaterDueButton", Choice::Later);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(buttons);
}

bool TDueDialog::ReadChecked() {
    // Starts afresh on each press. If the second of three rows is refused, the first is already in
    // the list, and it would be there twice after the correction and another press.
    checked_.clear();
    for (int row = 0; row < due_.size(); ++row) {
        if (!qobject_cast<QCheckBox*>(table_->cellWidget(row, kCheckColumn))->isChecked()) continue;
        // A copy takes the amount as typed, so due_ keeps the amounts the dialog was opened with.
        purso::DueOccurrence occurrence = due_[row];
        auto* amount = qobject_cast<QLineEdit*>(table_->cellWidget(row, kAmountColumn));
        try {
            occurrence.Amount =
                purso::ReadEntryAmount(amount->text(), purso::EntryTextsOf(occurrence.Type));
        } catch (const EConvertError& refusal) {
            ShowMessage(refusal.Message());
            amount->selectAll();
            amount->setFocus();
            return false;
        }
        checked_.append(occurrence);
    }
    return true;
}

void TDueDialog::Finish(Choice choice) {
    // Skipping reads the amounts too, so a refused one in a checked row keeps the dialog open as
    // it does for posting. With no row checked the reading succeeds and Checked() is empty.
    if (choice != Choice::Later && !ReadChecked()) return;
    choice_ = choice;
    if (choice == Choice::Later)
        reject();
    else
        accept();
}
