// A selection of entries: keys in order, rows a page at a time, totals by the
// engine's aggregates; and the filtered listing.
#include "store/entry_search.h"

#include "common/roundfloat.h"
#include "platform/db/ado.h"
#include "store/entry_filter_sql.h"
#include "store/listing_rows.h"
#include "store/selection_keys.h"
#include "store/shared_query.h"

#include <algorithm>

namespace purso {

namespace {

// The first rows are read with a limit, as a screen asks for them; past
// this many the selection writes every key once into a temporary table of
// the connection and reads the rows by their positions there.
constexpr int kMostHeadRows = 1000;
QString AmountText(double amount) {
    return CentText(RoundFloat(2, amount));
}

QString AmountPart(const EntryFilter& filter) {
    if (filter.MinAmount && filter.MaxAmount)
        return QStringLiteral("金额 %1 至 %2 元")
            .arg(AmountText(*filter.MinAmount), AmountText(*filter.MaxAmount));
    if (filter.MinAmount)
        return QStringLiteral("金额不少于 %1 元").arg(AmountText(*filter.MinAmount));
    if (filter.MaxAmount)
        return QStringLiteral("金额不超过 %1 元").arg(AmountText(*filter.MaxAmount));
    return {};
}

// The columns of an entry's row, each found by its name once for all the
// rows read.
struct RowFields {
    explicit RowFields(const TADOQuery& query)
        : DH(query.FieldByName(QStringLiteral("DH"))),
          Date(query.FieldByName(QStringLiteral("InDate"))),
          Type(query.FieldByName(QStringLiteral("SZType"))),
          Item(query.FieldByName(QStringLiteral("SZItem"))),
          Amount(query.FieldByName(QStringLiteral("JE"))),
          Remark(query.FieldByName(QStringLiteral("Remark"))) {}

    EntryRow Read() const {
        EntryRow row;
        row.DH = DH.AsString();
        if (!Date.IsNull()) row.Date = DateTimeToDate(Date.AsDateTime());
        row.Type = Type.AsString();
        row.Item = Item.AsString();
        row.Amount = Amount.AsFloat();
        row.Remark = Remark.AsString();
        return row;
    }

    TField DH, Date, Type, Item, Amount, Remark;
};

void Run(TADOQuery& query, const EntryStatement& statement) {
    Prepare(query, {statement.Sql});
    statement.Bind(query);
    query.Open();
}

} // namespace

QString EntryFilter::Describe() const {
    QStringList parts;
    if (!Type.isEmpty()) parts << QStringLiteral("类型：") + Type;
    if (!Items.isEmpty()) parts << QStringLiteral("项目：") + Items.join(QStringLiteral("、"));
    if (!Text.trimmed().isEmpty()) parts << QStringLiteral("包含“%1”").arg(Text.trimmed());
    if (const QString amounts = AmountPart(*this); !amounts.isEmpty()) parts << amounts;
    return parts.isEmpty() ? QStringLiteral("全部记录") : parts.join(QStringLiteral("；"));
}

bool EntryFilter::KeepsEverything() const {
    return AllDates && KeepsEveryEntryOfItsDays();
}

bool EntryFilter::KeepsEveryEntryOfItsDays() const {
    return Type.isEmpty() && Items.isEmpty() && Text.trimmed().isEmpty() && !MinAmount &&
           !MaxAmount;
}

struct EntrySelection::State {
    EntryEngine Engine = OpenEngine();
    LedgerQuery Query;
    std::optional<SelectionTotals> Totals;
    int Count = 0;
    // The first rows, while no key has been read.
    std::vector<EntryRow> Head;
    int HeadLimit = 0;
    // Every key, on the connection, once the first rows are passed.
    std::unique_ptr<SelectionKeys> Keys;
};

EntrySelection::EntrySelection(EntryFilter filter, EntrySort sort)
    : filter_(std::move(filter)), sort_(sort), state_(std::make_unique<State>()) {}

EntrySelection::~EntrySelection() = default;

namespace {

SelectionTotals ReadTotals(TADOQuery& query, int& count) {
    SelectionTotals totals;
    count = int(query.FieldByName(QStringLiteral("N")).AsFloat());
    totals.IncomeCount = int(query.FieldByName(QStringLiteral("NI")).AsFloat());
    totals.ExpenseCount = count - totals.IncomeCount;
    totals.Income = query.FieldByName(QStringLiteral("SI")).AsFloat();
    totals.Expense = query.FieldByName(QStringLiteral("SE")).AsFloat();
    return totals;
}

} // namespace

SelectionTotals EntrySelection::Totals() const {
    State& state = *state_;
    if (!state.Totals) {
        Run(state.Query, AggregateSql(filter_, state.Engine));
        state.Totals = ReadTotals(state.Query, state.Count);
        state.Query.Close();
    }
    return *state.Totals;
}

int EntrySelection::Count() const {
    Totals();
    return state_->Count;
}

namespace {

// The rows of the open query, expected about that many; the query is closed after.
std::vector<EntryRow> ReadOpenRows(TADOQuery& query, int expected) {
    std::vector<EntryRow> rows;
    rows.reserve(std::size_t(expected));
    const RowFields fields(query);
    for (; !query.Eof(); query.Next())
        rows.push_back(fields.Read());
    query.Close();
    return rows;
}

std::vector<EntryRow> ReadHead(TADOQuery& query, const EntryFilter& filter, const EntrySort& sort,
                               EntryEngine engine, int limit) {
    Run(query, SelectEntriesSql(filter, sort, engine, RowColumns(engine), limit));
    return ReadOpenRows(query, limit);
}

// The rows of the keys at [first, end) on the connection, in the keys' order;
// a key whose entry is gone since gives none.
std::vector<EntryRow> ReadByPositions(TADOQuery& query, const SelectionKeys& keys, int first,
                                      int end) {
    keys.OpenRows(query, first, end);
    return ReadOpenRows(query, end - first);
}

} // namespace

std::vector<EntryRow> EntrySelection::Fetch(int first, int count) const {
    State& state = *state_;
    if (first < 0 || count <= 0) return {};
    const int end = first + count;
    if (!state.Keys && end <= kMostHeadRows) {
        // Read again, further, only while the last read filled its limit.
        if (end > state.HeadLimit && int(state.Head.size()) == state.HeadLimit) {
            // The first read is the screen asked for; each further one twice as far.
            state.HeadLimit = std::min(kMostHeadRows, state.HeadLimit == 0 ? end : 2 * end);
            state.Head = ReadHead(state.Query, filter_, sort_, state.Engine, state.HeadLimit);
        }
        const int last = std::min(end, int(state.Head.size()));
        return first >= last
                   ? std::vector<EntryRow>{}
                   : std::vector<EntryRow>(state.Head.begin() + first, state.Head.begin() + last);
    }
    ReadKeys();
    const int last = std::min(end, state.Keys->Count());
    return first >= last ? std::vector<EntryRow>{}
                         : ReadByPositions(state.Query, *state.Keys, first, last);
}

void EntrySelection::ReadKeys() const {
    State& state = *state_;
    if (state.Keys) return;
    const EntryStatement keys =
        SelectEntriesSql(filter_, sort_, state.Engine, KeyColumn(state.Engine));
    state.Keys = std::make_unique<SelectionKeys>(state.Query, keys, state.Engine);
    state.Head = {};
}

int EntrySelection::IndexOf(const QString& dh) const {
    State& state = *state_;
    if (!state.Keys)
        for (std::size_t i = 0; i < state.Head.size(); ++i)
            if (state.Head[i].DH == dh) return int(i);
    ReadKeys();
    return state.Keys->IndexOf(state.Query, dh);
}

std::shared_ptr<const EntrySelection> SelectEntries(const EntryFilter& filter,
                                                    const EntrySort& sort) {
    return std::make_shared<const EntrySelection>(filter, sort);
}

namespace {

// The range a filtered listing names: the filter's days, or those of its rows.
ListingQuery RangeOf(const EntryFilter& filter, const ListingRows& rows) {
    const bool partial = !filter.KeepsEveryEntryOfItsDays();
    if (!filter.AllDates) return {filter.From, filter.To, partial};
    constexpr int kDate = 2;
    std::string_view first, last;
    for (int row = 1, count = rows.GridRowCount(); row <= count; ++row) {
        const std::string_view date = rows.CellUtf8(kDate, row);
        if (first.empty() || date < first) first = date;
        if (last.empty() || date > last) last = date;
    }
    if (first.empty()) return {.Partial = partial};
    return {ParseYMD(QString::fromUtf8(first.data(), qsizetype(first.size()))),
            ParseYMD(QString::fromUtf8(last.data(), qsizetype(last.size()))), partial};
}

} // namespace

std::shared_ptr<const Listing> ListFiltered(const EntryFilter& filter, const EntrySort& sort) {
    const EntryStatement statement =
        SelectEntriesSql(filter, sort, OpenEngine(), QStringLiteral("*"));
    TADOQuery& shared = PrepareShared({statement.Sql});
    statement.Bind(shared);
    shared.Open();
    auto rows = std::make_shared<const ListingRows>(shared, ListingRows::Order::AsRead);
    return std::make_shared<const Listing>(RangeOf(filter, *rows), rows);
}

} // namespace purso
