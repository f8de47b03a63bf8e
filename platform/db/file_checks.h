#pragma once
// Checks a database file's header before SQLite touches it, so that a file
// that is not ours (or is damaged) is refused and stays exactly as it was.
#include <QString>
#include <cstdint>

struct ExpectedFile {
    QString Kind; // how the error texts name the file, e.g. "数据库文件"
    std::int32_t ApplicationId;
    std::int32_t UserVersion; // the newest version this program reads
};

// Throws EDatabaseError naming the file: missing, empty, not an SQLite file,
// foreign, newer than this program, or shorter than its header says.
void CheckDatabaseFile(const QString& path, const ExpectedFile& expected);
