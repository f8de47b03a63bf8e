/*
 * Answers the view from a selection of entries fetched page by page. Select, Reselect and a header
 * click go through Show, which replaces filter, order, selection, window and pages in one model
 * reset. For a cell's text, data adds windowFirst_ to the row to get a position in the selection,
 * and PageOf finds or fetches the page holding it. Pages go by position, so they outlive a move of
 * the window and are cleared with the selection.
 */
#include "ui/entries_model.h"

#include "common/core/numbers.h"
#include "platform/widgets/guard.h"

#include <algorithm>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {

using purso::EntrySortKey;

struct ColumnSpec {
    const char16_t* Header;
    EntrySortKey Key;
};

// Indexed by Column, so the order must match that enum; KeyOf, ColumnOf and headerData rely on it.
constexpr std::array<ColumnSpec, EntriesModel::kColumnCount> kColumns{{
    {u"收支单号", EntrySortKey::Voucher},
    {u"日期", EntrySortKey::Date},
    {u"收支类型", EntrySortKey::Type},
    {u"收支项目", EntrySortKey::Item},
    {u"收支金额", EntrySortKey::Amount},
    {u"备注", EntrySortKey::Remark},
}};

// A remark of several lines is shown on the row's one line; its tooltip holds it as typed.
QString OneLine(QString text) {
    // The pair goes first, or a Windows line end would become two spaces.
    text.replace(u"\r\n"_s, u" "_s);
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text;
}

QString CellText(const purso::EntryRow& entry, int column) {
    switch (column) {
    case EntriesModel::kVoucher:
        return entry.DH;
    case EntriesModel::kDate:
        return entry.Date.toString(u"yyyy-MM-dd"_s);
    case EntriesModel::kType:
        return entry.Type;
    case EntriesModel::kItem:
        return entry.Item;
    case EntriesModel::kAmount:
        return FloatToStr(entry.Amount);
    case EntriesModel::kRemark:
        return OneLine(entry.Remark);
    default:
        return {};
    }
}

} // namespace

EntriesModel::EntriesModel(QObject* parent) : QAbstractTableModel(parent) {}

purso::EntrySortKey EntriesModel::KeyOf(int column) {
    return kColumns[static_cast<std::size_t>(std::clamp(column, 0, kColumnCount - 1))].Key;
}

int EntriesModel::ColumnOf(purso::EntrySortKey key) {
    const auto* found = std::find_if(kColumns.begin(), kColumns.end(),
                                     [key](const ColumnSpec& column) { return column.Key == key; });
    return static_cast<int>(found - kColumns.begin());
}

void EntriesModel::Select(const purso::EntryFilter& filter) {
    Show(filter, sort_);
}

void EntriesModel::Reselect() {
    // Show gets references to the very members it assigns, so it must not clear them before
    // reading its arguments.
    Show(filter_, sort_);
}

void EntriesModel::Show(const purso::EntryFilter& filter, const purso::EntrySort& sort) {
    // Selected before the model changes, so that a failure leaves the rows on view.
    std::shared_ptr<const purso::EntrySelection> selection = purso::SelectEntries(filter, sort);
    // The old pages and window refer to positions in the old selection, so all are replaced
    // together inside the reset. Selected follows it, when listeners can read the new counts.
    beginResetModel();
    filter_ = filter;
    sort_ = sort;
    selection_ = std::move(selection);
    windowFirst_ = 0;
    pages_.clear();
    endResetModel();
    emit Selected();
}

purso::SelectionTotals EntriesModel::Totals() const {
    return selection_ ? selection_->Totals() : purso::SelectionTotals{};
}

int EntriesModel::PositionOf(const QString& dh) const {
    return selection_ ? selection_->IndexOf(dh) : -1;
}

int EntriesModel::SelectionCount() const {
    return selection_ ? selection_->Count() : 0;
}

void EntriesModel::MoveWindow(int first) {
    // With 5000 entries the window starts at 2952 at most, so it stays full; with 2048 or fewer it
    // stays at 0.
    first = std::clamp(first, 0, std::max(0, SelectionCount() - kWindowRows));
    if (first == windowFirst_) return;
    // The rows keep their number; only the entries they show change.
    emit layoutAboutToBeChanged({}, VerticalSortHint);
    const int rows = rowCount();
    // Taken after the signal above, since views and selection models may create persistent indexes
    // while handling it.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        // Moving from 0 to 1000 turns row 1500 into row 500, the same entry; row 200 would become
        // -800 and gets an invalid index.
        const int row = index.row() + windowFirst_ - first;
        after << (row >= 0 && row < rows ? this->index(row, index.column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    windowFirst_ = first;
    emit layoutChanged({}, VerticalSortHint);
}

const EntriesModel::Page& EntriesModel::PageOf(int row) const {
    // Position 300 lies in the page from 256: 300 % 128 is 44, and 300 less 44 is 256.
    const int first = row - row % kPageRows;
    ++uses_;
    for (Page& page : pages_)
        if (page.First == first) {
            page.LastUse = uses_;
            return page;
        }
    // The page unused for longest makes room.
    if (pages_.size() >= kKeptPages)
        pages_.erase(
            std::min_element(pages_.begin(), pages_.end(),
                             [](const Page& a, const Page& b) { return a.LastUse < b.LastUse; }));
    pages_.push_back({first, selection_->Fetch(first, kPageRows), uses_});
    return pages_.back();
}

const purso::EntryRow& EntriesModel::Entry(int row) const {
    return EntryAt(windowFirst_ + row);
}

// The reference lasts until another page is fetched or the selection changes, as either can move
// or drop pages; copy the entry to keep it longer. A selection must exist, and at() throws for a
// position past the page's rows.
const purso::EntryRow& EntriesModel::EntryAt(int position) const {
    const Page& page = PageOf(position);
    return page.Rows.at(static_cast<std::size_t>(position - page.First));
}

int EntriesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::min(SelectionCount() - windowFirst_, kWindowRows);
}

int EntriesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant EntriesModel::data(const QModelIndex& index, int role) const {
    // Also keeps PageOf from using a null selection_: without one, rowCount is 0.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    switch (role) {
    case Qt::DisplayRole:
        return CellText(Entry(index.row()), index.column());
    case Qt::ToolTipRole:
        if (index.column() != kRemark) return {};
        return Entry(index.row()).Remark.isEmpty() ? QVariant() : Entry(index.row()).Remark;
    case Qt::TextAlignmentRole:
        if (index.column() != kAmount) return {};
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant EntriesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumnCount)
        return {};
    return QString::fromUtf16(kColumns[static_cast<std::size_t>(section)].Header);
}

// The header's click comes from the event loop: a failure is shown, and the rows stay.
void EntriesModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= kColumnCount) return;
    const purso::EntrySort sort{KeyOf(column), order == Qt::DescendingOrder};
    if (!selection_) {
        sort_ = sort; // the first selection comes in this order
        return;
    }
    // If SelectEntries throws, sort_ is unchanged, so a later Reselect still uses the old order.
    RunGuarded([&] { Show(filter_, sort); });
}
