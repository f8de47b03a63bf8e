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
#include "tools/password_file.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {

// What a ledger is delivered with when no option says otherwise.
ConnectionSettings DefaultSettings() {
    // Filled by position: user name, account password, database password, the same order main uses
    // when it builds the settings for DeliverLedger. main also hands these three to the parser as
    // the defaults of --user, --password and --db-password.
    return {QStringLiteral("aa"), QStringLiteral("846203"), QStringLiteral("5073482")};
}
// Puts the tool's name before the message on stderr, so that stdout stays free for --help and
// --version.
void PrintError(const QString& text) {
    std::fprintf(stderr, "purso-initdb: %s\n", qPrintable(text));
}

// A password from its option or its file option, never both.
QString Password(const QCommandLineParser& parser, const QCommandLineOption& onCommandLine,
                 const QCommandLineOption& fromFile) {
    // An option left out still yields the default it was declared with, so this is the built-in
    // password when neither form was given.
    if (!parser.isSet(fromFile)) return parser.value(onCommandLine);
    // isSet ignores defaults: --password-file alone passes although --password has a default
    // value, and only a --password actually typed beside it is refused.
    if (parser.isSet(onCommandLine))
        throw EDatabaseError(
            QStringLiteral("--%1 与 --%2 只能给出其一")
                .arg(onCommandLine.names().constFirst(), fromFile.names().constFirst()));
    return ReadPasswordFile(parser.value(fromFile));
}

// Declared without a default value, so that isSet alone tells whether a file was named; the value
// of an absent option is an empty string.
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
    // Has to be set before parser.process, which prints it for --version and then exits.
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
                       "the server login's password from --password-file, never from C, where "
                       "every user of the machine could read it."),
        QStringLiteral("C"));
    parser.addOptions(
        {user, password, passwordFile, dbPassword, dbPasswordFile, ifAbsent, postgresql});
    parser.addPositionalArgument(QStringLiteral("DIR"),
                                 QStringLiteral("The program directory to deliver into."));
    // Ends the process itself for --help, --version and options it doesn't know, so the code below
    // sees only a command line that parsed.
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        PrintError(QStringLiteral("exactly one directory is needed (see --help)"));
        return 2;
    }
    QString dir = parser.positionalArguments().constFirst();
    // File names are appended to dir as plain text: "/srv/ledger" must become "/srv/ledger/", or
    // the database name would run into the folder's own.
    if (!dir.endsWith(u'/')) dir += u'/';
    // Comes before a password file is opened or standard input is read, so that a repeated run
    // succeeds even when its password file is gone.
    if (parser.isSet(ifAbsent) && QFileInfo::exists(dir + purso::LedgerDatabaseName())) return 0;
    try {
        // Standard input can be read to its end only once; the second password would come out
        // empty. Checked before either is read.
        if (parser.value(passwordFile) == kStandardInput &&
            parser.value(dbPasswordFile) == kStandardInput)
            throw EDatabaseError(QStringLiteral("标准输入只能提供一个密码"));
        if (parser.isSet(postgresql)) {
            ConnectionSettings settings = ServerSettingsFromCommandLine(parser.value(postgresql));
            // Without the file option the settings keep whatever password
            // ServerSettingsFromCommandLine left in them. Calling Password regardless would put
            // the ledger file's default account password in its place.
            if (parser.isSet(passwordFile))
                settings.Password = Password(parser, password, passwordFile);
            // Set in either case, falling back to the default database password, because a
            // connection string doesn't carry it.
            settings.DatabasePassword = Password(parser, dbPassword, dbPasswordFile);
            DeliverServerLedger(dir, settings);
            return 0;
        }
        // Members by position, as in DefaultSettings; --user and its default count only on this
        // path.
        DeliverLedger(dir, ConnectionSettings{parser.value(user),
                                              Password(parser, password, passwordFile),
                                              Password(parser, dbPassword, dbPasswordFile)});
    } catch (const Exception& e) {
        // Refusals thrown above, such as two sources for one password, end here with 1 like a
        // failed delivery; 2 is kept for a wrong number of directories.
        PrintError(e.Message());
        return 1;
    }
    return 0;
}
