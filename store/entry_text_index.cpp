// Keeping the file's text index of the entries, and the queries it answers.
#include "store/entry_text_index.h"

#include "platform/db/ado.h"
#include "store/dm.h"
#include "store/entry_search.h"
#include "store/schema.h"
#include "store/shared_query.h"
#include "store/statements.h"

#include <algorithm>

namespace purso {

namespace {

const QString kTextIndex = QStringLiteral("Base_SZText");

// An FTS5 string: in double quotes, a double quote written twice.
QString Quoted(const QString& text) {
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

const QString& FillSql() {
    static const QString fill = [] {
        const auto& tables = LedgerVirtualTables();
        const auto index = std::find_if(tables.begin(), tables.end(),
                                        [](const auto& table) { return table.Name == kTextIndex; });
        return index->Fill;
    }();
    return fill;
}

// The index is kept on a query of its own: the shared one keeps what the
// write that changed the entries left on it.

// The highest rowid the index holds: every entry up to it is indexed, every
// entry past it is not yet (entries take rowids upward, and nothing but the
// fill of those past it, kIndexedTogether at a time, indexes one past it).
qint64 IndexedUpTo(TADOQuery& index) {
    TADOQuery& query = Prepare(index, {statements::kIndexedUpTo});
    query.Open();
    const auto upTo = qint64(query.FieldByName(QStringLiteral("W")).AsFloat());
    query.Close();
    return upTo;
}

int CountPastIndexed(TADOQuery& index, qint64 upTo) {
    TADOQuery& query = Prepare(index, {statements::kCountPastIndexed});
    BindFloat(query, QStringLiteral("upto"), double(upTo));
    query.Open();
    const int count = int(query.FieldByName(QStringLiteral("N")).AsFloat());
    query.Close();
    return count;
}

// The index's rows of one voucher number, found through the number's word;
// a number that is no single word (none of the program's making) by reading
// the index's own copy of every number.
void DropIndexed(TADOQuery& index, const QString& dh) {
    const bool oneWord = MayBeginVoucherNumber(dh);
    TADOQuery& query = Prepare(
        index, {oneWord ? statements::kDropIndexedNumber : statements::kDropIndexedOddNumber});
    if (oneWord) BindText(query, QStringLiteral("words"), QStringLiteral("DH : ") + Quoted(dh));
    BindText(query, QStringLiteral("dh"), dh);
    query.ExecSQL();
}

// The entries of the number that the index reaches, as they are now, through
// the index by day.
void IndexEntries(TADOQuery& index, const QString& dh, qint64 upTo) {
    TADOQuery& query = Prepare(index, {FillSql(), statements::kOfOneNumberUpTo});
    BindText(query, QStringLiteral("day"), dh.left(8));
    BindText(query, QStringLiteral("dh"), dh);
    BindFloat(query, QStringLiteral("upto"), double(upTo));
    query.ExecSQL();
}

void IndexPast(TADOQuery& index, qint64 upTo) {
    TADOQuery& query = Prepare(index, {FillSql(), statements::kPastIndexed});
    BindFloat(query, QStringLiteral("upto"), double(upTo));
    query.ExecSQL();
}

} // namespace

QString SpacedCharacters(const QString& text, int width) {
    const QList<uint> characters = text.toUcs4();
    QString spaced;
    for (qsizetype i = 0; i + width <= characters.size(); ++i) {
        for (qsizetype c = i; c < i + width; ++c) {
            const auto character = char32_t(characters[c]);
            spaced += QString::fromUcs4(&character, 1);
        }
        spaced += u' ';
    }
    return spaced;
}

bool IndexFinds(const QString& text) {
    const QList<uint> characters = text.toUcs4();
    return std::any_of(characters.begin(), characters.end(),
                       [](uint c) { return QChar::isLetterOrNumber(char32_t(c)); });
}

bool MayBeginVoucherNumber(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 0x80 && c.isLetterOrNumber();
    });
}

QString FileTextQuery(const QString& text) {
    const bool one = text.toUcs4().size() == 1;
    QString query = one ? QStringLiteral("Chars : ") + Quoted(SpacedCharacters(text))
                        : QStringLiteral("Pairs : ") + Quoted(SpacedCharacters(text, 2));
    if (MayBeginVoucherNumber(text)) query += QStringLiteral(" OR DH : ") + Quoted(text) + u'*';
    return query;
}

void UpdateEntryTextIndex(const QStringList& changedVoucherNumbers) {
    if (DM->ADOConnection1.Server()) return;
    // A query of its own: the shared one keeps the statement of the write.
    LedgerQuery index;
    // Read before any row is dropped: the entries past it stay for the fill
    // of those past the index.
    const qint64 upTo = IndexedUpTo(index);
    for (const QString& dh : changedVoucherNumbers) {
        DropIndexed(index, dh);
        IndexEntries(index, dh, upTo);
    }
}

void IndexAddedEntries() {
    if (DM->ADOConnection1.Server()) return;
    LedgerQuery index;
    const qint64 upTo = IndexedUpTo(index);
    if (CountPastIndexed(index, upTo) >= kIndexedTogether) IndexPast(index, upTo);
}

void RebuildEntryTextIndex(TADOConnection& ledger) {
    if (ledger.Server()) return;
    TADOQuery query;
    query.Connection = &ledger;
    for (const QString& statement : {statements::kClearTextIndex, FillSql()}) {
        query.SQL.Clear();
        query.SQL.Add(statement);
        query.ExecSQL();
    }
}

} // namespace purso
