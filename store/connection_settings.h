#pragma once
// The three connection settings. They live in a settings file beside the
// program, readable by its owner only; the program's code carries none.
#include <QString>

struct ConnectionSettings {
    QString UserID;
    QString Password;         // the account (workgroup) user's password; the server login's
    QString DatabasePassword; // the ledger database's password
    // "sqlite" (the ledger file beside the program, when empty) or
    // "postgresql" (the shared ledger server named by the fields below).
    QString Engine{};
    QString Host{};
    QString Port{};
    QString Database{};
    QString User{};    // the server login
    QString Service{}; // a pg_service.conf entry, in place of the fields above
    QString SslMode{}; // "prefer" when empty
    QString SslRootCert{};
    QString ConnectTimeout{}; // seconds, 5 when empty
    bool OnServer() const;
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

// The connection string for the shared ledger server the settings name
// (Engine=postgresql): its provider, the server's items and the ledger's
// database password.
QString ServerConnectionString(const ConnectionSettings& settings);
// The settings for the server a libpq connection string names
// ("host=… port=… dbname=… user=…"); throws EDatabaseError on a text libpq
// cannot read.
ConnectionSettings ServerSettingsFromConninfo(const QString& conninfo);
