#pragma once
// Password hashes (Argon2id). No password is stored or compared in the clear.
#include <QByteArray>
#include <QString>

// A self-describing Argon2id hash string of the password, freshly salted.
QByteArray HashPassword(const QString& password);
// True when the password matches the hash string.
bool VerifyPassword(const QByteArray& hash, const QString& password);
