#include "platform/db/passwords.h"

#include "common/core/errors.h"

#include <QRegularExpression>
#include <QStringList>
#include <sodium.h>

namespace {

// Interactive cost, yet well above the usual minimum for stored verifiers.
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = size_t{19} * 1024 * 1024;

// The most a stored verifier may ask for: a crafted cost of 1 GiB and ten
// passes would make every start take seconds and a gigabyte before refusing.
constexpr unsigned long long kMaxOpsLimit = 10;
constexpr unsigned long long kMaxMemKiB = 256ULL * 1024;

// Why the stored string is refused, empty when its cost is acceptable.
QString CostProblem(const QByteArray& hash) {
    static const QRegularExpression format(
        QStringLiteral("^\\$argon2id\\$v=19\\$m=(\\d{1,10}),t=(\\d{1,10}),p=\\d{1,3}\\$"));
    const QRegularExpressionMatch match = format.match(QString::fromLatin1(hash));
    if (!match.hasMatch()) return QStringLiteral("不是本程序使用的 Argon2id 校验值");
    const unsigned long long memKiB = match.captured(1).toULongLong();
    const unsigned long long passes = match.captured(2).toULongLong();
    QStringList problems;
    if (memKiB > kMaxMemKiB)
        problems << QStringLiteral("所需内存 %1 MiB 超过上限 %2 MiB")
                        .arg((memKiB + 1023) / 1024)
                        .arg(kMaxMemKiB / 1024);
    if (passes > kMaxOpsLimit)
        problems << QStringLiteral("计算轮数 %1 超过上限 %2").arg(passes).arg(kMaxOpsLimit);
    return problems.join(QStringLiteral("，"));
}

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

bool VerifyPassword(const QByteArray& hash, const QString& password, const QString& owner) {
    const QString problem = CostProblem(hash);
    if (!problem.isEmpty())
        throw EDatabaseError(
            QStringLiteral("%1中的密码校验信息不可接受（%2），未作校验").arg(owner, problem));
    EnsureSodium();
    const SecretBytes secret(password);
    return crypto_pwhash_str_verify(hash.constData(), secret.data(), secret.size()) == 0;
}
