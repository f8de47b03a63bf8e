// purso-initdb [--user U] [--password P] [--db-password D] [--if-absent] DIR
// Delivers a new ledger into DIR: Data/db.data, Purso.ini and Purso.conf.
// Existing files are never touched.
#include "common/core/errors.h"
#include "store/delivery.h"
#include "store/ledger_files.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {

// What a ledger is delivered with when no option says otherwise.
ConnectionSettings DefaultSettings() {
    return {QStringLiteral("aa"), QStringLiteral("846203"), QStringLiteral("5073482")};
}

void PrintError(const QString& text) {
    std::fprintf(stderr, "purso-initdb: %s\n", qPrintable(text));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Delivers a new Purso ledger: Data/db.data, Purso.ini and Purso.conf."));
    parser.addHelpOption();
    const ConnectionSettings defaults = DefaultSettings();
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Account user name."),
                                  QStringLiteral("U"), defaults.UserID);
    const QCommandLineOption password(QStringLiteral("password"),
                                      QStringLiteral("Account user password."), QStringLiteral("P"),
                                      defaults.Password);
    const QCommandLineOption dbPassword(QStringLiteral("db-password"),
                                        QStringLiteral("Database password."), QStringLiteral("D"),
                                        defaults.DatabasePassword);
    const QCommandLineOption ifAbsent(
        QStringLiteral("if-absent"),
        QStringLiteral("Do nothing (and succeed) when the database already exists."));
    parser.addOptions({user, password, dbPassword, ifAbsent});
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
        DeliverLedger(dir, ConnectionSettings{parser.value(user), parser.value(password),
                                              parser.value(dbPassword)});
    } catch (const Exception& e) {
        PrintError(e.Message());
        return 1;
    }
    return 0;
}
