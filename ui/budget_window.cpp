/*
 * Shows one month's budgets in a table and writes edits back to the store. Reload is the one path
 * from store to table: it rebuilds the rows after a change of month, an edit, a refused edit or a
 * copy. An edit goes the other way: itemChanged reaches BudgetEdited, which queues StoreBudget,
 * which writes and then reloads. The flag filling_ keeps the two apart, because filling the table
 * raises the same signal as the user's typing.
 */
#include "ui/budget_window.h"

#include "common/core/errors.h"
#include "common/core/numbers.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/guard.h"
#include "platform/widgets/queued_handlers.h"
#include "store/listing.h"
#include "ui/budget_bar.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Holds the line's item key apart from the text shown, because the total's row displays a caption
// instead of its key.
constexpr int kItemRole = Qt::UserRole;

QString AmountOrNone(const std::optional<double>& amount) {
    return amount ? FloatToStr(*amount) : QString();
}

QString SourceText(const purso::BudgetLine& line) {
    if (!line.Amount) return {};
    return line.Override ? QStringLiteral("本月") : QStringLiteral("每月");
}

// Rounded to whole percents, while the bar uses the exact share: 1.004 reads "100%" but is already
// coloured as over budget.
QString PercentText(const std::optional<double>& share) {
    return share ? QString::number(*share * 100, 'f', 0) + u'%' : QString();
}

QTableWidgetItem* Cell(const QString& text, bool editable) {
    auto* cell = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable) flags |= Qt::ItemIsEditable;
    cell->setFlags(flags);
    return cell;
}

QTableWidgetItem* FigureCell(const QString& text) {
    QTableWidgetItem* cell = Cell(text, false);
    cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return cell;
}

} // namespace

TBudgetForm::TBudgetForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("BudgetForm"));
    setWindowTitle(QStringLiteral("预算"));
    // A widget that is a window of its own does not inherit its parent's font, so it is copied
    // here.
    if (parent) setFont(parent->font());
    handlers_ = new QueuedHandlers(this);

    auto* monthLabel = new QLabel(QStringLiteral("月份："), this);
    MonthEdit = new QDateEdit(this);
    MonthEdit->setObjectName(QStringLiteral("MonthEdit"));
    MonthEdit->setDisplayFormat(QStringLiteral("yyyy-MM"));
    MonthEdit->setAccessibleName(QStringLiteral("月份"));
    monthLabel->setBuddy(MonthEdit);
    CopyButton = new QPushButton(QStringLiteral("复制上月预算"), this);
    CopyButton->setObjectName(QStringLiteral("CopyButton"));
    auto* top = new QHBoxLayout;
    top->addWidget(monthLabel);
    top->addWidget(MonthEdit);
    top->addStretch();
    top->addWidget(CopyButton);

    auto* scopeLabel = new QLabel(QStringLiteral("修改预算时："), this);
    MonthOnlyButton = new QRadioButton(QStringLiteral("只改本月"), this);
    MonthOnlyButton->setObjectName(QStringLiteral("MonthOnlyButton"));
    StandingButton = new QRadioButton(QStringLiteral("改为每月预算"), this);
    StandingButton->setObjectName(QStringLiteral("StandingButton"));
    // The two radio buttons share a parent and so exclude each other; StoreBudget need ask only
    // this one.
    MonthOnlyButton->setChecked(true);
    auto* scope = new QHBoxLayout;
    scope->addWidget(scopeLabel);
    scope->addWidget(MonthOnlyButton);
    scope->addWidget(StandingButton);
    scope->addStretch();

    BudgetTable = new QTableWidget(0, 6, this);
    BudgetTable->setObjectName(QStringLiteral("BudgetTable"));
    BudgetTable->setAccessibleName(QStringLiteral("各项目预算"));
    BudgetTable->setHorizontalHeaderLabels({QStringLiteral("项目"), QStringLiteral("预算"),
                                            QStringLiteral("来源"), QStringLiteral("已用"),
                                            QStringLiteral("剩余"), QStringLiteral("执行")});
    BudgetTable->verticalHeader()->hide();
    BudgetTable->horizontalHeader()->setSectionResizeMode(kBarColumn, QHeaderView::Stretch);
    // The view does not take ownership of a delegate; as its parent, the table deletes it.
    BudgetTable->setItemDelegateForColumn(kBarColumn, new BudgetBarDelegate(BudgetTable));
    BudgetTable->setSelectionMode(QAbstractItemView::SingleSelection);
    BudgetTable->setEditTriggers(QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);

    NoteLabel =
        new QLabel(QStringLiteral("双击“预算”一格修改，清空即取消。“来源”为“本月”的预算只用于"
                                  "本月，为“每月”的是每个月的常规预算。"),
                   this);
    NoteLabel->setObjectName(QStringLiteral("NoteLabel"));
    NoteLabel->setWordWrap(true);
    CloseButton = new QPushButton(QStringLiteral("关闭"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(NoteLabel, 1);
    bottom->addWidget(CloseButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(scope);
    layout->addWidget(BudgetTable, 1);
    layout->addLayout(bottom);

    ConnectGuarded(MonthEdit, &QDateEdit::dateChanged, this, [this] { Reload(); });
    connect(CopyButton, &QPushButton::clicked, this,
            [this] { handlers_->Post([this] { CopyButtonClick(); }); });
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    connect(BudgetTable, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* cell) { BudgetEdited(cell); });
    resize(640, 480);
}

QString TBudgetForm::Month() const {
    return purso::MonthKey(MonthEdit->date());
}

// Takes any day of the month: 2024-05-17 shows 2024-05. The constructor leaves the table empty, so
// this is the call that first fills it.
void TBudgetForm::ShowMonth(const QDate& day) {
    const QDate first(day.year(), day.month(), 1);
    // Setting the date the edit already holds emits no dateChanged, so without this branch asking
    // for the same month again would leave old figures standing.
    if (MonthEdit->date() == first) {
        Reload();
        return;
    }
    MonthEdit->setDate(first); // reloads
}

void TBudgetForm::Reload() {
    shown_ = purso::ReadMonthBudgets(Month());
    filling_ = true;
    // Row 0 is the total, so the item at index i stands in row i + 1.
    BudgetTable->setRowCount(int(shown_.Items.size()) + 1);
    FillRow(0, shown_.Total);
    for (int i = 0; i < shown_.Items.size(); ++i)
        FillRow(i + 1, shown_.Items[i]);
    filling_ = false;
    BudgetTable->resizeColumnsToContents();
}

void TBudgetForm::FillRow(int row, const purso::BudgetLine& line) {
    const bool total = line.Item == purso::kTotalBudget;
    QTableWidgetItem* item = Cell(total ? QStringLiteral("全部支出（总预算）") : line.Item, false);
    item->setData(kItemRole, line.Item);
    if (total) {
        QFont bold = font();
        bold.setBold(true);
        item->setFont(bold);
    }
    BudgetTable->setItem(row, kItemColumn, item);
    QTableWidgetItem* budget = Cell(AmountOrNone(line.Amount), true);
    budget->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    BudgetTable->setItem(row, kBudgetColumn, budget);
    BudgetTable->setItem(row, kSourceColumn, Cell(SourceText(line), false));
    BudgetTable->setItem(row, kSpentColumn, FigureCell(CentText(line.Spent)));
    BudgetTable->setItem(row, kLeftColumn,
                         FigureCell(line.Amount ? CentText(line.Left()) : QString()));
    const std::optional<double> share = line.Share();
    QTableWidgetItem* bar = Cell(PercentText(share), false);
    bar->setTextAlignment(Qt::AlignCenter);
    if (share) bar->setData(kBudgetShareRole, *share);
    BudgetTable->setItem(row, kBarColumn, bar);
}

void TBudgetForm::BudgetEdited(QTableWidgetItem* cell) {
    // Without the filling_ test, each reload would queue a store for every row it fills, and each
    // store would end in another reload.
    if (filling_ || cell->column() != kBudgetColumn) return;
    // Item and text are copied out now, because a reload that runs before the posted call replaces
    // the cells and deletes this one.
    const QString item = BudgetTable->item(cell->row(), kItemColumn)->data(kItemRole).toString();
    const QString text = cell->text();
    // The box a refusal shows must not open while the cell's editor closes.
    handlers_->Post([this, item, text] { StoreBudget(item, text); });
}

void TBudgetForm::StoreBudget(const QString& item, const QString& text) {
    // The scope of an edit is carried by the month key alone: "2024-05" for that month,
    // kStandingMonth for the standing amount.
    const QString month = MonthOnlyButton->isChecked() ? Month() : purso::kStandingMonth;
    try {
        // Blank text, spaces included, removes the budget and never reaches ReadBudgetAmount.
        if (text.trimmed().isEmpty())
            purso::ClearBudget(item, month);
        else
            purso::SetBudget(item, month, purso::ReadBudgetAmount(text));
    } catch (const EConvertError& refusal) {
        // Puts the stored amount back in place of the refused text before the message appears.
        // BudgetsChanged is not sent on this path.
        Reload();
        ShowMessage(refusal.Message());
        return;
    }
    // The source, remainder and share cells depend on the amount too, so all rows are read again,
    // not just the edited cell. The signal follows, when the table is already up to date.
    Reload();
    emit BudgetsChanged();
}

// Reloads in either case, but sends BudgetsChanged only when at least one budget was copied. The
// message comes last, when the table already shows the copied amounts.
void TBudgetForm::CopyButtonClick() {
    const int copied = purso::CopyPreviousMonthBudgets(Month());
    Reload();
    if (copied > 0) emit BudgetsChanged();
    ShowMessage(copied > 0 ? QStringLiteral("已将上月单独设定的 %1 项预算复制到本月。").arg(copied)
                           : QStringLiteral("上月没有单独设定的预算，没有可复制的。"));
}

// While a cell is being edited its editor takes Esc to abandon the edit, so closing the window
// then needs a second press.
void TBudgetForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
