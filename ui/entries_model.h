#pragma once
// The "收支明细" table as a virtual model over an entry selection: it holds
// the filter and the order, the selection's count and totals, and only the
// pages of rows the view has asked for lately, so that a selection of a
// million entries costs the memory of a few screens. A click on a column's
// header selects the entries again in that column's order.
//
// Its rows are a window of at most kWindowRows of the selection's positions,
// from WindowFirst() on: a view keeps an item for every row it is given, so a
// million rows would cost it megabytes. EntriesScroller (ui/entries_scroller.h)
// moves the window as the user scrolls.
#include "store/entry_search.h"

#include <QAbstractTableModel>
#include <memory>
#include <vector>

class EntriesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The query grid's columns, in its order.
    enum Column : std::uint8_t { kVoucher, kDate, kType, kItem, kAmount, kRemark, kColumnCount };
    // Rows are fetched this many at a time; this many pages are kept.
    static constexpr int kPageRows = 128;
    static constexpr std::size_t kKeptPages = 8;
    // The rows a view is given at once.
    static constexpr int kWindowRows = 2048;

    explicit EntriesModel(QObject* parent = nullptr);

    // Selects the entries the filter keeps, in the order of the last click
    // (date, then voucher number, at first). A database error goes up and
    // leaves the model as it was.
    void Select(const purso::EntryFilter& filter);
    // The same filter again: after entries were changed, deleted or put back.
    void Reselect();
    const purso::EntryFilter& Filter() const { return filter_; }
    const purso::EntrySort& Sort() const { return sort_; }
    purso::SelectionTotals Totals() const;
    // The position in the selection of the entry with that voucher number,
    // -1 when the filter leaves it out.
    int PositionOf(const QString& dh) const;
    // The entry of the model's row, and the one at a position of the selection.
    const purso::EntryRow& Entry(int row) const;
    const purso::EntryRow& EntryAt(int position) const;
    // Every entry of the selection, of which the rows are a window.
    int SelectionCount() const;
    int WindowFirst() const { return windowFirst_; }
    // The window from about that position (held within the selection); the
    // view's current row and selection follow their entries, or are dropped
    // when the window leaves them out.
    void MoveWindow(int first);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    static purso::EntrySortKey KeyOf(int column);
    static int ColumnOf(purso::EntrySortKey key);

signals:
    // A new selection is shown (a filter, an order, a change of the entries).
    void Selected();

private:
    struct Page {
        int First = 0;
        std::vector<purso::EntryRow> Rows;
        quint64 LastUse = 0;
    };
    void Show(const purso::EntryFilter& filter, const purso::EntrySort& sort);
    const Page& PageOf(int position) const;

    purso::EntryFilter filter_;
    purso::EntrySort sort_;
    std::shared_ptr<const purso::EntrySelection> selection_;
    int windowFirst_ = 0;
    mutable std::vector<Page> pages_;
    mutable quint64 uses_ = 0;
};
