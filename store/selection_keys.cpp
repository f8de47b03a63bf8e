#include "store/selection_keys.h"

#include "platform/db/ado.h"
#include "store/dm.h"
#include "store/shared_query.h"
#include "store/statements.h"

#include <vector>

namespace purso {

namespace {

// The file's temporary tables spill to their own file past this cache.
constexpr int kTempCacheKib = 256;

// The names of the tables no selection holds now; each may still be on the
// connection, empty, or gone with an earlier connection.
std::vector<QString>& FreeTables() {
    static std::vector<QString> names;
    return names;
}

QString TakeTable() {
    static int made = 0;
    std::vector<QString>& free = FreeTables();
    if (free.empty()) return QStringLiteral("Purso_SelectionKeys%1").arg(++made);
    QString name = free.back();
    free.pop_back();
    return name;
}

QString CreateSql(EntryEngine engine) {
    return engine == EntryEngine::File
               ? QStringLiteral("create temp table if not exists %1"
                                "(Pos integer primary key, K integer)")
               : QStringLiteral("create temporary table if not exists %1"
                                "(Pos bigint generated always as identity primary key, K text)");
}

QString ClearSql(EntryEngine engine) {
    return engine == EntryEngine::File ? QStringLiteral("delete from %1")
                                       : QStringLiteral("truncate table %1");
}

void Exec(TADOQuery& query, const QString& sql) {
    Prepare(query, {sql});
    query.ExecSQL();
}

void BindPosition(TADOQuery& query, const QString& name, qint64 position) {
    query.Parameters.ParamByName(name).Value = position;
}

} // namespace

SelectionKeys::SelectionKeys(TADOQuery& query, const EntryStatement& keys, EntryEngine engine)
    : query_(query), engine_(engine), table_(TakeTable()) {
    try {
        if (engine == EntryEngine::File)
            Exec(query, QStringLiteral("PRAGMA temp.cache_size=-%1").arg(kTempCacheKib));
        Exec(query, CreateSql(engine).arg(table_));
        Exec(query, ClearSql(engine).arg(table_));
        Prepare(query, {QStringLiteral("insert into %1(K) ").arg(table_) + keys.Sql});
        keys.Bind(query);
        query.ExecSQL();
        Prepare(query, {QStringLiteral("select min(Pos) as A, count(*) as N from %1").arg(table_)});
        query.Open();
        firstPos_ = qint64(query.FieldByName(QStringLiteral("A")).AsFloat());
        count_ = int(query.FieldByName(QStringLiteral("N")).AsFloat());
        query.Close();
    } catch (...) {
        FreeTables().push_back(table_);
        throw;
    }
}

// Emptied rather than dropped: a file refuses to drop a table while any of
// its statements is still reading. Nothing to empty once the data module or
// its connection is gone (the table went with it); a failure here leaves rows
// the connection drops when it closes, and the next holder empties the table
// first.
SelectionKeys::~SelectionKeys() {
    try {
        const bool open =
            DM && query_.Connection == &DM->ADOConnection1 && DM->ADOConnection1.Connected();
        if (open) Exec(query_, ClearSql(engine_).arg(table_));
    } catch (const EDatabaseError&) {
    }
    FreeTables().push_back(table_);
}

void SelectionKeys::OpenRows(TADOQuery& query, int first, int end) const {
    const QString join =
        engine_ == EntryEngine::File
            ? QStringLiteral("B.rowid as K from %1 T join Base_SZ B on B.rowid=T.K")
            : QStringLiteral("B.DH as K from %1 T join Base_SZ B on B.DH=T.K");
    Prepare(query, {QStringLiteral("select B.DH as DH, B.InDate as InDate, B.SZType as SZType, "
                                   "B.SZItem as SZItem, B.JE as JE, B.Remark as Remark, ") +
                    join.arg(table_) +
                    QStringLiteral(" where T.Pos>=:first and T.Pos<:end order by T.Pos")});
    BindPosition(query, QStringLiteral("first"), firstPos_ + first);
    BindPosition(query, QStringLiteral("end"), firstPos_ + end);
    query.Open();
}

int SelectionKeys::IndexOf(TADOQuery& query, const QString& dh) const {
    if (engine_ == EntryEngine::File) {
        Prepare(query, {QStringLiteral("select min(Pos) as P from %1 where K in (%2)")
                            .arg(table_, statements::kRowIdsOfNumber)});
        BindText(query, QStringLiteral("day"), dh.left(8));
    } else {
        Prepare(query, {QStringLiteral("select min(Pos) as P from %1 where K=:dh").arg(table_)});
    }
    BindText(query, QStringLiteral("dh"), dh);
    query.Open();
    const TField found = query.FieldByName(QStringLiteral("P"));
    const int index = found.IsNull() ? -1 : int(qint64(found.AsFloat()) - firstPos_);
    query.Close();
    return index;
}

} // namespace purso
