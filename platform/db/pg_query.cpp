#include "platform/db/pg_query.h"

#include "platform/db/pg_dialect.h"
#include "platform/db/pg_session.h"
#include "platform/db/result_set.h"

#include <QDate>
#include <QHash>

namespace {

// The program runs a handful of texts again and again; each is translated once.
const PgStatementText& Translated(const QString& text) {
    constexpr qsizetype kKeptTexts = 64;
    thread_local QHash<QString, PgStatementText> known;
    auto found = known.constFind(text);
    if (found != known.constEnd()) return found.value();
    if (known.size() >= kKeptTexts) known.clear();
    return known.insert(text, TranslateForServer(text)).value();
}

QByteArray ValueText(const TParameter& parameter, const QString& shown) {
    const QVariant& value = parameter.Value;
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().toUtf8();
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest text that reads back as the same double.
        return QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return QByteArray::number(value.toLongLong());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    default:
        throw EDatabaseError(QStringLiteral("参数“%1”的值类型（%2）不能写入数据库\n语句：%3")
                                 .arg(parameter.Name, QString::fromUtf8(value.typeName()), shown));
    }
}

PgValues BoundValues(const PgStatementText& statement, TParameters& parameters,
                     const QString& shown) {
    PgValues values;
    const QStringList& names = statement.ParameterNames;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The query lists its parameters in the text's order too: looked up
        // by name only when it does not (a statement of a thousand markers
        // would otherwise take a million comparisons a run).
        const bool inPlace = i < parameters.Count() &&
                             parameters[int(i)].Name.compare(names[i], Qt::CaseInsensitive) == 0;
        const TParameter& parameter =
            inPlace ? parameters[int(i)] : parameters.ParamByName(names[i]);
        const bool null = !parameter.Value.isValid();
        values.Nulls.push_back(null);
        values.Texts.push_back(null ? QByteArray() : ValueText(parameter, shown));
    }
    return values;
}

// A session whose server went away is dropped, so the next action connects afresh.
template <typename Work> auto OnSession(TADOConnection& connection, Work work) {
    PgSession* session = connection.Server();
    try {
        return work(*session);
    } catch (const EDatabaseError&) {
        if (session->Lost()) connection.Close();
        throw;
    }
}

} // namespace

std::unique_ptr<ResultSet> RunOnServer(TADOConnection& connection, const QString& text,
                                       TParameters& parameters) {
    const PgStatementText& statement = Translated(text);
    const PgValues values = BoundValues(statement, parameters, text);
    PgResult result = OnSession(connection, [&](PgSession& session) {
        return session.Run(statement.Sql, values, text, statement.Preparable);
    });
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) return nullptr;
    auto rows = std::make_shared<ResultRows>(DescribeServerColumns(result.get()));
    const int count = PQntuples(result.get());
    for (int row = 0; row < count; ++row)
        rows->AppendServerRow(result.get(), row);
    return ResultSet::FromRows(std::move(rows), text);
}

void ExecuteOnServer(TADOConnection& connection, const QString& sql) {
    OnSession(connection, [&](PgSession& session) { session.Execute(sql); });
}

void DeferOnServer(TADOConnection& connection, const QString& sql) {
    connection.Server()->Defer(sql);
}
