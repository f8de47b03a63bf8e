// The ledger of the program folder copied whole onto the other engine, into
// a new ledger of a second program folder: onto an empty database of a
// PostgreSQL server, or into a new ledger file. The copy is checked by its
// counts, its sums per type and its balance; the source is only read.
#include "app/ledger_migration.h"
#include "app/program_folder.h"
#include "app/single_instance.h"
#include "store/dm.h"
#include "store/ledger_files.h"
#include "tools/password_file.h"
#include "tools/purso-cli.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kToServer = QStringLiteral("to-postgresql");
const QString kToFile = QStringLiteral("to-sqlite");
const QString kUser = QStringLiteral("user");
const QString kPasswordFile = QStringLiteral("password-file");
const QString kDatabasePasswordFile = QStringLiteral("db-password-file");

QString WithSlash(const QString& dir) {
    const QString absolute = QFileInfo(dir).absoluteFilePath();
    return absolute.endsWith(u'/') ? absolute : absolute + u'/';
}

// --to-sqlite names the new program folder, or the ledger file in it
// (FOLDER/Data/db.data), which is what a user who thinks of "the file" gives.
QString FileTargetFolder(const QString& given) {
    const QString path = QDir::cleanPath(QFileInfo(given).absoluteFilePath());
    const QString ledgerFile = u'/' + purso::LedgerDatabaseName();
    if (path.endsWith(ledgerFile)) return WithSlash(path.chopped(ledgerFile.size()));
    return WithSlash(path);
}

// The new ledger's settings: the server the connection string names, or a
// file ledger with an account of its own. Its database password is the
// source's unless a file gives another.
ConnectionSettings TargetSettings(const CommandParser& parser, const QString& sourceDir) {
    const ConnectionSettings source =
        LoadConnectionSettings(sourceDir + ConnectionSettingsFileName());
    ConnectionSettings target;
    if (parser.IsSet(kToServer)) {
        target = ServerSettingsFromCommandLine(parser.Value(kToServer));
    } else {
        target.UserID = source.OnServer() ? parser.Value(kUser) : source.UserID;
        // A server ledger has no account file to take over: the new one gets
        // a password of its own, kept in its settings as a delivered one is.
        target.Password = source.OnServer() ? FreshPassword() : source.Password;
    }
    if (parser.IsSet(kPasswordFile))
        target.Password = ReadPasswordFile(parser.Value(kPasswordFile));
    target.DatabasePassword = parser.IsSet(kDatabasePasswordFile)
                                  ? ReadPasswordFile(parser.Value(kDatabasePasswordFile))
                                  : source.DatabasePassword;
    return target;
}

QString TargetFolder(const CommandParser& parser) {
    if (parser.IsSet(kToServer) == parser.IsSet(kToFile))
        throw UsageError(QStringLiteral("须给出 --to-postgresql 或 --to-sqlite 之一"));
    if (parser.IsSet(kToFile)) {
        parser.Positionals(0);
        return FileTargetFolder(parser.Value(kToFile));
    }
    return WithSlash(parser.Positionals(1).constFirst());
}

} // namespace

int RunMigrate(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("purso-cli migrate --to-postgresql 连接串 [--password-file 文件] "
                       "[--db-password-file 文件] 新文件夹\n"
                       "      purso-cli migrate --to-sqlite 新文件夹 [--user 用户] "
                       "[--password-file 文件] [--db-password-file 文件]"),
        QStringLiteral(
            "把账本整个迁移到另一种数据库：PostgreSQL 服务器上的空数据库，或新的账本文件。"
            "为新文件夹建立新账本，在一个事务中复制全部收支记录、收支项目、导入记录和余额，"
            "再核对记录条数、各类型的合计和余额。原账本只读不改；Purso 窗口开着时也可以迁移。"
            "核对不一致或失败时，不留下新账本，改正原因后可以用同一目标再试。"),
        QStringLiteral(
            "  purso-cli migrate --to-postgresql 'host=192.168.1.10 dbname=purso user=family' "
            "~/Purso-服务器\n"
            "  purso-cli --dir ~/Purso-服务器 migrate --to-sqlite ~/Purso-文件"));
    parser.Add(ValueOption(kToServer,
                           QStringLiteral("迁移到该 libpq 连接串所指的空数据库，如 "
                                          "'host=… port=… dbname=… user=…'。"),
                           QStringLiteral("连接串")));
    parser.Add(ValueOption(
        kToFile,
        QStringLiteral("迁移为该程序文件夹中的新账本文件（Data/db.data；也可直接给出该文件）。"),
        QStringLiteral("文件夹")));
    parser.Add(QCommandLineOption(
        kUser, QStringLiteral("从服务器迁移为账本文件时，新账本的用户名；默认为 aa。"),
        QStringLiteral("用户"), QStringLiteral("aa")));
    parser.Add(ValueOption(kPasswordFile,
                           QStringLiteral("从该文件读取服务器登录的密码（--to-postgresql）"
                                          "或新账本用户的密码（--to-sqlite）。"),
                           QStringLiteral("文件")));
    parser.Add(ValueOption(kDatabasePasswordFile,
                           QStringLiteral("从该文件读取新账本的数据库密码；默认与原账本相同。"),
                           QStringLiteral("文件")));
    parser.AddPositional(
        QStringLiteral("新文件夹"),
        QStringLiteral("--to-postgresql 时，写入连接设置 Purso.conf 的程序文件夹。"));
    if (!parser.Parse(arguments)) return kExitDone;
    const QString targetDir = TargetFolder(parser);
    if (QFileInfo(targetDir) == QFileInfo(programDir))
        throw EDatabaseError(QStringLiteral("新文件夹不能是原账本所在的程序文件夹"));
    const ConnectionSettings target = TargetSettings(parser, programDir);
    // A folder a window has open is never written to; the source is read
    // beside a window through a read-only connection.
    const SingleInstanceLock targetLock(targetDir);
    if (targetLock.Outcome() == SingleInstanceLock::State::HeldByAnother)
        throw EDatabaseError(QStringLiteral("Purso 已在运行，不能同时打开两个。"));
    const LedgerSession source(programDir, LedgerAccess::Read);
    const LedgerTotals totals = CopyLedgerToNewFolder(DM->ADOConnection1, targetDir, target);
    PrintOut(QStringLiteral("已把账本迁移到“%1”。").arg(targetDir));
    PrintOut(QStringLiteral("核对一致：原账本与新账本均为") + TotalsText(totals) + u'。');
    return kExitDone;
}
