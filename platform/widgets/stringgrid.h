#pragma once
// A string grid in the vocabulary the pages are written in: ColCount,
// RowCount, Cells(col, row), Row, a fixed header row 0 and fixed column 0,
// whole-row selection. A QTableView over a light model keeps a listing of a
// million rows fast and small: the cell texts live in one UTF-8 pool.
#include <QTableView>
#include <memory>
#include <string_view>

class GridCellSource;
class StringGridModel;

class TStringGrid : public QTableView {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget* parent = nullptr);
    ~TStringGrid() override;

    int ColCount() const;
    void SetColCount(int count);
    int RowCount() const; // the header row included
    void SetRowCount(int count);
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);
    // Fast path for loaders: writes a cell from UTF-8 text.
    void SetCellUtf8(int col, int row, std::string_view text);
    // Rows first..first+count-1 show source's texts in columns 1 on, without
    // a copy, until a cell is written over; the grid grows to them if need be.
    void ShowRows(std::shared_ptr<const GridCellSource> source, int first, int count);
    bool CellEmpty(int col, int row) const;
    // The cell's text as UTF-8, valid until the grid changes; empty outside the grid.
    std::string_view CellUtf8(int col, int row) const;
    int Row() const; // the current row
    void SetRow(int row);
    void SetDefaultRowHeight(int height);
    void SetDefaultColWidth(int width); // sets every column to the width
    void SetColWidths(int col, int width);
    int ColWidths(int col) const;

private:
    // Tells the view about changed cells and rows once per burst of changes,
    // when control returns to the event loop (or at once where the view's
    // state is read or set, as Row and SetRow do).
    void ScheduleSync();
    void SyncView();

    StringGridModel* model_;
    int fixedColWidth_ = 0;
    bool syncPending_ = false;
};
