#include "platform/db/pg_schema_check.h"

#include "common/core/errors.h"
#include "platform/db/database_password.h"
#include "platform/db/pg_dialect.h"
#include "platform/db/pg_session.h"

#include <QMap>

namespace {

// Each object of a schema as one row: the name a message gives it and a key
// that holds everything about it that changes what the program's statements
// do. Oids of types, collations and operator classes compare as they are,
// since the reference is built in the same database. Texts the server writes
// back (defaults, index keys, constraints) name a table without its schema
// when it is the one the search_path finds first, which is the ledger's own
// while the ledger is described and the temporary one while the reference
// is. A sequence's column types and the flags are the same for both; a
// temporary table's persistence is not compared, an unlogged one is refused.
// What an extension brings (the case-blind text type, a statistics view that
// whoever keeps the server installed) is the server's, not the ledger's.
constexpr const char* kDescribeSchema = R"SQL(
with rels as (
  select c.oid, c.relname from pg_catalog.pg_class c
  where c.relnamespace = $1::oid and c.relkind not in ('i', 'I', 't') and not exists (
    select from pg_catalog.pg_depend e where e.classid = 'pg_catalog.pg_class'::pg_catalog.regclass
      and e.objid = c.oid and e.deptype = 'e')
)
select r.relname, pg_catalog.concat_ws(' ', 'relation', r.relname, c.relkind,
         c.relpersistence = 'u', c.relrowsecurity, c.relforcerowsecurity, c.reloftype <> 0)
  from rels r join pg_catalog.pg_class c on c.oid = r.oid
union all
select name, key from (
  select r.relname || '.' || a.attname as name,
         pg_catalog.concat_ws(' ', 'column', r.relname, a.attname,
           pg_catalog.row_number() over (partition by a.attrelid order by a.attnum),
           a.atttypid, a.atttypmod, a.attndims, a.attnotnull, a.attidentity, a.attgenerated,
           a.attcollation,
           coalesce(pg_catalog.pg_get_expr(d.adbin, d.adrelid), '-')) as key
    from rels r
    join pg_catalog.pg_attribute a on a.attrelid = r.oid and a.attnum > 0 and not a.attisdropped
    left join pg_catalog.pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum) cols
union all
select i.relname, pg_catalog.concat_ws(' ', 'index', i.relname, t.relname, am.amname,
         x.indisunique, x.indisprimary, x.indisexclusion, x.indimmediate, x.indisvalid,
         x.indnkeyatts, x.indcollation::text, x.indclass::text,
         x.indoption::text,
         (select pg_catalog.string_agg(pg_catalog.pg_get_indexdef(x.indexrelid, k, true), ', '
                                       order by k)
            from pg_catalog.generate_series(1, x.indnatts) k),
         coalesce(pg_catalog.pg_get_expr(x.indpred, x.indrelid), '-'))
  from pg_catalog.pg_index x
  join pg_catalog.pg_class i on i.oid = x.indexrelid
  join rels t on t.oid = x.indrelid
  join pg_catalog.pg_am am on am.oid = i.relam
union all
select t.relname || '.' || con.conname,
       pg_catalog.concat_ws(' ', 'constraint', t.relname, con.conname, con.contype,
         con.condeferrable, con.condeferred, con.convalidated, con.connoinherit,
         pg_catalog.pg_get_constraintdef(con.oid, true))
  from pg_catalog.pg_constraint con join rels t on t.oid = con.conrelid
union all
select t.relname || '.' || tg.tgname, 'trigger ' || t.relname || ' ' || tg.tgname
  from pg_catalog.pg_trigger tg join rels t on t.oid = tg.tgrelid
  where not tg.tgisinternal
union all
select t.relname || '.' || ru.rulename, 'rule ' || t.relname || ' ' || ru.rulename
  from pg_catalog.pg_rewrite ru join rels t on t.oid = ru.ev_class
  where ru.rulename <> '_RETURN'
union all
select t.relname || '.' || p.polname, 'policy ' || t.relname || ' ' || p.polname
  from pg_catalog.pg_policy p join rels t on t.oid = p.polrelid
union all
select child.relname, 'inherits ' || child.relname || ' ' || parent.relname
  from pg_catalog.pg_inherits h
  join pg_catalog.pg_class child on child.oid = h.inhrelid
  join pg_catalog.pg_class parent on parent.oid = h.inhparent
  where child.relnamespace = $1::oid or parent.relnamespace = $1::oid
union all
select p.oid::pg_catalog.regprocedure::text, 'function ' || p.oid::pg_catalog.regprocedure::text
  from pg_catalog.pg_proc p
  where p.pronamespace = $1::oid and not exists (
    select from pg_catalog.pg_depend e where e.classid = 'pg_catalog.pg_proc'::pg_catalog.regclass
      and e.objid = p.oid and e.deptype = 'e')
union all
select o.oid::pg_catalog.regoperator::text, 'operator ' || o.oid::pg_catalog.regoperator::text
  from pg_catalog.pg_operator o
  where o.oprnamespace = $1::oid and not exists (
    select from pg_catalog.pg_depend e
      where e.classid = 'pg_catalog.pg_operator'::pg_catalog.regclass
      and e.objid = o.oid and e.deptype = 'e')
union all
select ty.typname, 'type ' || ty.typname
  from pg_catalog.pg_type ty
  where ty.typnamespace = $1::oid and ty.typrelid = 0 and ty.typcategory <> 'A'
    and not exists (
    select from pg_catalog.pg_depend e where e.classid = 'pg_catalog.pg_type'::pg_catalog.regclass
      and e.objid = ty.oid and e.deptype = 'e')
)SQL";

QString CellText(const PgResult& result, int row, int column) {
    return QString::fromUtf8(PQgetvalue(result.get(), row, column));
}

PgResult Select(PgSession& session, const QByteArray& sql, const QString& shown,
                const QStringList& values = {}) {
    PgValues parameters;
    for (const QString& value : values) {
        parameters.Texts.push_back(value.toUtf8());
        parameters.Nulls.push_back(false);
    }
    return session.Run(sql, parameters, shown, false);
}

QString OneValue(PgSession& session, const char* sql) {
    PgResult result = Select(session, sql, QString::fromLatin1(sql));
    return PQntuples(result.get()) == 1 && !PQgetisnull(result.get(), 0, 0) ? CellText(result, 0, 0)
                                                                            : QString();
}

void SetSearchPath(PgSession& session, const QStringList& schemas, bool local) {
    Select(session,
           local ? "select pg_catalog.set_config('search_path', $1, true)"
                 : "select pg_catalog.set_config('search_path', $1, false)",
           QStringLiteral("set search_path"), {schemas.join(QStringLiteral(", "))});
}

// The schema of the extension that gives the ledger's case-blind text, quoted,
// when it lives apart from the ledger's: its type's operators must resolve.
QStringList ExtensionSchema(PgSession& session, const QString& quotedLedgerSchema) {
    const QString schema =
        OneValue(session, "select pg_catalog.quote_ident(n.nspname) from pg_catalog.pg_extension e "
                          "join pg_catalog.pg_namespace n on n.oid = e.extnamespace "
                          "where e.extname = 'citext'");
    if (schema.isEmpty() || schema == quotedLedgerSchema) return {};
    return {schema};
}

// The schema first, then the extension's; pg_temp named last, as it is
// otherwise searched first for tables.
void PinSearchPath(PgSession& session, const QString& quotedSchema) {
    SetSearchPath(session,
                  QStringList{quotedSchema} + ExtensionSchema(session, quotedSchema) +
                      QStringList{QStringLiteral("pg_temp")},
                  false);
}

// Every object of the schema, by its key; the value is its name for messages.
QMap<QString, QString> Describe(PgSession& session, const QString& namespaceOid) {
    PgResult rows =
        Select(session, kDescribeSchema, QStringLiteral("账本结构的描述"), {namespaceOid});
    QMap<QString, QString> objects;
    for (int row = 0; row < PQntuples(rows.get()); ++row)
        objects.insert(CellText(rows, row, 1), CellText(rows, row, 0));
    return objects;
}

// The names of the objects whose keys the other side lacks.
QStringList Unmatched(const QMap<QString, QString>& objects, const QMap<QString, QString>& other) {
    QStringList names;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it)
        if (!other.contains(it.key()) && !names.contains(it.value())) names << it.value();
    names.sort();
    return names;
}

struct Descriptions {
    QMap<QString, QString> Ledger;
    QMap<QString, QString> Reference;
};

// The ledger's schema as it is, then the reference: the ledger's tables made
// anew in the session's temporary schema (found first while they are made
// and described, with nothing of the ledger's schema on the path unless the
// extension lives there), inside the caller's transaction, which takes them back.
Descriptions DescribeBoth(PgSession& session, const QString& schemaSql) {
    Descriptions both;
    both.Ledger =
        Describe(session, OneValue(session, "select oid::text from pg_catalog.pg_namespace "
                                            "where nspname = current_schema()"));
    SetSearchPath(session,
                  QStringList{QStringLiteral("pg_temp")} + ExtensionSchema(session, QString()),
                  true);
    session.Execute(ServerLedgerTableStatements(schemaSql).join(QStringLiteral(";\n")));
    both.Reference =
        Describe(session, OneValue(session, "select pg_catalog.pg_my_temp_schema()::oid::text"));
    return both;
}

} // namespace

QStringList ServerStatements(const QString& sql) {
    QStringList statements;
    for (const QString& statement : sql.split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
        if (!statement.trimmed().isEmpty())
            statements << QString::fromUtf8(TranslateForServer(statement).Sql);
    return statements;
}

QStringList ServerLedgerTableStatements(const QString& schemaSql) {
    return ServerStatements(schemaSql) << PgMetaSchemaSql() << DatabasePasswordSchemaSql();
}

void PinLedgerSchema(PgSession& session) {
    // Nothing below may resolve a name through the login's own search_path.
    session.Execute(QStringLiteral("SET search_path = pg_catalog, pg_temp"));
    PgResult found = Select(session,
                            "select pg_catalog.quote_ident(n.nspname), n.nspname "
                            "from pg_catalog.pg_class c "
                            "join pg_catalog.pg_namespace n on n.oid = c.relnamespace "
                            "where c.relname = 'purso_meta' "
                            "and n.nspname !~ '^pg_(toast_)?temp_' order by 2",
                            QStringLiteral("账本所在的模式"));
    const int count = PQntuples(found.get());
    if (count == 0)
        throw EDatabaseError(
            QStringLiteral("数据库服务器“%1”上的数据库不是本程序的账本（没有账本信息表）")
                .arg(session.ServerName()));
    if (count > 1) {
        QStringList schemas;
        for (int row = 0; row < count; ++row)
            schemas << CellText(found, row, 1);
        throw EDatabaseError(QStringLiteral("数据库服务器“%1”上的数据库有多个模式含有账本（%2），"
                                            "无法确定使用哪一个，已拒绝打开")
                                 .arg(session.ServerName(), schemas.join(QStringLiteral("、"))));
    }
    PinSearchPath(session, CellText(found, 0, 0));
}

void PinNewLedgerSchema(PgSession& session) {
    const QString schema = OneValue(session, "select pg_catalog.quote_ident(current_schema())");
    if (schema.isEmpty())
        throw EDatabaseError(
            QStringLiteral("数据库服务器“%1”上没有可以建立账本的模式").arg(session.ServerName()));
    SetSearchPath(session, {schema, QStringLiteral("pg_temp")}, false);
    session.Execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
    PinSearchPath(session, schema);
}

void CheckServerLedgerSchema(PgSession& session, const QString& schemaSql, bool complete) {
    session.Execute(QStringLiteral("BEGIN"));
    Descriptions both;
    try {
        both = DescribeBoth(session, schemaSql);
    } catch (...) {
        if (!session.Lost()) session.Execute(QStringLiteral("ROLLBACK"));
        throw;
    }
    session.Execute(QStringLiteral("ROLLBACK"));
    const QStringList foreign = Unmatched(both.Ledger, both.Reference);
    if (!foreign.isEmpty())
        throw EDatabaseError(QStringLiteral("账本包含本程序以外的对象，已拒绝打开：") +
                             foreign.join(QStringLiteral("、")));
    const QStringList missing = complete ? Unmatched(both.Reference, both.Ledger) : QStringList();
    if (!missing.isEmpty())
        throw EDatabaseError(QStringLiteral("账本缺少本程序的对象，已拒绝打开：") +
                             missing.join(QStringLiteral("、")));
}
