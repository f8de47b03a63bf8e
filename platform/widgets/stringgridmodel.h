#pragma once
// The cells of a TStringGrid: every text in one UTF-8 pool, each cell an
// (offset, length) pair into it, rows x columns in one flat vector. Row 0 and
// column 0 (the fixed ones) are shown by the view's headers; the model's own
// rows and columns are the grid's from 1 on.
//
// The view is told about changes in bursts (SyncView), so that a loader that
// grows the grid row by row costs one notification, not one per row; until
// then rowCount() reports what the view was last told.
#include "platform/widgets/gridcellsource.h"

#include <QAbstractTableModel>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class StringGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StringGridModel(QObject* parent = nullptr);

    int ColCount() const { return cols_; }
    int RowCount() const { return rows_; }
    void SetColCount(int count);
    void SetRowCount(int count);
    std::string_view CellUtf8(int col, int row) const;
    void SetCellUtf8(int col, int row, std::string_view text);
    // Rows first..first+count-1 (the grid's rows; grown to if need be) show
    // source's texts in columns 1 on, until a cell is written over. Cells that
    // still showed an earlier source take its texts into the pool first.
    void ShowRows(std::shared_ptr<const GridCellSource> source, int first, int count);
    bool InRange(int col, int row) const {
        return col >= 0 && col < cols_ && row >= 0 && row < rows_;
    }

    // Brings the view up to date with the cells; true when anything changed.
    bool SyncView();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct CellRef {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    // The offset of an empty cell that shows the source's text.
    static constexpr std::uint32_t kFromSource = 0xFFFFFFFFu;
    static bool FromSource(const CellRef& cell) { return cell.offset == kFromSource; }
    CellRef& Ref(int col, int row) { return cells_[std::size_t(row) * cols_ + col]; }
    const CellRef& Ref(int col, int row) const { return cells_[std::size_t(row) * cols_ + col]; }
    QString Text(int col, int row) const;
    void Compact();
    void TakeSourceTexts();
    void DropSourceWhenUnused();

    int cols_ = 0;
    int rows_ = 0;
    std::vector<CellRef> cells_;
    std::string pool_;
    std::shared_ptr<const GridCellSource> source_;
    std::size_t sourceCells_ = 0; // cells that show source_'s texts
    std::size_t liveBytes_ = 0;   // pool bytes still referenced by a cell
    int viewRows_ = 0;            // data rows the view knows of
    bool cellsChanged_ = false;
    bool captionsChanged_ = false;
    bool fixedColumnChanged_ = false;
};
