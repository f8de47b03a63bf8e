/*
 * Shows the stored recurring templates in a table and carries out the changes the user asks for.
 * Row r of the table stands for templates_[r], so the current row doubles as the index of the
 * template to edit, pause or delete. The store is changed as soon as an action is confirmed, and
 * Reload then fetches the list again and refills the table from it. A pointer obtained from
 * Selected points into templates_ and must not be used once Reload has replaced that list.
 */
#include "ui/recurring_window.h"

#include "common/core/dates.h"
#include "common/core/numbers.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/guard.h"
#include "ui/recurring_editor.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The cells follow the order of the seven column headings set in the constructor. Reload places
// them by position, so a cell added or moved here needs the same change to the headings and the
// column count.
QStringList Cells(const purso::RecurringTemplate& recurring) {
    return {recurring.Type,
            recurring.Item,
            FloatToStr(recurring.Amount),
            purso::ScheduleText(recurring.When),
            recurring.When.First.toString(Qt::ISODate),
            recurring.Paused ? QStringLiteral("暂停") : QStringLiteral("启用"),
            recurring.Remark};
}

QPushButton* Button(QWidget* parent, const QString& text, const char* name) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Qt makes push buttons in a dialog auto-default unless told otherwise, and Enter could then
    // press one of them, the delete button included.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TRecurringWindow::TRecurringWindow(QWidget* parent)
    : QDialog(parent), table_(new QTableWidget(this)) {
    setWindowTitle(QStringLiteral("定期收支"));
    setSizeGripEnabled(true);
    resize(720, 380);
    table_->setObjectName(QStringLiteral("RecurringTable"));
    table_->setAccessibleName(QStringLiteral("定期收支"));
    table_->setColumnCount(7);
    table_->setHorizontalHeaderLabels({QStringLiteral("类型"), QStringLiteral("收支项目"),
                                       QStringLiteral("金额"), QStringLiteral("周期"),
                                       QStringLiteral("开始日期"), QStringLiteral("状态"),
                                       QStringLiteral("备注")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setStretchLastSection(true);

    QPushButton* add = Button(this, QStringLiteral("添加…"), "AddRecurringButton");
    QPushButton* edit = Button(this, QStringLiteral("修改…"), "EditRecurringButton");
    pause_ = Button(this, QStringLiteral("暂停"), "PauseRecurringButton");
    QPushButton* remove = Button(this, QStringLiteral("删除"), "DeleteRecurringButton");
    QPushButton* close = Button(this, QStringLiteral("关闭"), "CloseRecurringButton");
    ConnectGuarded(add, &QPushButton::clicked, this, [this] { AddClick(); });
    ConnectGuarded(edit, &QPushButton::clicked, this, [this] { EditClick(); });
    ConnectGuarded(pause_, &QPushButton::clicked, this, [this] { PauseClick(); });
    ConnectGuarded(remove, &QPushButton::clicked, this, [this] { DeleteClick(); });
    // Closing has nothing to save, since each action has already written its change to the store.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The pause button's caption depends on the chosen template, so it is worked out again
    // whenever the selection changes.
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] { ShowPauseText(); });
    connect(table_, &QTableWidget::cellDoubleClicked, this,
            [this] { RunGuarded([this] { EditClick(); }); });

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {add, edit, pause_, remove})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addLayout(buttons);
    Reload();
}

void TRecurringWindow::Reload() {
    // Read before the row count changes, because removing rows can move the current row.
    const int row = table_->currentRow();
    templates_ = purso::RecurringTemplates();
    table_->setRowCount(int(templates_.size()));
    for (int r = 0; r < templates_.size(); ++r) {
        const QStringList cells = Cells(templates_[r]);
        for (int column = 0; column < cells.size(); ++column)
            table_->setItem(r, column, new QTableWidgetItem(cells[column]));
    }
    table_->resizeColumnsToContents();
    // Keeps the same position, pulled back into the list when it has become shorter. With three
    // rows and the last one (row 2) deleted, the clamp to 0..1 gives row 1. With no current row,
    // -1 becomes 0. An empty list is skipped, as the upper bound would be -1.
    if (!templates_.isEmpty()) table_->selectRow(std::clamp(row, 0, int(templates_.size()) - 1));
    // Called outright because selecting the row that is already selected sends no signal, yet its
    // paused state may just have changed.
    ShowPauseText();
}

// Both ends are checked since Reload swaps the list before it resizes the table, so for a moment
// the table may have more rows than templates_. Without a template the caption falls back to "暂停".
void TRecurringWindow::ShowPauseText() {
    const purso::RecurringTemplate* recurring =
        table_->currentRow() >= 0 && table_->currentRow() < templates_.size()
            ? &templates_[table_->currentRow()]
            : nullptr;
    pause_->setText(recurring && recurring->Paused ? QStringLiteral("恢复")
                                                   : QStringLiteral("暂停"));
}

// The caller passes the message to show, so that each action can name itself. The result stays
// valid until templates_ is next replaced.
const purso::RecurringTemplate* TRecurringWindow::Selected(const QString& missing) {
    const int row = table_->currentRow();
    if (row < 0 || row >= templates_.size()) {
        ShowMessage(missing);
        return nullptr;
    }
    return &templates_[row];
}

void TRecurringWindow::AddClick() {
    purso::RecurringTemplate start;
    // A new template starts on today's day of the month: opened on the 17th, the editor is given
    // day 17.
    start.When.Day = QDate::currentDate().day();
    TRecurringEditor editor(start, true, this);
    if (editor.exec() != QDialog::Accepted) return;
    purso::AddRecurring(editor.Result());
    table_->setCurrentCell(int(templates_.size()), 0);
    Reload();
}

void TRecurringWindow::EditClick() {
    const purso::RecurringTemplate* recurring =
        Selected(QStringLiteral("请在列表中选择要修改的定期收支!"));
    if (!recurring) return;
    TRecurringEditor editor(*recurring, false, this);
    if (editor.exec() != QDialog::Accepted) return;
    purso::UpdateRecurring(editor.Result());
    Reload();
}

void TRecurringWindow::PauseClick() {
    const purso::RecurringTemplate* recurring =
        Selected(QStringLiteral("请在列表中选择要暂停或恢复的定期收支!"));
    if (!recurring) return;
    // One button serves both ways: the new state is the opposite of the one last loaded, and
    // today's date goes along with it.
    purso::SetRecurringPaused(recurring->Id, !recurring->Paused, DateTimeToDate(Date()));
    Reload();
}

void TRecurringWindow::DeleteClick() {
    const purso::RecurringTemplate* recurring =
        Selected(QStringLiteral("请在列表中选择要删除的定期收支!"));
    if (!recurring) return;
    if (!ConfirmBox(QStringLiteral("确定要删除所选的定期收支吗?已记的收支记录保留。"))) return;
    purso::DeleteRecurring(recurring->Id);
    Reload();
}
