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

// The entries of the number as they are now, through the index by day.
void IndexEntries(TADOQuery& index, const QString& dh) {
    TADOQuery& query = Prepare(index, {FillSql(), statements::kOfOneNumber});
    BindText(query, QStringLiteral("day"), dh.left(8));
    BindText(query, QStringLiteral("dh"), dh);
    query.ExecSQL();
}

} // namespace

QString SpacedCharacters(const QString& text) {
    QString spaced;
    spaced.reserve(text.size() * 2);
    for (const char32_t c : text.toUcs4()) {
        spaced += QString::fromUcs4(&c, 1);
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
    QString query = QStringLiteral("{Remark Item} : ") + Quoted(SpacedCharacters(text));
    if (MayBeginVoucherNumber(text)) query += QStringLiteral(" OR DH : ") + Quoted(text) + u'*';
    return query;
}

void UpdateEntryTextIndex(const QStringList& changedVoucherNumbers) {
    if (DM->ADOConnection1.Server()) return;
    // A query of its own: the shared one keeps the statement of the write.
    TADOQuery index;
    index.Connection = &DM->ADOConnection1;
    for (const QString& dh : changedVoucherNumbers) {
        DropIndexed(index, dh);
        IndexEntries(index, dh);
    }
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
