#pragma once
// The connection string of a ledger file, from the one template kept among the
// program's string resources: the start-up's connection and the server
// ledger's backups into a file both fill it.
#include <QString>

// The template, filled in the order its items appear: user password, user
// name, database path, account (workgroup) path, database password (the last
// always in double quotes, so it is filled with its quotes doubled).
extern const QString SConnectionStringTemplate;

struct FileLedgerLogin {
    QString DatabasePath;
    QString AccountPath;
    QString UserID;
    QString Password;
    QString DatabasePassword;
};

// Every value is written by the connection-string rules, so a password or a
// folder with ";", '"' or blanks at its ends reads back whole and can never
// add an item of its own.
QString FileLedgerConnectionString(const FileLedgerLogin& login);
