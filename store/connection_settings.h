#pragma once
// The three connection settings. They live in a settings file beside the
// program, readable by its owner only; the program's code carries none.
#include <QString>

struct ConnectionSettings {
    QString UserID;
    QString Password;         // the account (workgroup) user's password
    QString DatabasePassword; // the ledger database's password
};

// The settings file's name beside the program.
QString ConnectionSettingsFileName(); // "Purso.conf"

// Reads the file: one "name=value" a line, the value being all after the
// "=". A missing, unreadable, garbled or incomplete file throws EDatabaseError
// (a garbled one naming the line); a file that others may read or change is
// narrowed to its owner when it belongs to this user, else refused.
ConnectionSettings LoadConnectionSettings(const QString& path);
// Refuses values the file cannot carry (control characters, such as a line
// break) and an empty user name; throws EDatabaseError.
void CheckConnectionSettings(const ConnectionSettings& settings);
// Writes the file with owner-only permissions; an existing file is refused.
void SaveConnectionSettings(const QString& path, const ConnectionSettings& settings);
