#include "store/connection_settings.h"

#include "common/core/errors.h"
#include "store/ledger_files.h"

#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kUserIdKey = QStringLiteral("UserID");
const QString kPasswordKey = QStringLiteral("Password");
const QString kDatabasePasswordKey = QStringLiteral("DatabasePassword");

// Values are written as they are; the connection string cannot carry ";",
// '"' or control characters, so those are refused rather than escaped.
void CheckValue(const QString& key, const QString& value) {
    for (const QChar c : value)
        if (c == u';' || c == u'"' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            throw EDatabaseError(
                QStringLiteral("连接设置“%1”含有不允许的字符（分号、双引号或控制字符）").arg(key));
}

QString SettingsText(const ConnectionSettings& settings) {
    return QStringLiteral("[Connection]\n%1=%2\n%3=%4\n%5=%6\n")
        .arg(kUserIdKey, settings.UserID, kPasswordKey, settings.Password, kDatabasePasswordKey,
             settings.DatabasePassword);
}

} // namespace

QString ConnectionSettingsFileName() {
    return purso::SettingsFileName();
}

void CheckConnectionSettings(const ConnectionSettings& settings) {
    if (settings.UserID.isEmpty())
        throw EDatabaseError(QStringLiteral("连接设置“%1”不能为空").arg(kUserIdKey));
    CheckValue(kUserIdKey, settings.UserID);
    CheckValue(kPasswordKey, settings.Password);
    CheckValue(kDatabasePasswordKey, settings.DatabasePassword);
}

ConnectionSettings LoadConnectionSettings(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(
            QStringLiteral("无法读取连接设置文件“%1”：%2").arg(path, file.errorString()));
    ConnectionSettings settings;
    QStringList found;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString text = line.endsWith(u'\r') ? line.chopped(1) : line;
        const qsizetype equals = text.indexOf(u'=');
        if (text.startsWith(u'[') || text.startsWith(u'#') || equals < 0) continue;
        const QString key = text.left(equals).trimmed();
        const QString value = text.mid(equals + 1);
        if (key.compare(kUserIdKey, Qt::CaseInsensitive) == 0)
            settings.UserID = value;
        else if (key.compare(kPasswordKey, Qt::CaseInsensitive) == 0)
            settings.Password = value;
        else if (key.compare(kDatabasePasswordKey, Qt::CaseInsensitive) == 0)
            settings.DatabasePassword = value;
        else
            continue;
        found.append(key.toLower());
    }
    for (const QString& key : {kUserIdKey, kPasswordKey, kDatabasePasswordKey})
        if (!found.contains(key.toLower()))
            throw EDatabaseError(QStringLiteral("连接设置文件“%1”缺少“%2”项").arg(path, key));
    return settings;
}

// The file is created owner-only before anything is written into it, so the
// passwords are never readable by others, not even for a moment.
void SaveConnectionSettings(const QString& path, const ConnectionSettings& settings) {
    CheckConnectionSettings(settings);
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        throw EDatabaseError(errno == EEXIST
                                 ? QStringLiteral("连接设置文件“%1”已存在").arg(path)
                                 : QStringLiteral("无法创建连接设置文件“%1”：%2")
                                       .arg(path, QString::fromLocal8Bit(strerror(errno))));
    QFile file;
    const bool written = file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) &&
                         file.write(SettingsText(settings).toUtf8()) >= 0 && file.flush();
    file.close();
    if (!written) {
        QFile::remove(path);
        throw EDatabaseError(QStringLiteral("无法写入连接设置文件“%1”").arg(path));
    }
}
