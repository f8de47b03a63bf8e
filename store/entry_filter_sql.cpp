// The statements of a filter and an order on each engine.
#include "store/entry_filter_sql.h"

#include "common/core/numbers.h"
#include "common/roundfloat.h"
#include "platform/db/ado.h"
#include "platform/db/sql_dialect.h"
#include "store/dm.h"
#include "store/entry_text_index.h"
#include "store/schema.h"
#include "store/shared_query.h"
#include "store/statements.h"

#include <algorithm>

namespace purso {

namespace {

// The server's translate() replaces the nth letter of the first text with the nth of the second,
// so both must keep the same length and order.
const QString kAsciiUpper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString kAsciiLower = QStringLiteral("abcdefghijklmnopqrstuvwxyz");

// Letters A–Z in lower case, every other character as it is: the one
// folding both engines share (SQLite's lower() folds no other).
QString FoldAscii(const QString& text) {
    QString folded = text;
    for (QChar& c : folded)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    return folded;
}

// Collects conditions together with the values they use: Parameter records a value and returns its
// marker, such as :type, for the caller to put into the SQL. Finish joins the conditions with
// "and", so one that contains "or" must bring its own parentheses. A parameter name must be used
// for one value only within a statement.
class ConditionBuilder {
public:
    explicit ConditionBuilder(EntryEngine engine) : engine_(engine) {}

    void Add(const QString& condition) { conditions_ << condition; }
    QString Parameter(const QString& name, const QVariant& value) {
        statement_.Parameters.emplace_back(name, value);
        return u':' + name;
    }
    EntryEngine Engine() const { return engine_; }
    EntryStatement Finish(const QString& head, const QString& tail) {
        // Without conditions the "where" is left out too, so an empty filter reads the whole
        // table.
        statement_.Sql = head +
                         (conditions_.isEmpty() ? QString()
                                                : QStringLiteral(" where ") +
                                                      conditions_.join(QStringLiteral(" and "))) +
                         tail;
        return statement_;
    }

private:
    EntryEngine engine_;
    QStringList conditions_;
    EntryStatement statement_;
};

bool HoldsAsciiLetter(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    });
}

// Where the text is, as the engine's index is asked and the entry then
// checked against the text itself: letters A–Z folded in the column, unless
// the text holds none, whose every match the folding leaves where it is.
QString FoundInText(const QString& column, const QString& folded, bool letters,
                    EntryEngine engine) {
    if (!letters)
        return QStringLiteral("%1(%2,%3)>0")
            .arg(engine == EntryEngine::File ? QStringLiteral("instr") : QStringLiteral("strpos"),
                 column, folded);
    return engine == EntryEngine::File ? QStringLiteral("instr(lower(%1),%2)>0").arg(column, folded)
                                       : QStringLiteral("strpos(translate(%1,'%3','%4'),%2)>0")
                                             .arg(column, folded, kAsciiUpper, kAsciiLower);
}

// Matches the text inside the remark or the item, or at the start of the voucher number. The
// index, where it can serve the text, only narrows the candidates; the comparison with the columns
// themselves still decides.
void AddTextCondition(ConditionBuilder& where, const QString& text) {
    const QString folded = where.Parameter(QStringLiteral("folded"), FoldAscii(text));
    const bool letters = HoldsAsciiLetter(text);
    // A null in one column does not hide a match in the other, since null or true is true in SQL.
    QString found =
        QStringLiteral("(%1 or %2)")
            .arg(FoundInText(QStringLiteral("Remark"), folded, letters, where.Engine()),
                 FoundInText(QStringLiteral("SZItem"), folded, letters, where.Engine()));
    const bool server = where.Engine() == EntryEngine::Server;
    // On the server the phrase query must hold together with the exact test. A text the index
    // cannot serve keeps the exact test alone, which gives the same kind of match without the
    // index's help.
    if (IndexFinds(text)) {
        if (server)
            found =
                QStringLiteral("(%1 @@ phraseto_tsquery('simple', %2) and %3)")
                    .arg(ServerTextIndexKey(),
                         where.Parameter(QStringLiteral("words"), SpacedCharacters(text)), found);
    }
    QString number;
    if (MayBeginVoucherNumber(text)) {
        // Typing sr2401 looks for numbers beginning with SR2401: DH like 'SR2401%' on the server,
        // the first six characters compared on a file.
        const QString prefix = text.toUpper();
        number = server ? QStringLiteral("DH like %1")
                              .arg(where.Parameter(QStringLiteral("numberlike"), prefix + u'%'))
                        : QStringLiteral("mid(DH,1,%1)=%2")
                              .arg(prefix.size())
                              .arg(where.Parameter(QStringLiteral("number"), prefix));
        // The number is an alternative to the whole text test, index condition included, so on the
        // server an entry that matches by its number alone is still found. The outer parentheses
        // keep this "or" from splitting the filter's other conditions.
        found = QStringLiteral("(%1 or %2)").arg(found, number);
    }
    // On a file, the entries the index finds and those past it, which it
    // does not hold yet (IndexAddedEntries): one list of rowids, which the
    // planner walks as it walks the index's alone.
    if (!server && IndexFinds(text))
        where.Add(QStringLiteral("rowid in (select rowid from Base_SZText where Base_SZText "
                                 "match %1 union all select rowid from Base_SZ where rowid>(%2))")
                      .arg(where.Parameter(QStringLiteral("match"), FileTextQuery(text)),
                           statements::kIndexedUpTo));
    where.Add(found);
}

// Each part of the filter that is set adds a condition, and an entry must meet them all. Both
// dates belong to the range.
void AddConditions(ConditionBuilder& where, const EntryFilter& filter) {
    if (!filter.AllDates) {
        where.Add(QStringLiteral("InDate>=#%1#").arg(FormatYMD(filter.From)));
        where.Add(QStringLiteral("InDate<=#%1#").arg(FormatYMD(filter.To)));
    }
    if (!filter.Type.isEmpty())
        where.Add(QStringLiteral("SZType=") + where.Parameter(QStringLiteral("type"), filter.Type));
    // Every item gets a marker of its own: three items give SZItem in (:item0,:item1,:item2). An
    // empty list means no restriction and must be skipped, because "in ()" is not valid on the
    // server.
    if (!filter.Items.isEmpty()) {
        QStringList markers;
        for (int i = 0; i < filter.Items.size(); ++i)
            markers << where.Parameter(QStringLiteral("item%1").arg(i), filter.Items[i]);
        where.Add(QStringLiteral("SZItem in (%1)").arg(markers.join(u',')));
    }
    // What is tested is whether a bound is given, not its value, so a bound of 0 still applies.
    // Both bounds are inclusive and are rounded to two places before the comparison.
    if (filter.MinAmount)
        where.Add(QStringLiteral("JE>=") +
                  where.Parameter(QStringLiteral("minje"), RoundFloat(2, *filter.MinAmount)));
    if (filter.MaxAmount)
        where.Add(QStringLiteral("JE<=") +
                  where.Parameter(QStringLiteral("maxje"), RoundFloat(2, *filter.MaxAmount)));
    // A text of blanks alone counts as no text and adds no condition.
    const QString text = filter.Text.trimmed();
    if (!text.isEmpty()) AddTextCondition(where, text);
}

QString SortColumn(EntrySortKey key) {
    switch (key) {
    case EntrySortKey::Date:
        return QStringLiteral("InDate");
    case EntrySortKey::Voucher:
        return QStringLiteral("DH");
    case EntrySortKey::Type:
        return QStringLiteral("SZType");
    case EntrySortKey::Item:
        return QStringLiteral("SZItem");
    case EntrySortKey::Amount:
        return QStringLiteral("JE");
    case EntrySortKey::Remark:
        // Remark shares the return after the switch, which also gives a column for a value outside
        // the listed keys.
        break;
    }
    return QStringLiteral("Remark");
}

// The key, then the date and the number ascending, then (on a file, whose
// numbers may repeat) the order the entries were stored in. Texts go by their
// bytes on both engines, an empty one first.
QString OrderSql(const EntrySort& sort, EntryEngine engine) {
    const QString column = SortColumn(sort.Key);
    const bool text = sort.Key == EntrySortKey::Type || sort.Key == EntrySortKey::Item ||
                      sort.Key == EntrySortKey::Remark;
    QString key = column;
    // The "C" collation compares bytes, as SQLite does by default; without it the server would
    // sort by its database's own collation.
    if (engine == EntryEngine::Server && text) key += QStringLiteral(" collate \"C\"");
    key += sort.Descending ? QStringLiteral(" desc") : QString();
    // PostgreSQL puts nulls last when ascending and first when descending, while SQLite does the
    // reverse; saying it outright gives both engines the same order. The clause has to follow
    // "desc".
    if (engine == EntryEngine::Server && text)
        key += sort.Descending ? QStringLiteral(" nulls last") : QStringLiteral(" nulls first");
    // By amount, descending, on a file this becomes JE desc,InDate,DH,rowid; by date it is
    // InDate,DH,rowid, as the key is not repeated among the ties. The ties stay ascending even
    // when the key descends.
    QStringList order{key};
    for (const QString& tie : {QStringLiteral("InDate"), QStringLiteral("DH")})
        if (tie != column) order << tie;
    // Makes the order complete on a file, so that equal rows do not change places between two
    // readings; on the server the unique DH already does so.
    if (engine == EntryEngine::File) order << QStringLiteral("rowid");
    return QStringLiteral(" order by ") + order.join(u',');
}

} // namespace

void EntryStatement::Bind(TADOQuery& query) const {
    for (const auto& [name, value] : Parameters) {
        // Just a double is bound as a number; a value of any other type goes in as its text, so an
        // amount must be handed to Parameter as a double.
        if (value.typeId() == QMetaType::Double)
            BindFloat(query, name, value.toDouble());
        else
            BindText(query, name, value.toString());
    }
}

EntryEngine OpenEngine() {
    // Asks the shared connection, so DM must have been created before this is called.
    return DM->ADOConnection1.Server() ? EntryEngine::Server : EntryEngine::File;
}

// A limit of 0 or less reads all the matching rows. The limit follows the order, so it keeps the
// first rows of the sorted list.
EntryStatement SelectEntriesSql(const EntryFilter& filter, const EntrySort& sort,
                                EntryEngine engine, const QString& columns, int limit) {
    ConditionBuilder where(engine);
    AddConditions(where, filter);
    return where.Finish(QStringLiteral("select %1 from Base_SZ").arg(columns),
                        OrderSql(sort, engine) +
                            (limit > 0 ? QStringLiteral(" limit %1").arg(limit) : QString()));
}

// Counts and adds up in one pass over the filter's entries. One 收入 of 10 and two entries of
// another type, of 3 and 4, give N=3, NI=1, SI=10 and SE=7. With no matching entry N is 0 but NI
// is null, as sum over no rows is in SQL.
EntryStatement AggregateSql(const EntryFilter& filter, EntryEngine engine) {
    ConditionBuilder where(engine);
    // Recorded once, though its marker stands in three places of the head; it is separate from the
    // filter's own :type.
    const QString income = where.Parameter(QStringLiteral("income"), QStringLiteral("收入"));
    const SqlDialect& dialect = engine == EntryEngine::File ? SqliteDialect() : PostgresDialect();
    // Each total turns the other side's amounts into null, which a sum passes over. Whatever is
    // not 收入 counts as expense.
    const QString head =
        QStringLiteral("select count(*) as N, sum(case when SZType=%1 then 1 else 0 end) as NI, "
                       "%2 as SI, %3 as SE from Base_SZ")
            .arg(income,
                 dialect.DecimalSum(QStringLiteral("case when SZType=%1 then JE end").arg(income)),
                 dialect.DecimalSum(
                     QStringLiteral("case when SZType=%1 then null else JE end").arg(income)));
    AddConditions(where, filter);
    return where.Finish(head, QString());
}

QString RowColumns(EntryEngine engine) {
    // The key comes first, under the alias K on both engines; on the server the number is
    // therefore read twice, as K and as DH.
    return KeyColumn(engine) + QStringLiteral(",DH,InDate,SZType,SZItem,JE,Remark");
}

QString KeyColumn(EntryEngine engine) {
    return engine == EntryEngine::File ? QStringLiteral("rowid as K") : QStringLiteral("DH as K");
}

} // namespace purso
