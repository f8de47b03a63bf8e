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

// Reads the file; a missing or incomplete file throws EDatabaseError.
ConnectionSettings LoadConnectionSettings(const QString& path);
// Refuses values the connection string cannot carry (";", '"', control
// characters) and an empty user name; throws EDatabaseError.
void CheckConnectionSettings(const ConnectionSettings& settings);
// Writes the file with owner-only permissions; an existing file is refused.
void SaveConnectionSettings(const QString& path, const ConnectionSettings& settings);
