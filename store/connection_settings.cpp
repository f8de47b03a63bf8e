/*
 * Reads, checks and writes the settings file, whose form depends on Engine: three keys for a
 * ledger file, or the server's keys and the database password. Loading goes from an opened and
 * checked descriptor to bytes, then to lines, and puts each value into its field through a
 * pointer. Engine and the required keys are judged after the last line, as the keys may come in
 * any order. Saving checks the values before it creates the file. Failures go up as
 * EDatabaseError.
 */
#include "store/connection_settings.h"

#include "common/core/errors.h"
#include "store/ledger_files.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kUserIdKey = QStringLiteral("UserID");
const QString kPasswordKey = QStringLiteral("Password");
const QString kDatabasePasswordKey = QStringLiteral("DatabasePassword");

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
// Execute bits are left out: mode 0640 counts as open to others, while 0711 does not.
constexpr mode_t kOthersReadWrite = S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;

QString SystemError(int error) {
    return QString::fromLocal8Bit(strerror(error));
}

// A tab counts as a control character here; LineText lets it through by a test of its own, while
// CheckValue refuses it.
bool IsControl(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// The file holds one setting a line, so a value may hold anything but a
// control character; the connection string quotes whatever needs it.
void CheckValue(const QString& key, const QString& value) {
    for (const QChar c : value)
        if (IsControl(c))
            throw EDatabaseError(
                QStringLiteral("连接设置“%1”含有不允许的控制字符（如换行）").arg(key));
}

// The server's settings, in the file's order: key and field.
struct ServerKey {
    const char16_t* Key;
    // A pointer to the member lets one table serve writing, checking and finding the field of a
    // key.
    QString ConnectionSettings::*Field;
};
constexpr ServerKey kServerKeys[] = {{u"Host", &ConnectionSettings::Host},
                                     {u"Port", &ConnectionSettings::Port},
                                     {u"Database", &ConnectionSettings::Database},
                                     {u"User", &ConnectionSettings::User},
                                     {u"Password", &ConnectionSettings::Password},
                                     {u"Service", &ConnectionSettings::Service},
                                     {u"SslMode", &ConnectionSettings::SslMode},
                                     {u"SslRootCert", &ConnectionSettings::SslRootCert},
                                     {u"ConnectTimeout", &ConnectionSettings::ConnectTimeout}};
const QString kEngineKey = QStringLiteral("Engine");
const QString kServerEngine = QStringLiteral("postgresql");

// Empty server settings are left out, but the database password's line is written even when empty,
// because loading requires that key.
QString ServerSettingsText(const ConnectionSettings& settings) {
    QString text = QStringLiteral("[Connection]\n%1=%2\n").arg(kEngineKey, kServerEngine);
    for (const ServerKey& key : kServerKeys)
        if (!(settings.*key.Field).isEmpty())
            text += QStringLiteral("%1=%2\n").arg(QString::fromUtf16(key.Key), settings.*key.Field);
    return text + QStringLiteral("%1=%2\n").arg(kDatabasePasswordKey, settings.DatabasePassword);
}

QString SettingsText(const ConnectionSettings& settings) {
    if (settings.OnServer()) return ServerSettingsText(settings);
    // A single arg call replaces all the markers in one pass, so a password that contains "%2" is
    // written unchanged. Chained calls would replace it.
    return QStringLiteral("[Connection]\n%1=%2\n%3=%4\n%5=%6\n")
        .arg(kUserIdKey, settings.UserID, kPasswordKey, settings.Password, kDatabasePasswordKey,
             settings.DatabasePassword);
}

// Opens the file for reading; its passwords must be its owner's alone, so a
// file that others may read or change is narrowed to the owner when it is
// ours, and refused when it is not.
int OpenSettingsFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            throw EDatabaseError(QStringLiteral("连接设置文件不存在：%1").arg(path));
        throw EDatabaseError(
            QStringLiteral("无法读取连接设置文件“%1”：%2")
                .arg(path, error == EACCES ? QStringLiteral("没有读取权限") : SystemError(error)));
    }
    struct stat info {};
    // The checks go through the open descriptor and not the path, so they concern the very file
    // that is read afterwards, even if the path is given to another one meanwhile.
    const bool known = ::fstat(fd, &info) == 0;
    const bool openToOthers = known && (info.st_mode & kOthersReadWrite) != 0;
    // The tests build on each other: the mode means something only once fstat has succeeded, and
    // fchmod is tried only on a file of our own. Our file with mode 0644 becomes 0600 and is
    // accepted.
    QString refusal;
    if (!known)
        refusal = QStringLiteral("无法读取连接设置文件“%1”：%2").arg(path, SystemError(errno));
    else if (!S_ISREG(info.st_mode))
        refusal = QStringLiteral("连接设置文件“%1”不是普通文件").arg(path);
    else if (openToOthers && info.st_uid != ::geteuid())
        refusal = QStringLiteral("连接设置文件“%1”可被其他用户读取或修改，且不属于当前用户，"
                                 "已拒绝使用；请让文件的所有者把它设为仅本人可读写（chmod 600）")
                      .arg(path);
    else if (openToOthers && ::fchmod(fd, kOwnerOnly) != 0)
        refusal = QStringLiteral("无法把连接设置文件“%1”设为仅本人可读写：%2")
                      .arg(path, SystemError(errno));
    // From here the caller owns the descriptor; a refused file is closed before the throw.
    if (refusal.isEmpty()) return fd;
    ::close(fd);
    throw EDatabaseError(refusal);
}

QByteArray ReadSettingsFile(const QString& path) {
    const int fd = OpenSettingsFile(path);
    QFile file;
    // Once opened this way, the QFile closes the descriptor itself, also when the error below is
    // thrown.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw EDatabaseError(QStringLiteral("无法读取连接设置文件“%1”").arg(path));
    }
    QByteArray bytes = file.readAll();
    // readAll returns what it got before an error, so without this test a file cut short would
    // pass for a whole one.
    if (file.error() != QFileDevice::NoError)
        throw EDatabaseError(
            QStringLiteral("无法读取连接设置文件“%1”：%2").arg(path, file.errorString()));
    return bytes;
}

// One line of the file as text: UTF-8 without control characters (a tab
// aside), or none for anything else.
std::optional<QString> LineText(QByteArray line) {
    // Takes off the end of a CR LF line. One more carriage return before it would be refused as a
    // control character.
    if (line.endsWith('\r')) line.chop(1);
    // Each line has its own decoder, so a bad byte is reported for its own line. Splitting at the
    // newline byte beforehand cuts no character, as UTF-8 never uses that byte inside a longer
    // one.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(line);
    if (decoder.hasError()) return std::nullopt;
    for (const QChar c : text)
        if (IsControl(c) && c != u'\t') return std::nullopt;
    return text;
}

EDatabaseError LineError(const QString& path, qsizetype index, const QString& what) {
    return EDatabaseError(
        QStringLiteral("连接设置文件“%1”第%2行%3").arg(path, QString::number(index + 1), what));
}

// Section headings are skipped like comments, so keys count the same under any heading or none.
bool IsIgnored(const QString& line) {
    const QString text = line.trimmed();
    return text.isEmpty() || text.startsWith(u'#') || text.startsWith(u';') ||
           (text.startsWith(u'[') && text.endsWith(u']'));
}

// The pointer leads into the caller's settings and must not outlive them. Case is ignored, and
// nullptr means an unknown key.
QString* FieldOf(ConnectionSettings& settings, const QString& key) {
    if (key.compare(kEngineKey, Qt::CaseInsensitive) == 0) return &settings.Engine;
    // Password is passed over in the table, as the shared key below gives the same field for both
    // engines.
    for (const ServerKey& server : kServerKeys)
        if (key.compare(QString::fromUtf16(server.Key), Qt::CaseInsensitive) == 0 &&
            server.Field != &ConnectionSettings::Password)
            return &(settings.*server.Field);
    if (key.compare(kUserIdKey, Qt::CaseInsensitive) == 0) return &settings.UserID;
    if (key.compare(kPasswordKey, Qt::CaseInsensitive) == 0) return &settings.Password;
    if (key.compare(kDatabasePasswordKey, Qt::CaseInsensitive) == 0)
        return &settings.DatabasePassword;
    return nullptr;
}

} // namespace

bool ConnectionSettings::OnServer() const {
    return Engine.compare(kServerEngine, Qt::CaseInsensitive) == 0;
}

// The keys a file of the engine must have.
static QStringList RequiredKeys(const ConnectionSettings& settings) {
    // What counts is that the key is there: "Password=" with nothing after it is enough.
    if (settings.OnServer()) return {kDatabasePasswordKey};
    return {kUserIdKey, kPasswordKey, kDatabasePasswordKey};
}

QString ConnectionSettingsFileName() {
    return purso::SettingsFileName();
}

// An empty Engine passes and, as OnServer is then false, means the ledger file.
static void CheckEngine(const ConnectionSettings& settings) {
    if (!settings.Engine.isEmpty() && !settings.OnServer() &&
        settings.Engine.compare(QStringLiteral("sqlite"), Qt::CaseInsensitive) != 0)
        throw EDatabaseError(
            QStringLiteral("连接设置“%1”只能是“sqlite”或“postgresql”").arg(kEngineKey));
}

void CheckConnectionSettings(const ConnectionSettings& settings) {
    // After this Engine is empty or one of the two known names, so it needs no CheckValue.
    CheckEngine(settings);
    if (settings.OnServer()) {
        // Either one will do, since a service entry can name the database itself.
        if (settings.Database.isEmpty() && settings.Service.isEmpty())
            throw EDatabaseError(QStringLiteral("连接设置缺少“Database”或“Service”项"));
        for (const ServerKey& key : kServerKeys)
            CheckValue(QString::fromUtf16(key.Key), settings.*key.Field);
        CheckValue(kDatabasePasswordKey, settings.DatabasePassword);
        return;
    }
    // Only the user name must have a value; the passwords may be empty.
    if (settings.UserID.isEmpty())
        throw EDatabaseError(QStringLiteral("连接设置“%1”不能为空").arg(kUserIdKey));
    CheckValue(kUserIdKey, settings.UserID);
    CheckValue(kPasswordKey, settings.Password);
    CheckValue(kDatabasePasswordKey, settings.DatabasePassword);
}

// A line's value is all that follows its first "=", blanks included, since a
// password may begin or end with them. The texts name a line, never its value.
ConnectionSettings LoadConnectionSettings(const QString& path) {
    ConnectionSettings settings;
    QStringList found;
    // A file that ends in a newline gives an empty last piece, which IsIgnored skips.
    const QList<QByteArray> lines = ReadSettingsFile(path).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::optional<QString> text = LineText(lines[i]);
        if (!text) throw LineError(path, i, QStringLiteral("不是可读的文本，文件可能已损坏"));
        if (IsIgnored(*text)) continue;
        const qsizetype equals = text->indexOf(u'=');
        if (equals < 0) throw LineError(path, i, QStringLiteral("无法识别，应为“名称=值”"));
        // Blanks around the name are dropped, those of the value are not: "User = ann" gives the
        // key "User" and the value " ann".
        const QString key = text->left(equals).trimmed();
        QString* field = FieldOf(settings, key);
        if (!field) throw LineError(path, i, QStringLiteral("的“%1”不是连接设置项").arg(key));
        // "host" after "Host" is a repetition too, so no later line silently replaces an earlier
        // value.
        if (found.contains(key, Qt::CaseInsensitive))
            throw LineError(path, i, QStringLiteral("重复设置“%1”").arg(key));
        *field = text->mid(equals + 1);
        found.append(key);
    }
    CheckEngine(settings);
    for (const QString& key : RequiredKeys(settings))
        if (!found.contains(key, Qt::CaseInsensitive))
            throw EDatabaseError(QStringLiteral("连接设置文件“%1”缺少“%2”项").arg(path, key));
    return settings;
}

// The file is created owner-only before anything is written into it, so the
// passwords are never readable by others, not even for a moment.
void SaveConnectionSettings(const QString& path, const ConnectionSettings& settings) {
    // Comes before the file is created, so refused settings leave no file behind.
    CheckConnectionSettings(settings);
    // O_EXCL makes the call fail on an existing file, which stays untouched; the umask can only
    // narrow the mode given here.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
    if (fd < 0)
        throw EDatabaseError(
            errno == EEXIST
                ? QStringLiteral("连接设置文件“%1”已存在").arg(path)
                : QStringLiteral("无法创建连接设置文件“%1”：%2").arg(path, SystemError(errno)));
    QFile file;
    // The write may only fill a buffer, so a full disk can show as late as the flush; success
    // needs both.
    const bool written = file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) &&
                         file.write(SettingsText(settings).toUtf8()) >= 0 && file.flush();
    file.close();
    if (!written) {
        // The file is this call's own, as O_EXCL ensured. Left half written, it would also make
        // the next save fail as already existing.
        QFile::remove(path);
        throw EDatabaseError(QStringLiteral("无法写入连接设置文件“%1”").arg(path));
    }
}
