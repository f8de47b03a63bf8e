/*
 * Lets the user filter, sort and total ledger entries in a separate window and hand the result on
 * for export, preview or charts. A change in the filter bar makes the model select again; the
 * model's Selected signal then refreshes the totals and, if no row is current, picks the first
 * one. Button handlers are posted through one queue, and their listing is built from the model's
 * filter and not from the table's cells. The current row is shared state: editing, deleting and
 * refreshing all start from it.
 */
#include "ui/entries_window.h"

#include "platform/widgets/application.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/queued_handlers.h"
#include "store/listing.h"
#include "ui/entries_filter_bar.h"
#include "ui/entries_model.h"
#include "ui/listing_output.h"
#include "ui/window_settings.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Saving and restoring must use the same name, or the remembered layout is not found again.
const QString kLayoutName = u"EntriesWindow"_s;

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(text);
    return button;
}

// The figures to the cent, as the query page shows its totals.
QString SelectionTotalsText(const purso::SelectionTotals& selection) {
    // Both sums go through RoundedTotals together, and the balance is taken from its result, not
    // worked out here from the unrounded figures.
    ListedTotals listed;
    listed.Income = selection.Income;
    listed.Expense = selection.Expense;
    const CentTotals cents = RoundedTotals(listed);
    return u"收入 %1 条 %2 元，支出 %3 条 %4 元，结余 %5 元"_s.arg(selection.IncomeCount)
        .arg(CentText(cents.Income))
        .arg(selection.ExpenseCount)
        .arg(CentText(cents.Expense))
        .arg(CentText(cents.Balance));
}

} // namespace

// The order of the body matters. LayOut gives the header its columns, PlaceOnFirstOpening may then
// restore their widths and sort order, and enabling sorting sorts at once by whatever the header
// indicates. The handlers are connected before the first Select so that ShowSelection hears its
// Selected signal.
TEntriesWindow::TEntriesWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), FilterBar(new EntriesFilterBar(this)),
      EntriesTable(new QTableView(this)), TotalsLabel(new QLabel(this)),
      ExportButton(Button(this, "ExportButton", u"导出"_s)),
      PreviewButton(Button(this, "PreviewButton", u"打印预览"_s)),
      ChartButton(Button(this, "ChartButton", u"图表"_s)), model_(new EntriesModel(this)),
      boxHandlers_(new QueuedHandlers(this)) {
    setObjectName(u"EntriesWindow"_s);
    setWindowTitle(u"收支明细"_s);
    setAccessibleName(u"收支明细"_s);
    // Closing destroys the window, so a pointer to it held elsewhere must be able to notice that,
    // as a QPointer does.
    setAttribute(Qt::WA_DeleteOnClose);
    LayOut();
    PlaceOnFirstOpening();
    // The header's remembered order is the first selection's.
    EntriesTable->setSortingEnabled(true);
    ConnectHandlers();
    model_->Select(FilterBar->Filter());
}

TEntriesWindow::~TEntriesWindow() = default;

void TEntriesWindow::LayOut() {
    EntriesTable->setObjectName(u"EntriesTable"_s);
    EntriesTable->setAccessibleName(u"收支明细"_s);
    EntriesTable->setModel(model_);
    EntriesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    EntriesTable->setSelectionMode(QAbstractItemView::SingleSelection);
    EntriesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EntriesTable->setWordWrap(false);
    // Tab leaves the table for the buttons; the arrows move between its cells.
    EntriesTable->setTabKeyNavigation(false);
    EntriesTable->verticalHeader()->hide();
    // Every row one line high: the view then places a million rows without measuring one.
    EntriesTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    EntriesTable->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* header = EntriesTable->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Date ascending is only the starting order; a restored header state may replace it before
    // sorting is enabled.
    header->setSortIndicator(EntriesModel::kDate, Qt::AscendingOrder);
    // One width per model column, 790 pixels in all. The loop runs to kColumnCount, so a new
    // column needs its width added here too.
    const int widths[] = {110, 90, 70, 110, 90, 320};
    for (int column = 0; column < EntriesModel::kColumnCount; ++column)
        header->resizeSection(column, widths[column]);
    TotalsLabel->setObjectName(u"TotalsLabel"_s);
    TotalsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    TotalsLabel->setFocusPolicy(Qt::TabFocus);

    auto* buttons = new QHBoxLayout;
    // The stretch gives the label all spare width, which keeps the buttons at the right edge.
    buttons->addWidget(TotalsLabel, 1);
    buttons->addWidget(ExportButton);
    buttons->addWidget(PreviewButton);
    buttons->addWidget(ChartButton);
    auto* rows = new QVBoxLayout(this);
    rows->addWidget(FilterBar);
    rows->addWidget(EntriesTable, 1);
    rows->addLayout(buttons);
    // Each call places its second widget right after its first, so the chain has to be built from
    // front to back.
    setTabOrder(FilterBar->MaxAmountEdit, EntriesTable);
    setTabOrder(EntriesTable, TotalsLabel);
    setTabOrder(TotalsLabel, ExportButton);
    setTabOrder(ExportButton, PreviewButton);
    setTabOrder(PreviewButton, ChartButton);
}

// Where it was last time; the first time, a size for the table's columns,
// centred on the main window's screen.
void TEntriesWindow::PlaceOnFirstOpening() {
    if (RestoreWindowLayout(kLayoutName, *this, *EntriesTable->horizontalHeader())) return;
    resize(860, 560);
    const QWidget* owner = parentWidget();
    // Moving comes after resizing because rect() must already have the new size. On an available
    // area of 1920 by 1040 at the origin, the centres (959, 519) and (429, 279) put the window at
    // (530, 240).
    if (const QScreen* screen = owner ? owner->screen() : this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TEntriesWindow::Queued(const std::function<void()>& handler) {
    boxHandlers_->Post(handler);
}

void TEntriesWindow::ConnectHandlers() {
    // Filter changes select directly within the signal, while the buttons below go through Queued
    // because their handlers may open a box.
    connect(FilterBar, &EntriesFilterBar::FilterChanged, this,
            [this] { RunGuarded([this] { model_->Select(FilterBar->Filter()); }); });
    connect(model_, &EntriesModel::Selected, this, &TEntriesWindow::ShowSelection);
    connect(ExportButton, &QPushButton::clicked, this,
            [this] { Queued([this] { ExportButtonClick(); }); });
    connect(PreviewButton, &QPushButton::clicked, this,
            [this] { Queued([this] { PreviewButtonClick(); }); });
    connect(ChartButton, &QPushButton::clicked, this,
            [this] { Queued([this] { ChartButtonClick(); }); });
    // The filter triggers EditAction, which exists only after AddEntryActions, so both belong in
    // the constructor's run, before any key is delivered.
    EntriesTable->installEventFilter(this);
    AddEntryActions();
}

// Runs after each selection of the model. A current row that is still valid is left alone, so only
// a table without one jumps to the top.
void TEntriesWindow::ShowSelection() {
    TotalsLabel->setText(TotalsText());
    TotalsLabel->setAccessibleName(TotalsLabel->text());
    if (model_->rowCount() > 0 && !EntriesTable->currentIndex().isValid()) SelectRow(0);
}

QString TEntriesWindow::TotalsText() const {
    return SelectionTotalsText(model_->Totals());
}

// Takes any number and brings it into range: with 12 rows, -1 becomes 0 and 40 becomes 11. The
// empty table must return first, since std::clamp needs its upper bound not to lie below its lower
// one.
void TEntriesWindow::SelectRow(int row) {
    if (model_->rowCount() == 0) return;
    const QModelIndex index = model_->index(std::clamp(row, 0, model_->rowCount() - 1), 0);
    EntriesTable->setCurrentIndex(index);
    EntriesTable->scrollTo(index);
}

QString TEntriesWindow::CurrentVoucher() const {
    const QModelIndex current = EntriesTable->currentIndex();
    return current.isValid() ? model_->Entry(current.row()).DH : QString();
}

void TEntriesWindow::Refresh(const QString& dh) {
    // Read before Reselect, which may take the current index away. With no current row it is -1,
    // which SelectRow turns into the first row.
    const int place = EntriesTable->currentIndex().row();
    model_->Reselect();
    const int row = dh.isEmpty() ? -1 : model_->RowOf(dh);
    // After row 7 of 0 to 19 is deleted, dh is empty and place is 7, so the entry that followed
    // becomes current. After deleting row 19, the clamp gives 18, the new last row.
    SelectRow(row >= 0 ? row : place);
}

void TEntriesWindow::ShowEntryOfRange(const QDate& from, const QDate& to, const QString& dh) {
    FilterBar->ShowRange(from, to);
    const int row = model_->RowOf(dh);
    if (row >= 0) SelectRow(row);
}

// Null means the user has already been told, so callers just stop without a message of their own.
std::shared_ptr<const Listing> TEntriesWindow::FilteredListing(const QString& none, bool byDate) {
    if (model_->rowCount() == 0) {
        ShowMessage(none);
        return nullptr;
    }
    return purso::ListFiltered(model_->Filter(), byDate ? purso::EntrySort{} : model_->Sort());
}

void TEntriesWindow::ExportButtonClick() {
    if (const auto listing = FilteredListing(u"没有可导出的记录。"_s))
        ExportListingAsked(this, listing, model_->Filter().Describe());
}

void TEntriesWindow::PreviewButtonClick() {
    if (const auto listing = FilteredListing(u"没有可预览的记录。"_s))
        ShowListingStatement(this, listing, model_->Filter().Describe(), StatementOutput::Preview);
}

// chartForm_ is a QPointer and reads null once the form it tracks is destroyed.
void TEntriesWindow::ChartButtonClick() {
    // The charts read their days in date order, whatever the table's.
    if (const auto listing = FilteredListing(u"没有可显示的记录。"_s, true))
        ShowListingCharts(this, *listing, chartForm_);
}

// Esc that no control took closes the window; an open list or calendar takes its own.
void TEntriesWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // close() goes through closeEvent, so leaving by Esc saves the layout too.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TEntriesWindow::closeEvent(QCloseEvent* event) {
    SaveWindowLayout(kLayoutName, *this, *EntriesTable->horizontalHeader());
    QWidget::closeEvent(event);
}
