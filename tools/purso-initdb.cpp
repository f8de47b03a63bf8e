// purso-initdb [--user U] [--password P | --password-file F]
//              [--db-password D | --db-password-file F] [--if-absent] DIR
// Delivers a new ledger into DIR: Data/db.data, Purso.ini and Purso.conf.
// Existing files are never touched.
// purso-initdb --postgresql CONNINFO [--password-file F]
//              [--db-password D | --db-password-file F] DIR
// Makes a new ledger on the server's empty database that the libpq
// connection string names, and writes DIR/Purso.conf to reach it.
#include "common/core/errors.h"
#include "store/delivery.h"
#include "store/ledger_files.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cstdio>

namespace {

// What a ledger is delivered with when no option says otherwise.
ConnectionSettings DefaultSettings() {
    return {QStringLiteral("aa"), QStringLiteral("846203"), QStringLiteral("5073482")};
}
const QString kStandardInput = QStringLiteral("-");

void PrintError(const QString& text) {
    std::fprintf(stderr, "purso-initdb: %s\n", qPrintable(text));
}

// The file's text less one line end at its end, so that a file written by
// `echo PW > F` and one without a line end both give PW; blanks are kept, as
// a password may begin or end with them.
QString ReadPasswordFile(const QString& name) {
    QFile file;
    const bool opened = name == kStandardInput
                            ? file.open(stdin, QIODevice::ReadOnly)
                            : (file.setFileName(name), file.open(QIODevice::ReadOnly));
    const QString shownName = name == kStandardInput ? QStringLiteral("标准输入") : name;
    QByteArray bytes = opened ? file.readAll() : QByteArray();
    if (!opened || file.error() != QFileDevice::NoError)
        throw EDatabaseError(
            QStringLiteral("无法读取密码文件“%1”：%2").arg(shownName, file.errorString()));
    if (bytes.endsWith('\n')) bytes.chop(1);
    if (bytes.endsWith('\r')) bytes.chop(1);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw EDatabaseError(QStringLiteral("密码文件“%1”不是 UTF-8 文本").arg(shownName));
    return text;
}

// A password from its option or its file option, never both.
QString Password(const QCommandLineParser& parser, const QCommandLineOption& onCommandLine,
                 const QCommandLineOption& fromFile) {
    if (!parser.isSet(fromFile)) return parser.value(onCommandLine);
    if (parser.isSet(onCommandLine))
        throw EDatabaseError(
            QStringLiteral("--%1 与 --%2 只能给出其一")
                .arg(onCommandLine.names().constFirst(), fromFile.names().constFirst()));
    return ReadPasswordFile(parser.value(fromFile));
}

QCommandLineOption PasswordFileOption(const QString& name, const QString& whose) {
    return QCommandLineOption(
        name,
        QStringLiteral("Read the %1 from file F (\"-\": standard input) instead, so that it never "
                       "shows in the process list. One line end at its end is dropped; blanks "
                       "are kept.")
            .arg(whose),
        QStringLiteral("F"));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(PURSO_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Delivers a new Purso ledger: Data/db.data, Purso.ini and Purso.conf.\n"
        "A password given with --password or --db-password stands on the command line, which "
        "every user of the machine can read in the process list (ps) while the tool runs; "
        "--password-file and --db-password-file keep it off the command line."));
    parser.addHelpOption();
    parser.addVersionOption();
    const ConnectionSettings defaults = DefaultSettings();
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Account user name."),
                                  QStringLiteral("U"), defaults.UserID);
    const QCommandLineOption password(QStringLiteral("password"),
                                      QStringLiteral("Account user password."), QStringLiteral("P"),
                                      defaults.Password);
    const QCommandLineOption passwordFile = PasswordFileOption(
        QStringLiteral("password-file"), QStringLiteral("account user password"));
    const QCommandLineOption dbPassword(QStringLiteral("db-password"),
                                        QStringLiteral("Database password."), QStringLiteral("D"),
                                        defaults.DatabasePassword);
    const QCommandLineOption dbPasswordFile =
        PasswordFileOption(QStringLiteral("db-password-file"), QStringLiteral("database password"));
    const QCommandLineOption ifAbsent(
        QStringLiteral("if-absent"),
        QStringLiteral("Do nothing (and succeed) when the database already exists."));
    const QCommandLineOption postgresql(
        QStringLiteral("postgresql"),
        QStringLiteral("Make the ledger on the PostgreSQL server's empty database that the libpq "
                       "connection string C names (\"host=... port=... dbname=... user=...\"); "
                       "the server login's password from C or --password-file."),
        QStringLiteral("C"));
    parser.addOptions(
        {user, password, passwordFile, dbPassword, dbPasswordFile, ifAbsent, postgresql});
    parser.addPositionalArgument(QStringLiteral("DIR"),
                                 QStringLiteral("The program directory to deliver into."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        PrintError(QStringLiteral("exactly one directory is needed (see --help)"));
        return 2;
    }
    QString dir = parser.positionalArguments().constFirst();
    if (!dir.endsWith(u'/')) dir += u'/';
    if (parser.isSet(ifAbsent) && QFileInfo::exists(dir + purso::LedgerDatabaseName())) return 0;
    try {
        if (parser.value(passwordFile) == kStandardInput &&
            parser.value(dbPasswordFile) == kStandardInput)
            throw EDatabaseError(QStringLiteral("标准输入只能提供一个密码"));
        if (parser.isSet(postgresql)) {
            ConnectionSettings settings = ServerSettingsFromConninfo(parser.value(postgresql));
            if (parser.isSet(passwordFile))
                settings.Password = Password(parser, password, passwordFile);
            settings.DatabasePassword = Password(parser, dbPassword, dbPasswordFile);
            DeliverServerLedger(dir, settings);
            return 0;
        }
        DeliverLedger(dir, ConnectionSettings{parser.value(user),
                                              Password(parser, password, passwordFile),
                                              Password(parser, dbPassword, dbPasswordFile)});
    } catch (const Exception& e) {
        PrintError(e.Message());
        return 1;
    }
    return 0;
}
