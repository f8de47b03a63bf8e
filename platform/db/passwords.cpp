#include "platform/db/passwords.h"

#include "common/core/errors.h"

#include <sodium.h>

namespace {

// Interactive cost, yet well above the usual minimum for stored verifiers.
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = size_t{19} * 1024 * 1024;

void EnsureSodium() {
    static const int status = sodium_init();
    if (status < 0) throw EDatabaseError(QStringLiteral("密码库初始化失败"));
}

// Keeps the clear text out of freed memory once the hash work is done.
class SecretBytes {
public:
    explicit SecretBytes(const QString& text) : bytes_(text.toUtf8()) {}
    ~SecretBytes() { sodium_memzero(bytes_.data(), static_cast<size_t>(bytes_.size())); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    const char* data() const { return bytes_.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(bytes_.size()); }

private:
    QByteArray bytes_;
};

} // namespace

QByteArray HashPassword(const QString& password) {
    EnsureSodium();
    const SecretBytes secret(password);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, secret.data(), secret.size(), kOpsLimit, kMemLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw EDatabaseError(QStringLiteral("无法计算密码校验值：内存不足"));
    return QByteArray(out);
}

bool VerifyPassword(const QByteArray& hash, const QString& password) {
    EnsureSodium();
    const SecretBytes secret(password);
    return crypto_pwhash_str_verify(hash.constData(), secret.data(), secret.size()) == 0;
}
