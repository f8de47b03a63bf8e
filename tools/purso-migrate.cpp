// purso-migrate SOURCE_DIR --to-postgresql CONNINFO TARGET_DIR
// purso-migrate SOURCE_DIR --to-sqlite TARGET_DIR [--user U] [--password-file F]
// Copies the ledger of the program folder SOURCE_DIR into a new ledger for
// the program folder TARGET_DIR: on the empty server database that the libpq
// connection string names, or as a ledger file. The new ledger keeps the
// source's database password (or --db-password-file's). Entry counts, sums
// per type and the balance are compared, and reported; the source is only read.
#include "app/ledger_migration.h"
#include "app/program_folder.h"
#include "common/core/errors.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace {

void PrintError(const QString& text) {
    std::fprintf(stderr, "purso-migrate: %s\n", qPrintable(text));
}

QString ReadSecret(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("无法读取密码文件“%1”").arg(path));
    QByteArray bytes = file.readAll();
    if (bytes.endsWith('\n')) bytes.chop(1);
    if (bytes.endsWith('\r')) bytes.chop(1);
    return QString::fromUtf8(bytes);
}

ConnectionSettings TargetSettings(const QCommandLineParser& parser, const QString& sourceDir,
                                  const QString& conninfo) {
    const ConnectionSettings source = LoadConnectionSettings(
        (sourceDir.endsWith(u'/') ? sourceDir : sourceDir + u'/') + ConnectionSettingsFileName());
    ConnectionSettings target;
    if (!conninfo.isEmpty()) {
        target = ServerSettingsFromConninfo(conninfo);
    } else {
        target.UserID = source.OnServer() ? parser.value(QStringLiteral("user")) : source.UserID;
        // A new account file of the ledger's own: a password of its own, kept in its settings.
        target.Password = source.OnServer() ? FreshPassword() : source.Password;
    }
    if (parser.isSet(QStringLiteral("password-file")))
        target.Password = ReadSecret(parser.value(QStringLiteral("password-file")));
    target.DatabasePassword = parser.isSet(QStringLiteral("db-password-file"))
                                  ? ReadSecret(parser.value(QStringLiteral("db-password-file")))
                                  : source.DatabasePassword;
    return target;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Copies a Purso ledger between the ledger file and a PostgreSQL server."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("to-postgresql"),
         QStringLiteral("Onto the empty server database the libpq connection string C names."),
         QStringLiteral("C")},
        {QStringLiteral("to-sqlite"), QStringLiteral("Into a new ledger file.")},
        {QStringLiteral("user"), QStringLiteral("The new ledger file's account user."),
         QStringLiteral("U"), QStringLiteral("aa")},
        {QStringLiteral("password-file"),
         QStringLiteral("The account user's (or the server login's) password, from file F."),
         QStringLiteral("F")},
        {QStringLiteral("db-password-file"),
         QStringLiteral("The new ledger's database password, from file F (else the source's)."),
         QStringLiteral("F")},
    });
    parser.addPositionalArgument(QStringLiteral("SOURCE_DIR"),
                                 QStringLiteral("The program folder to copy from."));
    parser.addPositionalArgument(QStringLiteral("TARGET_DIR"),
                                 QStringLiteral("The program folder of the new ledger."));
    parser.process(app);
    const QStringList folders = parser.positionalArguments();
    const bool toServer = parser.isSet(QStringLiteral("to-postgresql"));
    if (folders.size() != 2 || toServer == parser.isSet(QStringLiteral("to-sqlite"))) {
        PrintError(
            QStringLiteral("give --to-postgresql C or --to-sqlite, and two folders (see --help)"));
        return 2;
    }
    try {
        const QString conninfo =
            toServer ? parser.value(QStringLiteral("to-postgresql")) : QString();
        const LedgerTotals totals = MigrateProgramFolder(
            folders[0], folders[1], TargetSettings(parser, folders[0], conninfo));
        std::printf("%s\n",
                    qPrintable(QStringLiteral("迁移完成，核对一致：") + TotalsText(totals)));
    } catch (const Exception& e) {
        PrintError(e.Message());
        return 1;
    }
    return 0;
}
