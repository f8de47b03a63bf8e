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

namespace {

// A delivered folder with a small catalogue and two entries, and no DM of
// its own: only the child processes open it.
class CliFolder {
public:
    CliFolder() {
        DeliverLedger(Dir(), LedgerFixture::DefaultSettings());
        Exec(QStringLiteral(
            "insert into Base_SZItem(Item,Type) values('工资','收入'),('餐饮','支出'),"
            "('交通','支出');"
            "insert into Base_SZ(DH,ZTName,InDate,SZType,SZItem,JE,Remark) values"
            "('SR240301001','A','2024-03-01','收入','工资',8000,''),"
            "('ZC240302001','A','2024-03-02','支出','餐饮',35.5,'午饭');"
            "update Base_ZT set JE=7964.5;"));
    }
    QString Dir() const { return dir_.path() + u'/'; }
    void Exec(const QString& sql) const {
        SqliteDatabase db =
            OpenSqliteFile(Dir() + QStringLiteral("Data/db.data"), SQLITE_OPEN_READWRITE);
        ExecuteStatements(db.get(), sql);
    }
    CliRun Run(const QStringList& arguments) const {
        return RunCli(QStringList{QStringLiteral("--dir"), Dir()} + arguments);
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
    environment.insert(QStringLiteral("HOME"), home);
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    return environment;
}

// purso-cli copied into a folder of its own, as an installed program sits in /usr/bin.
QString CopiedCli(const QString& folder) {
    QDir().mkpath(folder);
    QString copy = folder + QStringLiteral("/purso-cli");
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
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"), script} + arguments);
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
    void showsPursoWarningsOnStandardError();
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
    QTest::newRow("unknown command")
        << QStringList{QStringLiteral("bogus")} << 2 << QStringLiteral("未知命令：bogus");
    QTest::newRow("no command") << QStringList{} << 2 << QStringLiteral("缺少命令");
    QTest::newRow("folder missing")
        << QStringList{QStringLiteral("--dir")} << 2 << QStringLiteral("--dir 后缺少文件夹");
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("balance"), QStringLiteral("--bogus")} << 2
        << QStringLiteral("bogus");
    QTest::newRow("bad from") << QStringList{QStringLiteral("list"), QStringLiteral("--from"),
                                             QStringLiteral("2024-02-30")}
                              << 2
                              << QStringLiteral("--from 的日期“2024-02-30”无效，应写成 yyyy-MM-dd");
    QTest::newRow("bad date form")
        << QStringList{QStringLiteral("add"),       QStringLiteral("--type"),
                       QStringLiteral("支出"),      QStringLiteral("--item"),
                       QStringLiteral("餐饮"),      QStringLiteral("--amount"),
                       QStringLiteral("1"),         QStringLiteral("--date"),
                       QStringLiteral("2024/03/05")}
        << 2 << QStringLiteral("--date 的日期“2024/03/05”无效");
    QTest::newRow("amount abc") << QStringList{QStringLiteral("add"),  QStringLiteral("--type"),
                                               QStringLiteral("支出"), QStringLiteral("--item"),
                                               QStringLiteral("餐饮"), QStringLiteral("--amount"),
                                               QStringLiteral("abc")}
                                << 1
                                << QStringLiteral("金额“abc”无效，只能由数字和一个小数点组成。");
    QTest::newRow("negative amount")
        << QStringList{QStringLiteral("add"),  QStringLiteral("--type"),
                       QStringLiteral("支出"), QStringLiteral("--item"),
                       QStringLiteral("餐饮"), QStringLiteral("--amount"),
                       QStringLiteral("-5")}
        << 1 << QStringLiteral("金额“-5”无效");
    QTest::newRow("no amount") << QStringList{QStringLiteral("add"), QStringLiteral("--type"),
                                              QStringLiteral("收入"), QStringLiteral("--item"),
                                              QStringLiteral("工资")}
                               << 1 << QStringLiteral("请输入收入金额!");
    QTest::newRow("lone point") << QStringList{QStringLiteral("add"),  QStringLiteral("--type"),
                                               QStringLiteral("支出"), QStringLiteral("--item"),
                                               QStringLiteral("餐饮"), QStringLiteral("--amount"),
                                               QStringLiteral(".")}
                                << 1 << QStringLiteral("请输入支出金额!");
    QTest::newRow("no item") << QStringList{QStringLiteral("add"), QStringLiteral("--type"),
                                            QStringLiteral("支出"), QStringLiteral("--amount"),
                                            QStringLiteral("3")}
                             << 1 << QStringLiteral("请输入或选择支出项目!");
    QTest::newRow("item of the other type")
        << QStringList{QStringLiteral("add"),  QStringLiteral("--type"),
                       QStringLiteral("收入"), QStringLiteral("--item"),
                       QStringLiteral("餐饮"), QStringLiteral("--amount"),
                       QStringLiteral("3")}
        << 1 << QStringLiteral("没有收入项目“餐饮”，请先在收支项目页中添加。");
    QTest::newRow("unknown type") << QStringList{QStringLiteral("add"),  QStringLiteral("--type"),
                                                 QStringLiteral("借出"), QStringLiteral("--item"),
                                                 QStringLiteral("餐饮"), QStringLiteral("--amount"),
                                                 QStringLiteral("3")}
                                  << 2 << QStringLiteral("--type 只能是“收入”或“支出”");
    QTest::newRow("type other") << QStringList{QStringLiteral("add"),  QStringLiteral("--type"),
                                               QStringLiteral("其他"), QStringLiteral("--item"),
                                               QStringLiteral("餐饮"), QStringLiteral("--amount"),
                                               QStringLiteral("3")}
                                << 2 << QStringLiteral("--type 只能是“收入”或“支出”，不能是“其他”");
    // An amount no double holds as typed: 10^17 was stored as 1E17.
    for (const QString& amount :
         {QStringLiteral("1000000000000"), QStringLiteral("99999999999999999"),
          QStringLiteral("1234567.123456789"), QString(400, u'9')})
        QTest::addRow("amount %s (%d digits)", qPrintable(amount.left(17)), int(amount.size()))
            << QStringList{QStringLiteral("add"),
                           QStringLiteral("--type"),
                           QStringLiteral("支出"),
                           QStringLiteral("--item"),
                           QStringLiteral("餐饮"),
                           QStringLiteral("--amount"),
                           amount}
            << 1 << QStringLiteral("金额超出范围!");
    QTest::newRow("item with an escape") << QStringList{QStringLiteral("add"),
                                                        QStringLiteral("--type"),
                                                        QStringLiteral("支出"),
                                                        QStringLiteral("--item"),
                                                        QStringLiteral("餐\x1b[2J饮"),
                                                        QStringLiteral("--amount"),
                                                        QStringLiteral("3")}
                                         << 1 << QStringLiteral("收支项目名称不能含有控制字符!");
    QTest::newRow("unwritable output") << QStringList{QStringLiteral("export"),
                                                      QStringLiteral("--from"),
                                                      QStringLiteral("2024-03-01"),
                                                      QStringLiteral("--to"),
                                                      QStringLiteral("2024-03-31"),
                                                      QStringLiteral("-o"),
                                                      QStringLiteral("/nonexistent-folder/x.xlsx")}
                                       << 1 << QStringLiteral("导出失败：");
    QTest::newRow("unknown suffix")
        << QStringList{QStringLiteral("export"), QStringLiteral("-o"), QStringLiteral("/tmp/x.txt")}
        << 2 << QStringLiteral(".xlsx、.csv 或 .pdf");
    QTest::newRow("nothing to export")
        << QStringList{QStringLiteral("export"),     QStringLiteral("--from"),
                       QStringLiteral("2020-01-01"), QStringLiteral("--to"),
                       QStringLiteral("2020-01-31"), QStringLiteral("-o"),
                       QStringLiteral("/tmp/x.csv")}
        << 1 << QStringLiteral("没有可导出的记录。");
    QTest::newRow("unknown format")
        << QStringList{QStringLiteral("list"), QStringLiteral("--format"), QStringLiteral("xml")}
        << 2 << QStringLiteral("未知的输出格式“xml”");
    QTest::newRow("missing bill") << QStringList{QStringLiteral("import"),
                                                 QStringLiteral("/nonexistent-folder/bill.csv")}
                                  << 1
                                  << QStringLiteral("无法打开文件“/nonexistent-folder/bill.csv”");
    QTest::newRow("bad map") << QStringList{QStringLiteral("import"), QStringLiteral("x.csv"),
                                            QStringLiteral("--map"), QStringLiteral("餐饮")}
                             << 2 << QStringLiteral("--map 应写成 类别=项目");
    QTest::newRow("restore of no file")
        << QStringList{QStringLiteral("restore"), QStringLiteral("/nonexistent-folder/db.data")}
        << 1 << QStringLiteral("恢复备份失败：");
}

// What the layers log as a warning reaches the user of the command line too,
// before the command's own error, and marked as such.
void TestCli::showsPursoWarningsOnStandardError() {
    const CliFolder folder;
    const CliRun run =
        folder.Run({QStringLiteral("restore"), QStringLiteral("/nonexistent-folder/db.data")});
    QCOMPARE(run.ExitCode, 1);
    const QStringList lines = run.Err.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.size() >= 2, qPrintable(run.Err));
    QVERIFY2(lines.constFirst().startsWith(QStringLiteral("purso-cli: 警告（purso.")),
             qPrintable(run.Err));
    QVERIFY2(lines.constLast().startsWith(QStringLiteral("purso-cli: 恢复备份失败：")),
             qPrintable(run.Err));
}

void TestCli::refusesBadInput() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const CliFolder folder;
    const QStringList entries = StoredEntries(folder.Dir());
    const CliRun run = folder.Run(arguments);
    QCOMPARE(run.ExitCode, exitCode);
    QVERIFY2(run.Err.startsWith(QStringLiteral("purso-cli: ")) && run.Err.contains(message),
             qPrintable(run.Err));
    QCOMPARE(run.Out, QString());
    QCOMPARE(StoredEntries(folder.Dir()), entries);
    QCOMPARE(StoredBalance(folder.Dir()), QStringLiteral("7964.5"));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/x.csv")));
}

// A ledger written by a newer Purso is refused before it is touched.
void TestCli::refusesNewerLedger() {
    const CliFolder folder;
    folder.Exec(QStringLiteral("PRAGMA user_version=99"));
    QFile file(folder.Dir() + QStringLiteral("Data/db.data"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("balance")},
          QStringList{QStringLiteral("add"), QStringLiteral("--type"), QStringLiteral("支出"),
                      QStringLiteral("--item"), QStringLiteral("餐饮"), QStringLiteral("--amount"),
                      QStringLiteral("1")}}) {
        const CliRun run = folder.Run(arguments);
        QCOMPARE(run.ExitCode, 1);
        QVERIFY2(run.Err.contains(QStringLiteral("由更新版本的程序创建（版本 99）")),
                 qPrintable(run.Err));
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestCli::addsAsTheEntryPageDoes() {
    const CliFolder folder;
    CliRun run = folder.Run(
        {QStringLiteral("add"), QStringLiteral("--type"), QStringLiteral("支出"),
         QStringLiteral("--item"), QStringLiteral(" 交通 "), QStringLiteral("--amount"),
         QStringLiteral(" 12.25 "), QStringLiteral("--date"), QStringLiteral("2024-03-02"),
         QStringLiteral("--remark"), QStringLiteral("地铁\x1b[31m\n往返\x07")});
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, QStringLiteral("ZC240302002\n"));
    run =
        folder.Run({QStringLiteral("add"), QStringLiteral("--type"), QStringLiteral("收入"),
                    QStringLiteral("--item"), QStringLiteral("工资"), QStringLiteral("--amount"),
                    QStringLiteral("100"), QStringLiteral("--date"), QStringLiteral("2024-03-02")});
    QCOMPARE(run.Out, QStringLiteral("SR240302001\n"));
    QCOMPARE(StoredEntries(folder.Dir()),
             (QStringList{
                 QStringLiteral("SR240301001|A|2024-03-01|收入|工资|8000.0|''"),
                 QStringLiteral("SR240302001|A|2024-03-02|收入|工资|100.0|''"),
                 QStringLiteral("ZC240302001|A|2024-03-02|支出|餐饮|35.5|'午饭'"),
                 QStringLiteral("ZC240302002|A|2024-03-02|支出|交通|12.25|'地铁[31m\r\n往返'")}));
    QCOMPARE(StoredBalance(folder.Dir()), QStringLiteral("8052.25"));
    run = folder.Run({QStringLiteral("balance")});
    QCOMPARE(run.Out, QStringLiteral("8052.25 元\n"));
    run = folder.Run({QStringLiteral("balance"), QStringLiteral("--raw")});
    QCOMPARE(run.Out, QStringLiteral("8052.25\n"));
}

// The table lines up by display width, a Chinese character being two columns.
void TestCli::listsInEveryFormat() {
    const CliFolder folder;
    const QStringList range{QStringLiteral("list"), QStringLiteral("--from"),
                            QStringLiteral("2024-03-01"), QStringLiteral("--to"),
                            QStringLiteral("2024-03-31")};
    CliRun run = folder.Run(range);
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, QStringLiteral("收支单号     日期        收支类型  收支项目  收支金额  备注\n"
                                     "SR240301001  2024-03-01  收入      工资      8000      \n"
                                     "ZC240302001  2024-03-02  支出      餐饮      35.5      午饭\n"
                                     "\n"
                                     "合计收入：8000 元\n"
                                     "合计支出：35.5 元\n"));

    run = folder.Run(range + QStringList{QStringLiteral("--format"), QStringLiteral("json")});
    const QJsonObject json = QJsonDocument::fromJson(run.Out.toUtf8()).object();
    QCOMPARE(json[QStringLiteral("income")].toDouble(), 8000.0);
    QCOMPARE(json[QStringLiteral("expense")].toDouble(), 35.5);
    const QJsonArray entries = json[QStringLiteral("entries")].toArray();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[1][QStringLiteral("dh")].toString(), QStringLiteral("ZC240302001"));
    QCOMPARE(entries[1][QStringLiteral("amount")].toDouble(), 35.5);
    QCOMPARE(entries[1][QStringLiteral("remark")].toString(), QStringLiteral("午饭"));

    // Python's csv module reads what the csv form prints.
    folder.Exec(QStringLiteral("update Base_SZ set Remark='甲,\"乙\"' where DH='ZC240302001'"));
    run = folder.Run(range + QStringList{QStringLiteral("--format"), QStringLiteral("csv")});
    const QString parsed = Python(
        QStringLiteral("import csv,sys,json; print(json.dumps(list(csv.reader(sys.stdin))))"), {},
        run.Out.toUtf8());
    const QJsonArray rows = QJsonDocument::fromJson(parsed.toUtf8()).array();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].toArray()[0].toString(), QStringLiteral("收支单号"));
    QCOMPARE(rows[2].toArray()[5].toString(), QStringLiteral("甲,\"乙\""));
}

// Each file read back by a reader we did not write: {} in its command is the file.
void TestCli::exportsFilesOthersRead_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("reader");
    QTest::addColumn<QString>("seen");
    const QString python = QStringLiteral("/usr/bin/python3");
    QTest::newRow("csv in gb18030")
        << QStringLiteral("三月.csv")
        << QStringList{QStringLiteral("--encoding"), QStringLiteral("gb18030")}
        << QStringList{python, QStringLiteral("-c"),
                       QStringLiteral("import csv,sys; "
                                      "r=list(csv.reader(open(sys.argv[1],encoding='gb18030')));"
                                      "print(len(r), r[2][3], r[2][4])"),
                       QStringLiteral("{}")}
        << QStringLiteral("3 餐饮 35.5\n");
    QTest::newRow("workbook") << QStringLiteral("三月.xlsx") << QStringList{}
                              << QStringList{python, QStringLiteral("-c"),
                                             QStringLiteral(
                                                 "import openpyxl,sys; "
                                                 "ws=openpyxl.load_workbook(sys.argv[1]).active;"
                                                 "print(ws.cell(2,1).value, ws.cell(3,4).value)"),
                                             QStringLiteral("{}")}
                              << QStringLiteral("SR240301001 餐饮\n");
    QTest::newRow("statement") << QStringLiteral("三月.pdf") << QStringList{}
                               << QStringList{QStringLiteral("pdftotext"), QStringLiteral("{}"),
                                              QStringLiteral("-")}
                               << QStringLiteral("2024-03-01至2024-03-31收支查询");
}

void TestCli::exportsFilesOthersRead() {
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    QFETCH(QStringList, reader);
    QFETCH(QString, seen);
    const CliFolder folder;
    QTemporaryDir out;
    const QString path = out.filePath(name);
    const CliRun run =
        folder.Run(QStringList{QStringLiteral("export"), QStringLiteral("--from"),
                               QStringLiteral("2024-03-01"), QStringLiteral("--to"),
                               QStringLiteral("2024-03-31"), QStringLiteral("-o"), path} +
                   options);
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, QStringLiteral("已导出 2 条记录到 %1\n").arg(path));
    reader.replaceInStrings(QStringLiteral("{}"), path);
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
    const QString bill = out.filePath(QStringLiteral("wechat.csv"));
    QFile file(bill);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        WeChatCsv({{QStringLiteral("2024-03-05 12:00:00"), QStringLiteral("餐饮"),
                    QStringLiteral("面馆"), QStringLiteral("午饭"), QStringLiteral("支出"),
                    QStringLiteral("20.00"), QStringLiteral("支付成功"), QStringLiteral("T1")},
                   {QStringLiteral("2024-03-06 08:00:00"), QStringLiteral("出行"),
                    QStringLiteral("地铁"), QStringLiteral("车票"), QStringLiteral("支出"),
                    QStringLiteral("4.00"), QStringLiteral("支付成功"), QStringLiteral("T2")}}));
    file.close();
    const QStringList before = StoredEntries(folder.Dir());

    CliRun run = folder.Run({QStringLiteral("import"), bill, QStringLiteral("--dry-run"),
                             QStringLiteral("--map"), QStringLiteral("出行=交通")});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(run.Out.contains(QStringLiteral("将导入 2 条：收入 0 条 0 元，支出 2 条 24 元。")),
             qPrintable(run.Out));
    QVERIFY(run.Out.contains(QStringLiteral("支出：出行 → 交通\n")));
    QCOMPARE(StoredEntries(folder.Dir()), before);

    run = folder.Run(
        {QStringLiteral("import"), bill, QStringLiteral("--map"), QStringLiteral("出行=交通")});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(run.Out.startsWith(QStringLiteral("已导入 2 条记录")), qPrintable(run.Out));
    const QStringList after = StoredEntries(folder.Dir());
    QCOMPARE(after.size(), 4);
    QVERIFY(after.filter(QStringLiteral("|2024-03-05|支出|餐饮|20.0|")).size() == 1);
    QVERIFY(after.filter(QStringLiteral("|2024-03-06|支出|交通|4.0|")).size() == 1);
    QCOMPARE(StoredBalance(folder.Dir()), QStringLiteral("7940.5"));

    run = folder.Run({QStringLiteral("import"), bill});
    QVERIFY2(run.Out.contains(QStringLiteral("已导入 0 条记录")), qPrintable(run.Out));
    QCOMPARE(StoredEntries(folder.Dir()), after);
}

void TestCli::backsUpAndRestores() {
    const CliFolder folder;
    CliRun run = folder.Run({QStringLiteral("backup")});
    QCOMPARE(run.ExitCode, 0);
    const QString backup = run.Out.section(u'“', 1).section(u'”', 0, 0);
    QVERIFY2(QFile::exists(backup) &&
                 backup.startsWith(folder.Dir() + QStringLiteral("Data/Backup/")),
             qPrintable(run.Out));
    const QStringList saved = StoredEntries(folder.Dir());
    folder.Run({QStringLiteral("add"), QStringLiteral("--type"), QStringLiteral("支出"),
                QStringLiteral("--item"), QStringLiteral("餐饮"), QStringLiteral("--amount"),
                QStringLiteral("9")});
    QCOMPARE(StoredEntries(folder.Dir()).size(), saved.size() + 1);

    run = folder.Run({QStringLiteral("restore"), backup});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(run.Out.startsWith(
                 QStringLiteral("已用备份“%1”恢复账本。恢复前的账本已备份为“").arg(backup)),
             qPrintable(run.Out));
    QCOMPARE(StoredEntries(folder.Dir()), saved);
    QCOMPARE(StoredBalance(folder.Dir()), QStringLiteral("7964.5"));
}

void TestCli::verifyTellsEveryCheck() {
    const CliFolder folder;
    CliRun run = folder.Run({QStringLiteral("verify")});
    QCOMPARE(run.ExitCode, 0);
    for (const QString& check :
         {QStringLiteral("[通过] 文件 db.data"), QStringLiteral("[通过] 文件 Purso.ini"),
          QStringLiteral("[通过] 文件 Purso.conf"), QStringLiteral("[通过] 打开账本：成功"),
          QStringLiteral("[通过] 完整性检查：ok"), QStringLiteral("[通过] 外键检查：无问题"),
          QStringLiteral("[未查] 余额核对：账本没有记录期初余额")})
        QVERIFY2(run.Out.contains(check), qPrintable(check + QStringLiteral("\n") + run.Out));
    QVERIFY(run.Out.contains(QStringLiteral("当前余额 7964.5 元")));

    // A settings file others may read fails its check, whatever else passes.
    QFile::setPermissions(folder.Dir() + QStringLiteral("Purso.conf"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    run = folder.Run({QStringLiteral("verify")});
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(run.Out.contains(QStringLiteral("[失败] 文件 Purso.conf")), qPrintable(run.Out));

    // A database file that is not a ledger: the opening fails and says why.
    QFile database(folder.Dir() + QStringLiteral("Data/db.data"));
    QVERIFY(database.open(QIODevice::WriteOnly | QIODevice::Truncate));
    database.write(QByteArray(4096, 'x'));
    database.close();
    run = folder.Run({QStringLiteral("verify")});
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(run.Out.contains(QStringLiteral("[失败] 打开账本：")), qPrintable(run.Out));
}

// While a Purso holds the folder's lock, writing is refused with its own
// notice and reading goes on through a read-only connection.
void TestCli::besideTheWindowOnlyReads() {
    const CliFolder folder;
    const SingleInstanceLock window(folder.Dir());
    QCOMPARE(window.Outcome(), SingleInstanceLock::State::Acquired);
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("add"), QStringLiteral("--type"), QStringLiteral("支出"),
                      QStringLiteral("--item"), QStringLiteral("餐饮"), QStringLiteral("--amount"),
                      QStringLiteral("1")},
          QStringList{QStringLiteral("restore"), folder.Dir() + QStringLiteral("Data/db.data")},
          QStringList{QStringLiteral("import"), QStringLiteral("/nonexistent-folder/bill.csv")}}) {
        const CliRun run = folder.Run(arguments);
        QCOMPARE(run.ExitCode, 1);
        QCOMPARE(run.Err, QStringLiteral("purso-cli: Purso 已在运行，不能同时打开两个。\n"));
    }
    CliRun run = folder.Run({QStringLiteral("balance")});
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, QStringLiteral("7964.5 元\n"));
    run = folder.Run({QStringLiteral("verify")});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY(run.Out.contains(QStringLiteral("[通过] 打开账本：Purso 正在运行，以只读方式打开")));
    QCOMPARE(StoredBalance(folder.Dir()), QStringLiteral("7964.5"));

    // A migration reads the ledger beside the window; a folder that another
    // window has open is never its target.
    const QTemporaryDir copy;
    run = folder.Run({QStringLiteral("migrate"), QStringLiteral("--to-sqlite"), copy.path()});
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(StoredEntries(copy.path() + u'/'), StoredEntries(folder.Dir()));
    QCOMPARE(StoredBalance(copy.path() + u'/'), QStringLiteral("7964.5"));
    const CliFolder other;
    const QStringList otherEntries = StoredEntries(other.Dir());
    const SingleInstanceLock otherWindow(other.Dir());
    run = folder.Run({QStringLiteral("migrate"), QStringLiteral("--to-sqlite"), other.Dir()});
    QCOMPARE(run.ExitCode, 1);
    QCOMPARE(run.Err, QStringLiteral("purso-cli: Purso 已在运行，不能同时打开两个。\n"));
    QCOMPARE(StoredEntries(other.Dir()), otherEntries);
}

void TestCli::helpForEveryCommand() {
    CliRun run = RunCli({QStringLiteral("--help")});
    QCOMPARE(run.ExitCode, 0);
    for (const QString& command :
         {QStringLiteral("balance"), QStringLiteral("list"), QStringLiteral("add"),
          QStringLiteral("export"), QStringLiteral("import"), QStringLiteral("backup"),
          QStringLiteral("restore"), QStringLiteral("verify"), QStringLiteral("migrate")}) {
        QVERIFY2(run.Out.contains(QStringLiteral("  ") + command), qPrintable(command));
        const CliRun help = RunCli({command, QStringLiteral("--help")});
        QCOMPARE(help.ExitCode, 0);
        QVERIFY2(help.Out.startsWith(QStringLiteral("用法：purso-cli ") + command),
                 qPrintable(help.Out));
        QVERIFY2(help.Out.contains(QStringLiteral("\n示例：\n  purso-cli ")), qPrintable(help.Out));
    }
    run = RunCli({QStringLiteral("--version")});
    QCOMPARE(run.Out, QStringLiteral("purso-cli 1.2\n"));
}

// An installed purso-cli (no Data/ beside it) uses ~/.local/share/Purso,
// delivered on the first start with fresh passwords, and the same ledger after.
void TestCli::installedModeDeliversOnFirstStart() {
    QTemporaryDir root;
    const QString cli = CopiedCli(root.filePath(QStringLiteral("usr/bin")));
    const QString home = root.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    const QString folder = home + QStringLiteral("/.local/share/Purso/");
    CliRun run = RunCli({QStringLiteral("balance")}, HomeEnvironment(home), cli);
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, QStringLiteral("0 元\n"));
    QCOMPARE(Mode(folder), 0700);
    QCOMPARE(Mode(folder + QStringLiteral("Purso.conf")), 0600);
    QCOMPARE(Mode(folder + QStringLiteral("Data/db.data")), 0600);
    QVERIFY(!QFile::exists(root.filePath(QStringLiteral("usr/bin/Data"))));
    const ConnectionSettings settings =
        LoadConnectionSettings(folder + QStringLiteral("Purso.conf"));
    QVERIFY(settings.Password != LedgerFixture::DefaultSettings().Password);
    QVERIFY(settings.DatabasePassword != LedgerFixture::DefaultSettings().DatabasePassword);
    QCOMPARE(settings.Password.size(), 20);

    // The second start opens the same ledger.
    const QString conf = ReadText(folder + QStringLiteral("Purso.conf"));
    SqliteDatabase db =
        OpenSqliteFile(folder + QStringLiteral("Data/db.data"), SQLITE_OPEN_READWRITE);
    ExecuteStatements(db.get(), QStringLiteral("update Base_ZT set JE=12.5"));
    db.reset();
    run = RunCli({QStringLiteral("verify")}, HomeEnvironment(home), cli);
    QCOMPARE(run.ExitCode, 0);
    QVERIFY(run.Out.contains(QStringLiteral("当前余额 12.5 元")));
    QCOMPARE(ReadText(folder + QStringLiteral("Purso.conf")), conf);

    // Another user's first start gets passwords of its own.
    const QString otherHome = root.filePath(QStringLiteral("other"));
    QDir().mkpath(otherHome);
    QCOMPARE(RunCli({QStringLiteral("balance")}, HomeEnvironment(otherHome), cli).ExitCode, 0);
    QVERIFY(ReadText(otherHome + QStringLiteral("/.local/share/Purso/Purso.conf")) != conf);

    // XDG_DATA_HOME moves the folder.
    QProcessEnvironment environment = HomeEnvironment(home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("xdg")));
    QCOMPARE(RunCli({QStringLiteral("balance")}, environment, cli).ExitCode, 0);
    QVERIFY(QFile::exists(root.filePath(QStringLiteral("xdg/Purso/Data/db.data"))));
}

// A ledger that is there but does not open is told about and left alone.
void TestCli::installedModeNeverReplacesABrokenLedger() {
    QTemporaryDir root;
    const QString cli = CopiedCli(root.filePath(QStringLiteral("usr/bin")));
    const QString home = root.filePath(QStringLiteral("home"));
    const QString folder = home + QStringLiteral("/.local/share/Purso/");
    QDir().mkpath(folder + QStringLiteral("Data"));
    QFile database(folder + QStringLiteral("Data/db.data"));
    QVERIFY(database.open(QIODevice::WriteOnly));
    database.write("not a ledger");
    database.close();
    const CliRun run = RunCli({QStringLiteral("balance")}, HomeEnvironment(home), cli);
    QCOMPARE(run.ExitCode, 1);
    QVERIFY(!run.Err.isEmpty());
    QCOMPARE(ReadText(folder + QStringLiteral("Data/db.data")), QStringLiteral("not a ledger"));
    QVERIFY(!QFile::exists(folder + QStringLiteral("Purso.conf")));
    QVERIFY(!QFile::exists(folder + QStringLiteral("Purso.ini")));
}

void TestCli::portableModeWinsBesideData() {
    QTemporaryDir root;
    const QString bin = root.filePath(QStringLiteral("portable"));
    const QString cli = CopiedCli(bin);
    DeliverLedger(bin + u'/', LedgerFixture::DefaultSettings());
    SqliteDatabase db =
        OpenSqliteFile(bin + QStringLiteral("/Data/db.data"), SQLITE_OPEN_READWRITE);
    ExecuteStatements(db.get(), QStringLiteral("update Base_ZT set JE=3"));
    db.reset();
    const QString home = root.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    const CliRun run = RunCli({QStringLiteral("balance")}, HomeEnvironment(home), cli);
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, QStringLiteral("3 元\n"));
    QVERIFY(!QFile::exists(home + QStringLiteral("/.local/share/Purso")));
}

QTEST_MAIN(TestCli)
#include "test_cli.moc"
