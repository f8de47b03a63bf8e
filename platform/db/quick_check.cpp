#include "platform/db/quick_check.h"

#include "common/core/errors.h"
#include "platform/db/ado.h"
#include "platform/db/sqlite_handle.h"

#include <QStringList>

namespace {

// How many virtual machine steps run between two looks at the stop request.
constexpr int kStepsBetweenStopChecks = 10000;

int StopRequested(void* stop) {
    return static_cast<std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}

bool IsDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The engine heads its findings with the name of the database checked,
// "*** in database main ***", which tells the user nothing.
QString WithoutDatabaseHeading(const QString& verdict) {
    QStringList lines = verdict.split(u'\n', Qt::SkipEmptyParts);
    lines.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("***")); });
    return lines.isEmpty() ? verdict : lines.join(u'\n');
}

} // namespace

QString DatabaseFilePath(const TADOConnection& connection) {
    if (!connection.Connected() || !connection.Handle()) return {}; // a server has no file
    const char* file = sqlite3_db_filename(connection.Handle(), "main");
    return file ? QString::fromUtf8(file) : QString();
}

QString QuickCheckFindings(const QString& path, std::stop_token stop) {
    SqliteDatabase db;
    try {
        db = OpenSqliteFile(path, SQLITE_OPEN_READONLY);
    } catch (const EDatabaseError&) {
        return {};
    }
    sqlite3_progress_handler(db.get(), kStepsBetweenStopChecks, StopRequested, &stop);
    sqlite3_stmt* raw = nullptr;
    // The first problem is enough to tell; the rest would only make the notice long.
    const int prepared = sqlite3_prepare_v2(db.get(), "PRAGMA quick_check(1)", -1, &raw, nullptr);
    SqliteStatement check(raw);
    if (prepared != SQLITE_OK) return IsDamage(prepared) ? SqliteMessage(db.get()) : QString();
    const int step = sqlite3_step(check.get());
    if (step != SQLITE_ROW) return IsDamage(step) ? SqliteMessage(db.get()) : QString();
    const QString verdict = ColumnText(check.get(), 0);
    return verdict == QStringLiteral("ok") ? QString() : WithoutDatabaseHeading(verdict);
}
