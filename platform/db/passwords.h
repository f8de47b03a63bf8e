#pragma once
// Password hashes (Argon2id). No password is stored or compared in the clear.
#include <QByteArray>
#include <QString>

// A self-describing Argon2id hash string of the password, freshly salted.
QByteArray HashPassword(const QString& password);
// True when the password matches the hash string. A stored string is read
// from a file that anyone may have crafted, so before any hashing it must be
// Argon2id with a cost this program accepts (at most 10 passes and 256 MiB);
// any other is refused with EDatabaseError naming owner (e.g. the file it
// came from, "数据库文件“PATH”").
bool VerifyPassword(const QByteArray& hash, const QString& password, const QString& owner);
