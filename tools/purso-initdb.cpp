// purso-initdb [--user U] [--password P | --password-file F]
//              [--db-password D | --db-password-file F] [--if-absent]
//              [--empty-catalogue] DIR
// Delivers a new ledger into DIR: Data/db.data, Purso.ini and Purso.conf.
// Existing files are never touched. The ledger gets the default item
// catalogue unless --empty-catalogue asks for none.
// purso-initdb --postgresql CONNINFO [--password-file F]
//              [--db-password D | --db-password-file F] DIR
// Makes a new ledger on the server's empty database that the libpq
// connection string names, and writes DIR/Purso.conf to reach it.
#include "app/translations.h"
#include "common/core/errors.h"
#include "store/delivery.h"
#include "store/ledger_files.h"
#include "tools/command_parser.h"
#include "tools/password_file.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {

// What a ledger is delivered with when no option says otherwise.
ConnectionSettings DefaultSettings() {
    return {QStringLiteral("aa"), QStringLiteral("846203"), QStringLiteral("5073482")};
}
void PrintError(const QString& text) {
    std::fputs((QStringLiteral("purso-initdb: ") + text + u'\n').toUtf8().constData(), stderr);
}

// A password from its option or its file option, never both.
QString Password(const CommandParser& parser, const QCommandLineOption& onCommandLine,
                 const QCommandLineOption& fromFile) {
    const QString fileOption = fromFile.names().constFirst();
    if (!parser.IsSet(fileOption)) return parser.Value(onCommandLine.names().constFirst());
    if (parser.IsSet(onCommandLine.names().constFirst()))
        throw EDatabaseError(
            QStringLiteral("--%1 与 --%2 只能给出其一")
                .arg(onCommandLine.names().constFirst(), fromFile.names().constFirst()));
    return ReadPasswordFile(parser.Value(fileOption));
}

QCommandLineOption PasswordFileOption(const QString& name, const QString& whose) {
    return QCommandLineOption(
        name,
        QStringLiteral("从文件 F 读取%1（“-”为标准输入），密码就不会出现在进程列表中。"
                       "文件末尾的一个换行会去掉，空格保留。")
            .arg(whose),
        QStringLiteral("F"));
}

CommandParser InitDbParser() {
    return CommandParser(
        QStringLiteral("purso-initdb [选项] 文件夹\n"
                       "      purso-initdb --postgresql 连接串 [选项] 文件夹"),
        QStringLiteral(
            "为 Purso 建立新账本：Data/db.data、Purso.ini 和 Purso.conf；已有的文件不会被覆盖。\n"
            "新账本带有一份常用的收支项目（工资、餐饮、交通等），可在收支项目设置中修改；"
            "--empty-catalogue 建立没有收支项目的账本。\n"
            "用 --password 或 --db-password 给出的密码写在命令行上，工具运行期间本机的每个用户"
            "都能在进程列表（ps）中看到；--password-file 和 --db-password-file "
            "不把密码放在命令行上。"),
        QStringLiteral(
            "  purso-initdb ~/Purso\n"
            "  purso-initdb --password-file ~/口令.txt --db-password-file - /media/u盘/Purso\n"
            "  purso-initdb --postgresql \"host=nas dbname=purso user=family\" "
            "--password-file ~/口令.txt ~/Purso"));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    InstallChineseTranslations(app);
    const ConnectionSettings defaults = DefaultSettings();
    const QCommandLineOption user(QStringLiteral("user"),
                                  QStringLiteral("账户的用户名（默认 %1）").arg(defaults.UserID),
                                  QStringLiteral("U"), defaults.UserID);
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("账户的密码"),
                                      QStringLiteral("P"), defaults.Password);
    const QCommandLineOption passwordFile =
        PasswordFileOption(QStringLiteral("password-file"), QStringLiteral("账户的密码"));
    const QCommandLineOption dbPassword(QStringLiteral("db-password"), QStringLiteral("数据库密码"),
                                        QStringLiteral("D"), defaults.DatabasePassword);
    const QCommandLineOption dbPasswordFile =
        PasswordFileOption(QStringLiteral("db-password-file"), QStringLiteral("数据库密码"));
    const QCommandLineOption ifAbsent(QStringLiteral("if-absent"),
                                      QStringLiteral("数据库已存在时什么也不做，并算作完成"));
    const QCommandLineOption emptyCatalogue(QStringLiteral("empty-catalogue"),
                                            QStringLiteral("新账本不带收支项目"));
    const QCommandLineOption postgresql(
        QStringLiteral("postgresql"),
        QStringLiteral("在 PostgreSQL 服务器上、libpq 连接串 C（“host=... port=... dbname=... "
                       "user=...”）所指的空数据库里建立账本；服务器登录的密码只由 --password-file "
                       "给出，不写在 C 中，否则本机的每个用户都能看到"),
        QStringLiteral("C"));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("显示版本"));
    CommandParser parser = InitDbParser();
    for (const QCommandLineOption& option :
         {user, password, passwordFile, dbPassword, dbPasswordFile, ifAbsent, emptyCatalogue,
          postgresql, version})
        parser.Add(option);
    parser.AddPositional(QStringLiteral("文件夹"), QStringLiteral("要建立账本的程序文件夹"));
    QString dir;
    try {
        if (!parser.Parse(QCoreApplication::arguments())) return 0;
        if (parser.IsSet(QStringLiteral("version"))) {
            PrintOut(QStringLiteral("purso-initdb %1").arg(QStringLiteral(PURSO_VERSION)));
            return 0;
        }
        dir = parser.Positionals(1).constFirst();
    } catch (const UsageError& error) {
        PrintError(error.Message() + QStringLiteral("（见 purso-initdb --help）"));
        return 2;
    }
    if (!dir.endsWith(u'/')) dir += u'/';
    if (parser.IsSet(QStringLiteral("if-absent")) &&
        QFileInfo::exists(dir + purso::LedgerDatabaseName()))
        return 0;
    const DeliveredCatalogue catalogue = parser.IsSet(QStringLiteral("empty-catalogue"))
                                             ? DeliveredCatalogue::Empty
                                             : DeliveredCatalogue::Default;
    try {
        if (parser.Value(QStringLiteral("password-file")) == kStandardInput &&
            parser.Value(QStringLiteral("db-password-file")) == kStandardInput)
            throw EDatabaseError(QStringLiteral("标准输入只能提供一个密码"));
        if (parser.IsSet(QStringLiteral("postgresql"))) {
            ConnectionSettings settings =
                ServerSettingsFromCommandLine(parser.Value(QStringLiteral("postgresql")));
            if (parser.IsSet(QStringLiteral("password-file")))
                settings.Password = Password(parser, password, passwordFile);
            settings.DatabasePassword = Password(parser, dbPassword, dbPasswordFile);
            DeliverServerLedger(dir, settings, catalogue);
            return 0;
        }
        DeliverLedger(dir,
                      ConnectionSettings{parser.Value(QStringLiteral("user")),
                                         Password(parser, password, passwordFile),
                                         Password(parser, dbPassword, dbPasswordFile)},
                      catalogue);
    } catch (const Exception& e) {
        PrintError(e.Message());
        return 1;
    }
    return 0;
}
