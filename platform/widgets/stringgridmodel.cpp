/*
 * Holds a grid's cell texts as offset and length references into one UTF-8 pool, or as a marker
 * that a shared source supplies the text. Longer texts are appended and Compact later drops the
 * dead bytes, so each method that changes a reference must keep liveBytes_ and sourceCells_ in
 * step. Row and cell changes stay pending until SyncView announces them to the view, while column
 * changes are announced at once. Grid row 0 and column 0 are served as headers, so model indexes
 * are one less than grid ones.
 */
#include "platform/widgets/stringgridmodel.h"

#include "common/core/errors.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
// Cells store offsets and lengths in 32 bits, so the pool may not outgrow them.
constexpr std::size_t kPoolLimit = std::numeric_limits<std::uint32_t>::max();
}

StringGridModel::StringGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void StringGridModel::SetColCount(int count) {
    count = std::max(count, 1);
    if (count == cols_) return;
    // Pending row and cell changes go out while the old columns still stand, so their signals
    // carry matching column numbers.
    SyncView();
    std::vector<CellRef> cells(std::size_t(rows_) * count);
    // Both counts are rebuilt from the cells that are carried over, which leaves out those in
    // dropped columns.
    liveBytes_ = 0;
    sourceCells_ = 0;
    for (int row = 0; row < rows_; ++row)
        for (int col = 0; col < std::min(cols_, count); ++col) {
            cells[std::size_t(row) * count + col] = Ref(col, row);
            liveBytes_ += Ref(col, row).length;
            sourceCells_ += FromSource(Ref(col, row)) ? 1 : 0;
        }
    // Columns 1.. of the grid are the model's columns 0..
    const int oldColumns = std::max(cols_ - 1, 0);
    // Going from 5 to 7 grid columns gives 4 old and 6 new model columns, so columns 4 to 5 are
    // inserted.
    const int newColumns = count - 1;
    if (newColumns > oldColumns) beginInsertColumns({}, oldColumns, newColumns - 1);
    if (newColumns < oldColumns) beginRemoveColumns({}, newColumns, oldColumns - 1);
    cells_ = std::move(cells);
    cols_ = count;
    if (newColumns > oldColumns) endInsertColumns();
    if (newColumns < oldColumns) endRemoveColumns();
    Compact();
    DropSourceWhenUnused();
}

void StringGridModel::SetRowCount(int count) {
    count = std::max(count, 1);
    if (count == rows_) return;
    if (count < rows_) {
        for (auto cell = cells_.begin() + std::ptrdiff_t(count) * cols_; cell != cells_.end();
             ++cell) {
            liveBytes_ -= cell->length;
            sourceCells_ -= FromSource(*cell) ? 1 : 0;
        }
    }
    cells_.resize(std::size_t(count) * cols_);
    // viewRows_ keeps the old count, and rowCount with it, until SyncView tells the view.
    rows_ = count;
    // A listing cleared to its header and one row gives its whole pool back.
    if (rows_ <= 2) Compact();
    DropSourceWhenUnused();
}

void StringGridModel::ShowRows(std::shared_ptr<const GridCellSource> source, int first, int count) {
    if (first < 0 || count < 0) throw Exception(QStringLiteral("Grid index out of range"));
    // Only one source is held at a time, so cells showing the previous one must get copies before
    // it is replaced.
    TakeSourceTexts();
    if (first + count > rows_) SetRowCount(first + count);
    source_ = std::move(source);
    for (int row = first; row < first + count; ++row)
        for (int col = 1; col < cols_; ++col) {
            CellRef& cell = Ref(col, row);
            liveBytes_ -= cell.length;
            // Length 0 keeps the cell out of liveBytes_; its old bytes stay in the pool until
            // Compact runs.
            cell = {kFromSource, 0};
            ++sourceCells_;
        }
    if (count > 0) cellsChanged_ = true;
}

// Cells still showing the current source get its texts into the pool.
void StringGridModel::TakeSourceTexts() {
    if (!source_) return;
    for (int row = 0; row < rows_; ++row)
        for (int col = 0; col < cols_; ++col)
            if (FromSource(Ref(col, row))) {
                // With the marker cleared first, SetCellUtf8 does not count the source down and
                // release it in the middle of the loop.
                Ref(col, row) = {};
                SetCellUtf8(col, row, source_->CellUtf8(col, row));
            }
    sourceCells_ = 0;
    source_.reset();
}

void StringGridModel::DropSourceWhenUnused() {
    if (sourceCells_ == 0) source_.reset();
}

std::string_view StringGridModel::CellUtf8(int col, int row) const {
    if (!InRange(col, row)) return {};
    const CellRef& cell = Ref(col, row);
    if (FromSource(cell)) return source_->CellUtf8(col, row);
    return {pool_.data() + cell.offset, cell.length};
}

void StringGridModel::SetCellUtf8(int col, int row, std::string_view text) {
    if (!InRange(col, row)) throw Exception(QStringLiteral("Grid index out of range"));
    CellRef& cell = Ref(col, row);
    // The old length is taken off here and the new one added at the end, whichever branch stores
    // the text.
    liveBytes_ -= cell.length;
    // text may be the source's own: it goes only once the text is copied.
    std::shared_ptr<const GridCellSource> lastUse;
    if (FromSource(cell)) {
        cell = {};
        if (--sourceCells_ == 0) lastUse = std::move(source_);
    }
    if (text.size() <= cell.length) {
        // Shorter or equal text is written over the old one in place.
        if (!text.empty()) std::memcpy(pool_.data() + cell.offset, text.data(), text.size());
        // Writing 2 bytes over 5 leaves 3 dead ones in the pool, which liveBytes_ no longer
        // counts.
        cell.length = static_cast<std::uint32_t>(text.size());
        if (text.empty()) cell.offset = 0;
    } else {
        // Emptied before Compact can run, which would otherwise copy the old text although
        // liveBytes_ has already let it go.
        cell = {};
        if (pool_.size() + text.size() > kPoolLimit) Compact();
        // When the live texts alone leave too little room, the write fails and the cell stays
        // empty.
        if (pool_.size() + text.size() > kPoolLimit)
            throw Exception(QStringLiteral("Grid text too large"));
        CellRef& fresh = Ref(col, row);
        fresh.offset = static_cast<std::uint32_t>(pool_.size());
        fresh.length = static_cast<std::uint32_t>(text.size());
        pool_.append(text);
    }
    liveBytes_ += text.size();
    if (row == 0)
        captionsChanged_ = true;
    else if (col == 0)
        fixedColumnChanged_ = true;
    else
        cellsChanged_ = true;
}

// Rewrites the pool with only the texts that cells still refer to.
void StringGridModel::Compact() {
    if (rows_ <= 2) cells_.shrink_to_fit();
    // Live texts do not share bytes, so equal sizes mean that there is nothing to drop.
    if (liveBytes_ == pool_.size()) return;
    std::string pool;
    pool.reserve(liveBytes_);
    for (CellRef& cell : cells_) {
        // Source cells have length 0 too; skipping them keeps the marker in their offset.
        if (cell.length == 0) continue;
        const std::uint32_t offset = static_cast<std::uint32_t>(pool.size());
        pool.append(pool_, cell.offset, cell.length);
        cell.offset = offset;
    }
    pool_ = std::move(pool);
}

// Returns whether there was anything to announce. Rows go first, so that the change signals after
// them use the row count the view now knows.
bool StringGridModel::SyncView() {
    bool changed = false;
    const int dataRows = rows_ - 1;
    if (dataRows > viewRows_) {
        // Qt takes an inclusive range: with 4 rows known and 10 grid rows, dataRows is 9 and rows
        // 4 to 8 are inserted.
        beginInsertRows({}, viewRows_, dataRows - 1);
        viewRows_ = dataRows;
        endInsertRows();
        changed = true;
    } else if (dataRows < viewRows_) {
        beginRemoveRows({}, dataRows, viewRows_ - 1);
        viewRows_ = dataRows;
        endRemoveRows();
        changed = true;
    }
    // Changed cells are not tracked singly, so one signal spans the whole table; with 5 grid
    // columns the last model column is 3.
    if (cellsChanged_ && viewRows_ > 0 && cols_ > 1)
        emit dataChanged(index(0, 0), index(viewRows_ - 1, cols_ - 2), {Qt::DisplayRole});
    if (captionsChanged_ && cols_ > 1) emit headerDataChanged(Qt::Horizontal, 0, cols_ - 2);
    if (fixedColumnChanged_ && viewRows_ > 0)
        emit headerDataChanged(Qt::Vertical, 0, viewRows_ - 1);
    changed = changed || cellsChanged_ || captionsChanged_ || fixedColumnChanged_;
    cellsChanged_ = captionsChanged_ = fixedColumnChanged_ = false;
    return changed;
}

QString StringGridModel::Text(int col, int row) const {
    const std::string_view text = CellUtf8(col, row);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

int StringGridModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : viewRows_;
}

int StringGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(cols_ - 1, 0);
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    // The view's first cell is the grid's column 1, row 1.
    return Text(index.column() + 1, index.row() + 1);
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    return orientation == Qt::Horizontal ? Text(section + 1, 0) : Text(0, section + 1);
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
