/*
 * Walks the markers of a compiled statement, finds the parameter for each by name and binds its
 * value by the type the QVariant holds. Texts and dates go in as UTF-8 bytes held by the lease;
 * the first marker without a parameter, or value without a binding, ends the walk with an
 * exception.
 */
#include "platform/db/parameter_binding.h"

#include "common/core/errors.h"
#include "platform/db/sqlite_handle.h"

#include <QDate>

namespace {

// SQLite would take a null pointer as NULL; an empty text must stay ''.
void BindText(StatementLease& lease, int index, const QString& text) {
    // SQLITE_STATIC makes SQLite read these bytes where they lie instead of copying them, so the
    // lease has to own them, not this function.
    const QByteArray& utf8 = lease.KeepBound(text.toUtf8());
    const char* data = utf8.isNull() ? "" : utf8.constData();
    sqlite3_bind_text(lease.get(), index, data, static_cast<int>(utf8.size()), SQLITE_STATIC);
}

void BindValue(StatementLease& lease, int index, const TParameter& parameter,
               const QString& shownSql) {
    sqlite3_stmt* stmt = lease.get();
    const QVariant& value = parameter.Value;
    switch (value.typeId()) {
    // An invalid QVariant becomes NULL, while a null QString still has the type QString and is
    // stored as ''.
    case QMetaType::UnknownType:
        sqlite3_bind_null(stmt, index);
        return;
    case QMetaType::QString:
        BindText(lease, index, value.toString());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    case QMetaType::QDate:
        BindText(lease, index, value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        return;
    default:
        throw EDatabaseError(
            QStringLiteral("参数“%1”的值类型（%2）不能写入数据库\n语句：%3")
                .arg(parameter.Name, QString::fromUtf8(value.typeName()), shownSql));
    }
}

// Compared as UTF-8 against UTF-8: no QString per parameter and run.
TParameter* FindParameter(TParameters& parameters, QUtf8StringView name) {
    // Returns the first match when names repeat, and null when none fits.
    for (int i = 0; i < parameters.Count(); ++i)
        if (QAnyStringView::compare(parameters[i].Name, name, Qt::CaseInsensitive) == 0)
            return &parameters[i];
    return nullptr;
}

} // namespace

void BindParameters(StatementLease& lease, TParameters& parameters, const QString& shownSql) {
    sqlite3_stmt* stmt = lease.get();
    const int count = sqlite3_bind_parameter_count(stmt);
    // SQLite counts markers from 1, the parameter list from 0, hence index - 1 below.
    for (int index = 1; index <= count; ++index) {
        const char* marker = sqlite3_bind_parameter_name(stmt, index);
        // Skips the marker's leading colon; a bare "?" has no name and ends in the exception
        // below.
        const QUtf8StringView name = marker ? QUtf8StringView(marker + 1) : QUtf8StringView();
        // SQLite numbers the markers in the order the query lists its
        // parameters, so the one in place is tried before a search.
        TParameter* parameter = nullptr;
        // The place can be off because SQLite tells :a from :A. With the markers :a, :A, :B and
        // the parameters a, B, index 2 meets B, so the search finds a; index 3 is past the list,
        // so the search finds B.
        if (marker && index <= parameters.Count() &&
            QAnyStringView::compare(parameters[index - 1].Name, name, Qt::CaseInsensitive) == 0)
            parameter = &parameters[index - 1];
        else if (marker)
            parameter = FindParameter(parameters, name);
        if (!parameter)
            throw EDatabaseError(QStringLiteral("语句中的参数“%1”没有定义\n语句：%2")
                                     .arg(name.toString(), shownSql));
        BindValue(lease, index, *parameter, shownSql);
    }
}
