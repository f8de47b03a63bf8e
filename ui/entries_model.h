#pragma once
// The "收支明细" table as a virtual model over an entry selection: it holds
// the filter and the order, the selection's count and totals, and only the
// pages of rows the view has asked for lately, so that a selection of a
// million entries costs the memory of a few screens. A click on a column's
// header selects the entries again in that column's order.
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
    // The row of the entry with that voucher number, -1 when the filter leaves it out.
    int RowOf(const QString& dh) const;
    const purso::EntryRow& Entry(int row) const;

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
    const Page& PageOf(int row) const;

    purso::EntryFilter filter_;
    purso::EntrySort sort_;
    std::shared_ptr<const purso::EntrySelection> selection_;
    mutable std::vector<Page> pages_;
    mutable quint64 uses_ = 0;
};
