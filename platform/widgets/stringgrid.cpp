#include "platform/widgets/stringgrid.h"

#include "common/core/errors.h"
#include "platform/widgets/stringgridmodel.h"

#include <QHeaderView>
#include <QMetaObject>

namespace {

// The grid fixes its header row's height and fixed column's width, so the
// header's own size hint, which measures up to a couple of hundred section
// texts each time rows come or go, is never what the view ends up using.
class FixedSizeHeader : public QHeaderView {
public:
    using QHeaderView::QHeaderView;
    QSize sizeHint() const override {
        const bool fixed = orientation() == Qt::Vertical ? minimumWidth() == maximumWidth()
                                                         : minimumHeight() == maximumHeight();
        return fixed ? QSize(minimumWidth(), minimumHeight()) : QHeaderView::sizeHint();
    }
};

// A new grid: five columns by five rows, one fixed row and one fixed column.
constexpr int kDefaultCount = 5;
constexpr int kDefaultColWidth = 64;
constexpr int kDefaultRowHeight = 24;
} // namespace

TStringGrid::TStringGrid(QWidget* parent) : QTableView(parent), model_(new StringGridModel(this)) {
    model_->SetColCount(kDefaultCount);
    model_->SetRowCount(kDefaultCount);
    model_->SyncView();
    setHorizontalHeader(new FixedSizeHeader(Qt::Horizontal, this));
    setVerticalHeader(new FixedSizeHeader(Qt::Vertical, this));
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);
    // Tab leaves the grid, as it leaves every other control; the arrow keys
    // move between the cells.
    setTabKeyNavigation(false);

    // Row 0 and column 0 are fixed: they stay in place, take no clicks and
    // are not highlighted with the selection.
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->setSectionsClickable(false);
        header->setHighlightSections(false);
        header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        header->setMinimumSectionSize(1);
    }
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    // Every row the same fixed height keeps a million rows cheap to lay out.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SetDefaultRowHeight(kDefaultRowHeight);
    SetDefaultColWidth(kDefaultColWidth);
}

TStringGrid::~TStringGrid() = default;

int TStringGrid::ColCount() const {
    return model_->ColCount();
}

void TStringGrid::SetColCount(int count) {
    const int oldCount = model_->ColCount();
    model_->SetColCount(count);
    for (int col = oldCount; col < model_->ColCount(); ++col)
        SetColWidths(col, horizontalHeader()->defaultSectionSize());
}

int TStringGrid::RowCount() const {
    return model_->RowCount();
}

void TStringGrid::SetRowCount(int count) {
    model_->SetRowCount(count);
    ScheduleSync();
}

QString TStringGrid::Cells(int col, int row) const {
    const std::string_view text = model_->CellUtf8(col, row);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void TStringGrid::SetCells(int col, int row, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    SetCellUtf8(col, row, {utf8.constData(), std::size_t(utf8.size())});
}

void TStringGrid::SetCellUtf8(int col, int row, std::string_view text) {
    model_->SetCellUtf8(col, row, text);
    ScheduleSync();
}

void TStringGrid::ShowRows(std::shared_ptr<const GridCellSource> source, int first, int count) {
    model_->ShowRows(std::move(source), first, count);
    ScheduleSync();
}

bool TStringGrid::CellEmpty(int col, int row) const {
    return model_->CellUtf8(col, row).empty();
}

std::string_view TStringGrid::CellUtf8(int col, int row) const {
    return model_->CellUtf8(col, row);
}

int TStringGrid::Row() const {
    model_->SyncView();
    const QModelIndex current = currentIndex();
    if (current.isValid()) return current.row() + 1;
    return RowCount() > 1 ? 1 : 0;
}

void TStringGrid::SetRow(int row) {
    if (row < 1 || row >= RowCount()) throw Exception(QStringLiteral("Grid index out of range"));
    SyncView();
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    const QModelIndex target = model_->index(row - 1, column);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
    scrollTo(target);
}

void TStringGrid::SetDefaultRowHeight(int height) {
    verticalHeader()->setDefaultSectionSize(height);
    // The fixed row is a row like the others.
    horizontalHeader()->setFixedHeight(height);
}

void TStringGrid::SetDefaultColWidth(int width) {
    horizontalHeader()->setDefaultSectionSize(width);
    for (int col = 0; col < ColCount(); ++col)
        SetColWidths(col, width);
}

void TStringGrid::SetColWidths(int col, int width) {
    if (col < 0 || col >= ColCount()) throw Exception(QStringLiteral("Grid index out of range"));
    if (col == 0) {
        fixedColWidth_ = width;
        verticalHeader()->setFixedWidth(width);
    } else {
        horizontalHeader()->resizeSection(col - 1, width);
    }
}

int TStringGrid::ColWidths(int col) const {
    if (col == 0) return fixedColWidth_;
    return horizontalHeader()->sectionSize(col - 1);
}

void TStringGrid::ScheduleSync() {
    if (syncPending_) return;
    syncPending_ = true;
    QMetaObject::invokeMethod(this, &TStringGrid::SyncView, Qt::QueuedConnection);
}

void TStringGrid::SyncView() {
    syncPending_ = false;
    model_->SyncView();
    // There is always a current row once there are rows, so that the handlers
    // that read Row() always find one.
    if (!currentIndex().isValid() && model_->rowCount() > 0 && model_->columnCount() > 0)
        selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
}
