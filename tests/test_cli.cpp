// purso-cli as scripts run it: a child process on a program folder, its
// output, its exit code and what the ledger holds afterwards.
#include "app/single_instance.h"
#include "platform/db/sqlite_handle.h"
#include "store/connection_settings.h"
#include "store/delivery.h"
#include "tests/fixtures/bill_files.h"
#include "tests/fixtures/cli_process.h"
#include "tests/fixtures/ledger_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// A delivered folder with a small catalogue and two entries, and no DM of
// its own: only the child processes open it.
class CliFolder {
public:
    CliFolder() {
        DeliverLedger(Dir(), LedgerFixture::DefaultSettings());
        Exec(u"insert into Base_SZItem(Item,Type) values('工资','收入'),('餐饮','支出'),"
             u"('交通','支出');"
             u"insert into Base_SZ(DH,ZTName,InDate,SZType,SZItem,JE,Remark) values"
             u"('SR240301001','A','2024-03-01','收入','工资',8000,''),"
             u"('ZC240302001','A','2024-03-02','支出','餐饮',35.5,'午饭');"
             u"update Base_ZT set JE=7964.5;"_s);
    }
    QString Dir() const { return dir_.path() + u'/'; }
    void Exec(const QString& sql) const {
        SqliteDatabase db = OpenSqliteFile(Dir() + u"Data/db.data"_s, SQLITE_OPEN_READWRITE);
        ExecuteStatements(db.get(), sql);
    }
    CliRun Run(const QStringList& arguments) const {
        return RunCli(QStringList{u"--dir"_s, Dir()} + arguments);
    }

private:
    QTemporaryDir dir_;
};

int Mode(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return -1;
    return static_cast<int>(info.st_mode & 0777);
}

QProcessEnvironment HomeEnvironment(const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home);
    environment.remove(u"XDG_DATA_HOME"_s);
    return environment;
}

// purso-cli copied into a folder of its own, as an installed program sits in /usr/bin.
QString CopiedCli(const QString& folder) {
    QDir().mkpath(folder);
    const QString copy = folder + u"/purso-cli"_s;
    QFile::copy(CliPath(), copy);
    return copy;
}

QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What a Python script prints, given the arguments and standard input: the
// files and the output read back by a reader we did not write.
QString Python(const QString& script, const QStringList& arguments = {},
               const QByteArray& input = {}) {
    QProcess python;
    python.start(u"/usr/bin/python3"_s, QStringList{u"-c"_s, script} + arguments);
    python.write(input);
    python.closeWriteChannel();
    if (!python.waitForFinished(30000)) return {};
    return QString::fromUtf8(python.readAllStandardOutput());
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT
private slots:
    void refusesBadInput_data();
    void refusesBadInput();
    void refusesNewerLedger();
    void addsAsTheEntryPageDoes();
    void listsInEveryFormat();
    void exportsFilesOthersRead_data();
    void exportsFilesOthersRead();
    void importsWithDefaultAndChosenItems();
    void backsUpAndRestores();
    void verifyTellsEveryCheck();
    void besideTheWindowOnlyReads();
    void helpForEveryCommand();
    void installedModeDeliversOnFirstStart();
    void installedModeNeverReplacesABrokenLedger();
    void portableModeWinsBesideData();
};

// Every refusal: its message and exit code, and the ledger as it was.
void TestCli::refusesBadInput_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown command") << QStringList{u"bogus"_s} << 2 << u"未知命令：bogus"_s;
    QTest::newRow("no command") << QStringList{} << 2 << u"缺少命令"_s;
    QTest::newRow("folder missing") << QStringList{u"--dir"_s} << 2 << u"--dir 后缺少文件夹"_s;
    QTest::newRow("unknown option") << QStringList{u"balance"_s, u"--bogus"_s} << 2 << u"bogus"_s;
    QTest::newRow("bad from") << QStringList{u"list"_s, u"--from"_s, u"2024-02-30"_s} << 2
                              << u"--from 的日期“2024-02-30”无效，应写成 yyyy-MM-dd"_s;
    QTest::newRow("bad date form")
        << QStringList{u"add"_s,      u"--type"_s, u"支出"_s,   u"--item"_s,    u"餐饮"_s,
                       u"--amount"_s, u"1"_s,      u"--date"_s, u"2024/03/05"_s}
        << 2 << u"--date 的日期“2024/03/05”无效"_s;
    QTest::newRow("amount abc") << QStringList{u"add"_s,  u"--type"_s,   u"支出"_s, u"--item"_s,
                                               u"餐饮"_s, u"--amount"_s, u"abc"_s}
                                << 1 << u"金额“abc”无效，只能由数字和一个小数点组成。"_s;
    QTest::newRow("negative amount")
        << QStringList{u"add"_s,  u"--type"_s,   u"支出"_s, u"--item"_s,
                       u"餐饮"_s, u"--amount"_s, u"-5"_s}
        << 1 << u"金额“-5”无效"_s;
    QTest::newRow("no amount") << QStringList{u"add"_s, u"--type"_s, u"收入"_s, u"--item"_s,
                                              u"工资"_s}
                               << 1 << u"请输入收入金额!"_s;
    QTest::newRow("lone point") << QStringList{u"add"_s,  u"--type"_s,   u"支出"_s, u"--item"_s,
                                               u"餐饮"_s, u"--amount"_s, u"."_s}
                                << 1 << u"请输入支出金额!"_s;
    QTest::newRow("no item") << QStringList{u"add"_s, u"--type"_s, u"支出"_s, u"--amount"_s, u"3"_s}
                             << 1 << u"请输入或选择支出项目!"_s;
    QTest::newRow("item of the other type")
        << QStringList{u"add"_s,  u"--type"_s,   u"收入"_s, u"--item"_s,
                       u"餐饮"_s, u"--amount"_s, u"3"_s}
        << 1 << u"没有收入项目“餐饮”，请先在收支项目页中添加。"_s;
    QTest::newRow("unknown type") << QStringList{u"add"_s,  u"--type"_s,   u"借出"_s, u"--item"_s,
                                                 u"餐饮"_s, u"--amount"_s, u"3"_s}
                                  << 2 << u"--type 只能是“收入”或“支出”"_s;
    QTest::newRow("unwritable output") << QStringList{u"export"_s,
                                                      u"--from"_s,
                                                      u"2024-03-01"_s,
                                                      u"--to"_s,
                                                      u"2024-03-31"_s,
                                                      u"-o"_s,
                                                      u"/nonexistent-folder/x.xlsx"_s}
                                       << 1 << u"导出失败："_s;
    QTest::newRow("unknown suffix")
        << QStringList{u"export"_s, u"-o"_s, u"/tmp/x.txt"_s} << 2 << u".xlsx、.csv 或 .pdf"_s;
    QTest::newRow("nothing to export")
        << QStringList{u"export"_s,     u"--from"_s, u"2020-01-01"_s, u"--to"_s,
                       u"2020-01-31"_s, u"-o"_s,     u"/tmp/x.csv"_s}
        << 1 << u"没有可导出的记录。"_s;
    QTest::newRow("unknown format")
        << QStringList{u"list"_s, u"--format"_s, u"xml"_s} << 2 << u"未知的输出格式“xml”"_s;
    QTest::newRow("missing bill") << QStringList{u"import"_s, u"/nonexistent-folder/bill.csv"_s}
                                  << 1 << u"无法打开文件“/nonexistent-folder/bill.csv”"_s;
    QTest::newRow("bad map") << QStringList{u"import"_s, u"x.csv"_s, u"--map"_s, u"餐饮"_s} << 2
                             << u"--map 应写成 类别=项目"_s;
    QTest::newRow("restore of no file")
        << QStringList{u"restore"_s, u"/nonexistent-folder/db.data"_s} << 1 << u"恢复备份失败："_s;
}

void TestCli::refusesBadInput() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const CliFolder folder;
    const QStringList entries = StoredEntries(folder.Dir());
    const CliRun run = folder.Run(arguments);
    QCOMPARE(run.ExitCode, exitCode);
    QVERIFY2(run.Err.startsWith(u"purso-cli: "_s) && run.Err.contains(message),
             qPrintable(run.Err));
    QCOMPARE(run.Out, QString());
    QCOMPARE(StoredEntries(folder.Dir()), entries);
    QCOMPARE(StoredBalance(folder.Dir()), u"7964.5"_s);
    QVERIFY(!QFile::exists(u"/tmp/x.csv"_s));
}

// A ledger written by a newer Purso is refused before it is touched.
void TestCli::refusesNewerLedger() {
    const CliFolder folder;
    folder.Exec(u"PRAGMA user_version=99"_s);
    QFile file(folder.Dir() + u"Data/db.data"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    for (const QStringList& arguments :
         {QStringList{u"balance"_s}, QStringList{u"add"_s, u"--type"_s, u"支出"_s, u"--item"_s,
                                                 u"餐饮"_s, u"--amount"_s, u"1"_s}}) {
        const CliRun run = folder.Run(arguments);
        QCOMPARE(run.ExitCode, 1);
        QVERIFY2(run.Err.contains(u"由更新版本的程序创建（版本 99）"_s), qPrintable(run.Err));
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestCli::addsAsTheEntryPageDoes() {
    const CliFolder folder;
    CliRun run =
        folder.Run({u"add"_s, u"--type"_s, u"支出"_s, u"--item"_s, u" 交通 "_s, u"--amount"_s,
                    u" 12.25 "_s, u"--date"_s, u"2024-03-02"_s, u"--remark"_s, u"地铁\n往返"_s});
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, u"ZC240302002\n"_s);
    run = folder.Run({u"add"_s, u"--type"_s, u"收入"_s, u"--item"_s, u"工资"_s, u"--amount"_s,
                      u"100"_s, u"--date"_s, u"2024-03-02"_s});
    QCOMPARE(run.Out, u"SR240302001\n"_s);
    QCOMPARE(StoredEntries(folder.Dir()),
             (QStringList{u"SR240301001|A|2024-03-01|收入|工资|8000.0|''"_s,
                          u"SR240302001|A|2024-03-02|收入|工资|100.0|''"_s,
                          u"ZC240302001|A|2024-03-02|支出|餐饮|35.5|'午饭'"_s,
                          u"ZC240302002|A|2024-03-02|支出|交通|12.25|'地铁\r\n往返'"_s}));
    QCOMPARE(StoredBalance(folder.Dir()), u"8052.25"_s);
    run = folder.Run({u"balance"_s});
    QCOMPARE(run.Out, u"8052.25 元\n"_s);
    run = folder.Run({u"balance"_s, u"--raw"_s});
    QCOMPARE(run.Out, u"8052.25\n"_s);
}

// The table lines up by display width, a Chinese character being two columns.
void TestCli::listsInEveryFormat() {
    const CliFolder folder;
    const QStringList range{u"list"_s, u"--from"_s, u"2024-03-01"_s, u"--to"_s, u"2024-03-31"_s};
    CliRun run = folder.Run(range);
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, u"收支单号     日期        收支类型  收支项目  收支金额  备注\n"
                      u"SR240301001  2024-03-01  收入      工资      8000      \n"
                      u"ZC240302001  2024-03-02  支出      餐饮      35.5      午饭\n"
                      u"\n"
                      u"合计收入：8000 元\n"
                      u"合计支出：35.5 元\n"_s);

    run = folder.Run(range + QStringList{u"--format"_s, u"json"_s});
    const QJsonObject json = QJsonDocument::fromJson(run.Out.toUtf8()).object();
    QCOMPARE(json[u"income"_s].toDouble(), 8000.0);
    QCOMPARE(json[u"expense"_s].toDouble(), 35.5);
    const QJsonArray entries = json[u"entries"_s].toArray();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[1][u"dh"_s].toString(), u"ZC240302001"_s);
    QCOMPARE(entries[1][u"amount"_s].toDouble(), 35.5);
    QCOMPARE(entries[1][u"remark"_s].toString(), u"午饭"_s);

    // Python's csv module reads what the csv form prints.
    folder.Exec(u"update Base_SZ set Remark='甲,\"乙\"' where DH='ZC240302001'"_s);
    run = folder.Run(range + QStringList{u"--format"_s, u"csv"_s});
    const QString parsed =
        Python(u"import csv,sys,json; print(json.dumps(list(csv.reader(sys.stdin))))"_s, {},
               run.Out.toUtf8());
    const QJsonArray rows = QJsonDocument::fromJson(parsed.toUtf8()).array();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].toArray()[0].toString(), u"收支单号"_s);
    QCOMPARE(rows[2].toArray()[5].toString(), u"甲,\"乙\""_s);
}

// Each file read back by a reader we did not write: {} in its command is the file.
void TestCli::exportsFilesOthersRead_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("reader");
    QTest::addColumn<QString>("seen");
    const QString python = u"/usr/bin/python3"_s;
    QTest::newRow("csv in gb18030")
        << u"三月.csv"_s << QStringList{u"--encoding"_s, u"gb18030"_s}
        << QStringList{python, u"-c"_s,
                       u"import csv,sys; r=list(csv.reader(open(sys.argv[1],encoding='gb18030')));"
                       u"print(len(r), r[2][3], r[2][4])"_s,
                       u"{}"_s}
        << u"3 餐饮 35.5\n"_s;
    QTest::newRow("workbook") << u"三月.xlsx"_s << QStringList{}
                              << QStringList{python, u"-c"_s,
                                             u"import openpyxl,sys; "
                                             u"ws=openpyxl.load_workbook(sys.argv[1]).active;"
                                             u"print(ws.cell(2,1).value, ws.cell(3,4).value)"_s,
                                             u"{}"_s}
                              << u"SR240301001 餐饮\n"_s;
    QTest::newRow("statement") << u"三月.pdf"_s << QStringList{}
                               << QStringList{u"pdftotext"_s, u"{}"_s, u"-"_s}
                               << u"2024-03-01至2024-03-31收支查询"_s;
}

void TestCli::exportsFilesOthersRead() {
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    QFETCH(QStringList, reader);
    QFETCH(QString, seen);
    const CliFolder folder;
    QTemporaryDir out;
    const QString path = out.filePath(name);
    const CliRun run = folder.Run(QStringList{u"export"_s, u"--from"_s, u"2024-03-01"_s, u"--to"_s,
                                              u"2024-03-31"_s, u"-o"_s, path} +
                                  options);
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, u"已导出 2 条记录到 %1\n"_s.arg(path));
    reader.replaceInStrings(u"{}"_s, path);
    QProcess process;
    process.start(reader.takeFirst(), reader);
    QVERIFY(process.waitForFinished(30000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY2(text.contains(seen), qPrintable(text));
}

// --dry-run shows the plan and stores nothing; the import then stores it,
// each category on the proposed item unless --map names another.
void TestCli::importsWithDefaultAndChosenItems() {
    const CliFolder folder;
    QTemporaryDir out;
    const QString bill = out.filePath(u"wechat.csv"_s);
    QFile file(bill);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(WeChatCsv({{u"2024-03-05 12:00:00"_s, u"餐饮"_s, u"面馆"_s, u"午饭"_s, u"支出"_s,
                           u"20.00"_s, u"支付成功"_s, u"T1"_s},
                          {u"2024-03-06 08:00:00"_s, u"出行"_s, u"地铁"_s, u"车票"_s, u"支出"_s,
                           u"4.00"_s, u"支付成功"_s, u"T2"_s}}));
    file.close();
    const QStringList before = StoredEntries(folder.Dir());

    CliRun run = folder.Run({u"import"_s, bill, u"--dry-run"_s, u"--map"_s, u"出行=交通"_s});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(run.Out.contains(u"将导入 2 条：收入 0 条 0 元，支出 2 条 24 元。"_s),
             qPrintable(run.Out));
    QVERIFY(run.Out.contains(u"支出：出行 → 交通\n"_s));
    QCOMPARE(StoredEntries(folder.Dir()), before);

    run = folder.Run({u"import"_s, bill, u"--map"_s, u"出行=交通"_s});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(run.Out.startsWith(u"已导入 2 条记录"_s), qPrintable(run.Out));
    const QStringList after = StoredEntries(folder.Dir());
    QCOMPARE(after.size(), 4);
    QVERIFY(after.filter(u"|2024-03-05|支出|餐饮|20.0|"_s).size() == 1);
    QVERIFY(after.filter(u"|2024-03-06|支出|交通|4.0|"_s).size() == 1);
    QCOMPARE(StoredBalance(folder.Dir()), u"7940.5"_s);

    run = folder.Run({u"import"_s, bill});
    QVERIFY2(run.Out.contains(u"已导入 0 条记录"_s), qPrintable(run.Out));
    QCOMPARE(StoredEntries(folder.Dir()), after);
}

void TestCli::backsUpAndRestores() {
    const CliFolder folder;
    CliRun run = folder.Run({u"backup"_s});
    QCOMPARE(run.ExitCode, 0);
    const QString backup = run.Out.section(u'“', 1).section(u'”', 0, 0);
    QVERIFY2(QFile::exists(backup) && backup.startsWith(folder.Dir() + u"Data/Backup/"_s),
             qPrintable(run.Out));
    const QStringList saved = StoredEntries(folder.Dir());
    folder.Run({u"add"_s, u"--type"_s, u"支出"_s, u"--item"_s, u"餐饮"_s, u"--amount"_s, u"9"_s});
    QCOMPARE(StoredEntries(folder.Dir()).size(), saved.size() + 1);

    run = folder.Run({u"restore"_s, backup});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(run.Out.startsWith(u"已用备份“%1”恢复账本。恢复前的账本已备份为“"_s.arg(backup)),
             qPrintable(run.Out));
    QCOMPARE(StoredEntries(folder.Dir()), saved);
    QCOMPARE(StoredBalance(folder.Dir()), u"7964.5"_s);
}

void TestCli::verifyTellsEveryCheck() {
    const CliFolder folder;
    CliRun run = folder.Run({u"verify"_s});
    QCOMPARE(run.ExitCode, 0);
    for (const QString& check :
         {u"[通过] 文件 db.data"_s, u"[通过] 文件 Purso.ini"_s, u"[通过] 文件 Purso.conf"_s,
          u"[通过] 打开账本：成功"_s, u"[通过] 完整性检查：ok"_s, u"[通过] 外键检查：无问题"_s,
          u"[未查] 余额核对：账本没有记录期初余额"_s})
        QVERIFY2(run.Out.contains(check), qPrintable(check + u"\n"_s + run.Out));
    QVERIFY(run.Out.contains(u"当前余额 7964.5 元"_s));

    // A settings file others may read fails its check, whatever else passes.
    QFile::setPermissions(folder.Dir() + u"Purso.conf"_s,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    run = folder.Run({u"verify"_s});
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(run.Out.contains(u"[失败] 文件 Purso.conf"_s), qPrintable(run.Out));

    // A database file that is not a ledger: the opening fails and says why.
    QFile database(folder.Dir() + u"Data/db.data"_s);
    QVERIFY(database.open(QIODevice::WriteOnly | QIODevice::Truncate));
    database.write(QByteArray(4096, 'x'));
    database.close();
    run = folder.Run({u"verify"_s});
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(run.Out.contains(u"[失败] 打开账本："_s), qPrintable(run.Out));
}

// While a Purso holds the folder's lock, writing is refused with its own
// notice and reading goes on through a read-only connection.
void TestCli::besideTheWindowOnlyReads() {
    const CliFolder folder;
    const SingleInstanceLock window(folder.Dir());
    QCOMPARE(window.Outcome(), SingleInstanceLock::State::Acquired);
    for (const QStringList& arguments :
         {QStringList{u"add"_s, u"--type"_s, u"支出"_s, u"--item"_s, u"餐饮"_s, u"--amount"_s,
                      u"1"_s},
          QStringList{u"restore"_s, folder.Dir() + u"Data/db.data"_s},
          QStringList{u"import"_s, u"/nonexistent-folder/bill.csv"_s}}) {
        const CliRun run = folder.Run(arguments);
        QCOMPARE(run.ExitCode, 1);
        QCOMPARE(run.Err, u"purso-cli: Purso 已在运行，不能同时打开两个。\n"_s);
    }
    CliRun run = folder.Run({u"balance"_s});
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, u"7964.5 元\n"_s);
    run = folder.Run({u"verify"_s});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY(run.Out.contains(u"[通过] 打开账本：Purso 正在运行，以只读方式打开"_s));
    QCOMPARE(StoredBalance(folder.Dir()), u"7964.5"_s);
}

void TestCli::helpForEveryCommand() {
    CliRun run = RunCli({u"--help"_s});
    QCOMPARE(run.ExitCode, 0);
    for (const QString& command : {u"balance"_s, u"list"_s, u"add"_s, u"export"_s, u"import"_s,
                                   u"backup"_s, u"restore"_s, u"verify"_s}) {
        QVERIFY2(run.Out.contains(u"  "_s + command), qPrintable(command));
        const CliRun help = RunCli({command, u"--help"_s});
        QCOMPARE(help.ExitCode, 0);
        QVERIFY2(help.Out.startsWith(u"用法：purso-cli "_s + command), qPrintable(help.Out));
        QVERIFY2(help.Out.contains(u"\n示例：\n  purso-cli "_s), qPrintable(help.Out));
    }
    run = RunCli({u"--version"_s});
    QCOMPARE(run.Out, u"purso-cli 1.2\n"_s);
}

// An installed purso-cli (no Data/ beside it) uses ~/.local/share/Purso,
// delivered on the first start with fresh passwords, and the same ledger after.
void TestCli::installedModeDeliversOnFirstStart() {
    QTemporaryDir root;
    const QString cli = CopiedCli(root.filePath(u"usr/bin"_s));
    const QString home = root.filePath(u"home"_s);
    QDir().mkpath(home);
    const QString folder = home + u"/.local/share/Purso/"_s;
    CliRun run = RunCli({u"balance"_s}, HomeEnvironment(home), cli);
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, u"0 元\n"_s);
    QCOMPARE(Mode(folder), 0700);
    QCOMPARE(Mode(folder + u"Purso.conf"_s), 0600);
    QCOMPARE(Mode(folder + u"Data/db.data"_s), 0600);
    QVERIFY(!QFile::exists(root.filePath(u"usr/bin/Data"_s)));
    const ConnectionSettings settings = LoadConnectionSettings(folder + u"Purso.conf"_s);
    QVERIFY(settings.Password != LedgerFixture::DefaultSettings().Password);
    QVERIFY(settings.DatabasePassword != LedgerFixture::DefaultSettings().DatabasePassword);
    QCOMPARE(settings.Password.size(), 20);

    // The second start opens the same ledger.
    const QString conf = ReadText(folder + u"Purso.conf"_s);
    SqliteDatabase db = OpenSqliteFile(folder + u"Data/db.data"_s, SQLITE_OPEN_READWRITE);
    ExecuteStatements(db.get(), u"update Base_ZT set JE=12.5"_s);
    db.reset();
    run = RunCli({u"verify"_s}, HomeEnvironment(home), cli);
    QCOMPARE(run.ExitCode, 0);
    QVERIFY(run.Out.contains(u"当前余额 12.5 元"_s));
    QCOMPARE(ReadText(folder + u"Purso.conf"_s), conf);

    // Another user's first start gets passwords of its own.
    const QString otherHome = root.filePath(u"other"_s);
    QDir().mkpath(otherHome);
    QCOMPARE(RunCli({u"balance"_s}, HomeEnvironment(otherHome), cli).ExitCode, 0);
    QVERIFY(ReadText(otherHome + u"/.local/share/Purso/Purso.conf"_s) != conf);

    // XDG_DATA_HOME moves the folder.
    QProcessEnvironment environment = HomeEnvironment(home);
    environment.insert(u"XDG_DATA_HOME"_s, root.filePath(u"xdg"_s));
    QCOMPARE(RunCli({u"balance"_s}, environment, cli).ExitCode, 0);
    QVERIFY(QFile::exists(root.filePath(u"xdg/Purso/Data/db.data"_s)));
}

// A ledger that is there but does not open is told about and left alone.
void TestCli::installedModeNeverReplacesABrokenLedger() {
    QTemporaryDir root;
    const QString cli = CopiedCli(root.filePath(u"usr/bin"_s));
    const QString home = root.filePath(u"home"_s);
    const QString folder = home + u"/.local/share/Purso/"_s;
    QDir().mkpath(folder + u"Data"_s);
    QFile database(folder + u"Data/db.data"_s);
    QVERIFY(database.open(QIODevice::WriteOnly));
    database.write("not a ledger");
    database.close();
    const CliRun run = RunCli({u"balance"_s}, HomeEnvironment(home), cli);
    QCOMPARE(run.ExitCode, 1);
    QVERIFY(!run.Err.isEmpty());
    QCOMPARE(ReadText(folder + u"Data/db.data"_s), u"not a ledger"_s);
    QVERIFY(!QFile::exists(folder + u"Purso.conf"_s));
    QVERIFY(!QFile::exists(folder + u"Purso.ini"_s));
}

void TestCli::portableModeWinsBesideData() {
    QTemporaryDir root;
    const QString bin = root.filePath(u"portable"_s);
    const QString cli = CopiedCli(bin);
    DeliverLedger(bin + u'/', LedgerFixture::DefaultSettings());
    SqliteDatabase db = OpenSqliteFile(bin + u"/Data/db.data"_s, SQLITE_OPEN_READWRITE);
    ExecuteStatements(db.get(), u"update Base_ZT set JE=3"_s);
    db.reset();
    const QString home = root.filePath(u"home"_s);
    QDir().mkpath(home);
    const CliRun run = RunCli({u"balance"_s}, HomeEnvironment(home), cli);
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, u"3 元\n"_s);
    QVERIFY(!QFile::exists(home + u"/.local/share/Purso"_s));
}

QTEST_MAIN(TestCli)
#include "test_cli.moc"
