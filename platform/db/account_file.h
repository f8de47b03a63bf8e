#pragma once
// The account ("workgroup") file: an SQLite file of its own identity holding
// each user's name and an Argon2id hash of the user's password.
#include <QString>

// Writes a new account file with one user; an existing file is refused.
void CreateAccountFile(const QString& path, const QString& userId, const QString& password);

// Opens the file read-only and checks the user and password; throws
// EDatabaseError (naming the file, never the password) when they don't match.
void CheckAccount(const QString& path, const QString& userId, const QString& password);
