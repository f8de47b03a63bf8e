// purso-cli as scripts run it: a child process on a program folder, its
// output, its exit code and what the ledger holds afterwards.
#include "app/single_instance.h"
#include "exchange/remembered_tables.h"
#include "platform/db/sqlite_handle.h"
#include "store/connection_settings.h"
#include "store/delivery.h"
#include "tests/fixtures/bill_files.h"
#include "tests/fixtures/cli_process.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/table_files.h"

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
    // Seeds by plain SQL what the other tests count on. Raw inserts bypass the program, so the
    // balance has to be set by hand to match them: 8000 of income less 35.5 of expense is 7964.5.
    // Changing an entry here means changing that figure and every expectation built on it. The
    // insertion order of the three items matters too, since the item lists are compared in autoid
    // order.
    CliFolder() {
        DeliverLedger(Dir(), LedgerFixture::DefaultSettings(), DeliveredCatalogue::Empty);
        Exec(QStringLiteral(
            "insert into Base_SZItem(Item,Type) values('工资','收入'),('餐饮','支出'),"
            "('交通','支出');"
            "insert into Base_SZ(DH,ZTName,InDate,SZType,SZItem,JE,Remark) values"
            "('SR240301001','A','2024-03-01','收入','工资',8000,''),"
            "('ZC240302001','A','2024-03-02','支出','餐饮',35.5,'午饭');"
            "update Base_ZT set JE=7964.5;"));
    }
    // Ends with a slash, so callers append relative paths such as Data/db.data directly.
    QString Dir() const { return dir_.path() + u'/'; }
    // Changes the ledger behind the program's back, for states its commands would not produce. The
    // connection lives only as long as the call, so it is closed before a child process opens the
    // same file. The open flags lack SQLITE_OPEN_CREATE, so a missing ledger is not replaced by an
    // empty one.
    void Exec(const QString& sql) const {
        SqliteDatabase db =
            OpenSqliteFile(Dir() + QStringLiteral("Data/db.data"), SQLITE_OPEN_READWRITE);
        ExecuteStatements(db.get(), sql);
    }
    // Puts --dir before the given words, so every run works on this temporary folder and never on
    // a ledger of the person running the tests. A test case that passes no words at all therefore
    // still starts the program with the folder option.
    CliRun Run(const QStringList& arguments) const {
        return RunCli(QStringList{QStringLiteral("--dir"), Dir()} + arguments);
    }
    // What the command says given its words: its output, or its exit code and error.
    QString Say(const char* command, std::initializer_list<const char*> words) const {
        // The words arrive as UTF-8 literals, which keeps the long lists of commands in the item,
        // rule and budget tests readable.
        QStringList arguments{QString::fromUtf8(command)};
        for (const char* word : words)
            arguments << QString::fromUtf8(word);
        // Folding the failure into the returned text lets a single comparison check both outcome
        // and output. A refused command reads like "exit 1: purso-cli: …" followed by the newline
        // the program printed, and so can never be mistaken for a success. Standard error is
        // dropped when the exit code is 0.
        const CliRun run = Run(arguments);
        return run.ExitCode == 0 ? run.Out
                                 : QStringLiteral("exit %1: %2").arg(run.ExitCode).arg(run.Err);
    }

private:
    // Removed with everything in it when the CliFolder goes out of scope, so each test, and each
    // data row, starts from a freshly seeded ledger.
    QTemporaryDir dir_;
};

// The complete standard error of a refused write, final newline included. Tests compare it for
// equality, so one more line, such as a logged warning, would fail them.
const QString kWindowOpen =
    QStringLiteral("purso-cli: Purso 已在运行，不能同时修改账本。请先关闭 Purso 窗口再试。\n");

// "type item" of every catalogue row, in the lists' order.
QStringList StoredItems(const QString& programDir) {
    // Opened read-only, because this is used to prove that a command left the catalogue alone.
    // Ordering by autoid makes the result show positions as well: a renamed item must appear where
    // the old name stood.
    SqliteDatabase db =
        OpenSqliteFile(programDir + QStringLiteral("Data/db.data"), SQLITE_OPEN_READONLY);
    SqliteStatement stmt = PrepareStatement(
        db.get(), QStringLiteral("select Type, Item from Base_SZItem order by autoid"));
    QStringList items;
    while (sqlite3_step(stmt.get()) == SQLITE_ROW)
        items << ColumnText(stmt.get(), 0) + u' ' + ColumnText(stmt.get(), 1);
    return items;
}

// Gives the nine permission bits of a file or folder, such as 0600. The mask drops the file type
// that st_mode also carries, without which no comparison with a plain octal mode would match. A
// path that cannot be examined gives -1, which equals no mode.
int Mode(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return -1;
    return static_cast<int>(info.st_mode & 0777);
}

// Environment for a program that has to find its data folder by itself. HOME alone is not enough:
// an XDG_DATA_HOME inherited from the session running the tests takes precedence over
// ~/.local/share and would lead the child to that user's real data.
QProcessEnvironment HomeEnvironment(const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    return environment;
}

// purso-cli copied into a folder of its own, as an installed program sits in /usr/bin.
QString CopiedCli(const QString& folder) {
    // The copy is needed because the place of the executable decides which ledger it uses: a Data
    // folder beside it means portable mode, none means the user's data folder. mkpath also creates
    // missing parents, and QFile::copy carries the permissions over, so the copy can be executed.
    QDir().mkpath(folder);
    QString copy = folder + QStringLiteral("/purso-cli");
    QFile::copy(CliPath(), copy);
    return copy;
}

// A file that cannot be opened reads as an empty string, so a comparison with known content fails
// without a separate check.
QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What a Python script prints, given the arguments and standard input: the
// files and the output read back by a reader we did not write.
QString Python(const QString& script, const QStringList& arguments = {},
               const QByteArray& input = {}) {
    // The arguments reach the script as sys.argv[1] and onwards. Neither the exit code nor
    // standard error is looked at: a script that fails shows itself by output that is missing or
    // does not match.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"), script} + arguments);
    python.write(input);
    // Closing the channel sends end of file. A script that reads sys.stdin to its end would
    // otherwise wait until the time limit.
    python.closeWriteChannel();
    // False both when the interpreter could not be started and when it ran longer than 30 seconds.
    // The empty string then fails the caller's comparison.
    if (!python.waitForFinished(30000)) return {};
    return QString::fromUtf8(python.readAllStandardOutput());
}

} // namespace

// Qt Test runs the private slots as test functions, in the order declared here. A slot whose name
// ends in _data is not a test of its own: it fills the table for its namesake, which then runs
// once per row and reads the row with QFETCH. The tests share no members, each building its own
// folder, so any one of them can be run alone.
class TestCli : public QObject {
    Q_OBJECT
private slots:
    void refusesBadInput_data();
    void refusesBadInput();
    void refusesNewerLedger();
    void showsPursoWarningsOnStandardError();
    void addsAsTheEntryPageDoes();
    void editsDeletesAndUndeletes();
    void listsInEveryFormat();
    void listTableShowsControlCharactersAsEscapes();
    void listFiltersAndSorts_data();
    void listFiltersAndSorts();
    void exportsFilesOthersRead_data();
    void exportsFilesOthersRead();
    void listsAndExportsWithoutADisplay_data();
    void listsAndExportsWithoutADisplay();
    void importsWithDefaultAndChosenItems();
    void importReadsARememberedTableByItself();
    void ownExportComesBackOnlyWhenChanged_data();
    void ownExportComesBackOnlyWhenChanged();
    void backsUpAndRestores();
    void verifyTellsEveryCheck();
    void besideTheWindowOnlyReads();
    void keepsItemsAsTheItemPageDoes();
    void keepsAndTriesTheRules();
    void keepsTheBudgets();
    void helpForEveryCommand();
    void installedModeDeliversOnFirstStart();
    void installedModeNeverReplacesABrokenLedger();
    void portableModeWinsBesideData();
};

// Every refusal: its message and exit code, and the ledger as it was.
void TestCli::refusesBadInput_data() {
    // In these rows exit code 2 mostly stands for a command line that cannot be understood, and 1
    // for a well-formed request that the ledger or the file system refuses. The message column may
    // be just a part of the text, since the test looks for it within standard error.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown command")
        << QStringList{QStringLiteral("bogus")} << 2 << QStringLiteral("未知命令：bogus");
    // The test still passes --dir, so what is missing here is the command alone.
    QTest::newRow("no command") << QStringList{} << 2 << QStringLiteral("缺少命令");
    // This --dir comes after the one every run receives, and stands last with nothing behind it.
    QTest::newRow("folder missing")
        << QStringList{QStringLiteral("--dir")} << 2 << QStringLiteral("--dir 后缺少文件夹");
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("balance"), QStringLiteral("--bogus")} << 2
        << QStringLiteral("bogus");
    // The form is right but the day does not exist: February 2024 ends on the 29th. The dates must
    // therefore be checked against the calendar and not only against the pattern.
    QTest::newRow("bad from") << QStringList{QStringLiteral("list"), QStringLiteral("--from"),
                                             QStringLiteral("2024-02-30")}
                              << 2
                              << QStringLiteral("--from 的日期“2024-02-30”无效，应写成 yyyy-MM-dd");
    // The opposite case: a real day, written with slashes in place of hyphens.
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
    // The leading hyphen must not turn the value into an option. The text reaches the amount
    // check, which refuses it with exit code 1; a parser that took -5 for an option would give 2.
    QTest::newRow("negative amount")
        << QStringList{QStringLiteral("add"),  QStringLiteral("--type"),
                       QStringLiteral("支出"), QStringLiteral("--item"),
                       QStringLiteral("餐饮"), QStringLiteral("--amount"),
                       QStringLiteral("-5")}
        << 1 << QStringLiteral("金额“-5”无效");
    // No entry ever had this number, yet the notice is the one for a deleted entry.
    QTest::newRow("edit of no entry")
        << QStringList{QStringLiteral("edit"), QStringLiteral("SR240309001"),
                       QStringLiteral("--amount"), QStringLiteral("1")}
        << 1 << QStringLiteral("该记录已被删除，无法修改。");
    QTest::newRow("edit to another type")
        << QStringList{QStringLiteral("edit"), QStringLiteral("SR240301001"),
                       QStringLiteral("--type"), QStringLiteral("转账")}
        << 2 << QStringLiteral("--type 只能是“收入”或“支出”，不能是“转账”");
    // The catalogue is seeded with 餐饮 and 交通 as expense items, so 宠物 is unknown to it.
    QTest::newRow("edit to an item not kept")
        << QStringList{QStringLiteral("edit"), QStringLiteral("ZC240302001"),
                       QStringLiteral("--item"), QStringLiteral("宠物")}
        << 1 << QStringLiteral("没有支出项目“宠物”，请先在收支项目设置中添加");
    // Only the type is given, so the entry keeps its item 餐饮. That item exists as an expense only,
    // and the pair 收入 and 餐饮 is refused: an edit is checked as the whole entry it would produce.
    QTest::newRow("edit to a type of other items")
        << QStringList{QStringLiteral("edit"), QStringLiteral("ZC240302001"),
                       QStringLiteral("--type"), QStringLiteral("收入")}
        << 1 << QStringLiteral("没有收入项目“餐饮”");
    QTest::newRow("edit amount abc")
        << QStringList{QStringLiteral("edit"), QStringLiteral("ZC240302001"),
                       QStringLiteral("--amount"), QStringLiteral("abc")}
        << 1 << QStringLiteral("金额“abc”无效，只能由数字和一个小数点组成。");
    // The message is empty, and every string contains the empty string, so this row checks just
    // the exit code and the program's prefix on standard error.
    QTest::newRow("edit without number")
        << QStringList{QStringLiteral("edit"), QStringLiteral("--amount"), QStringLiteral("1")} << 2
        << QString();
    QTest::newRow("delete of no entry")
        << QStringList{QStringLiteral("delete"), QStringLiteral("SR240309001")} << 1
        << QStringLiteral("没有单号为“SR240309001”的收支记录。");
    // The entry exists but has not been deleted, and undelete looks among the deleted ones only.
    QTest::newRow("undelete of nothing kept")
        << QStringList{QStringLiteral("undelete"), QStringLiteral("SR240301001")} << 1
        << QStringLiteral("没有单号为“SR240301001”的已删除记录。");
    QTest::newRow("no amount") << QStringList{QStringLiteral("add"), QStringLiteral("--type"),
                                              QStringLiteral("收入"), QStringLiteral("--item"),
                                              QStringLiteral("工资")}
                               << 1 << QStringLiteral("请输入收入金额!");
    // A point without digits counts as no amount at all and gets the notice for an empty field,
    // unlike abc, which is called invalid.
    QTest::newRow("lone point") << QStringList{QStringLiteral("add"),  QStringLiteral("--type"),
                                               QStringLiteral("支出"), QStringLiteral("--item"),
                                               QStringLiteral("餐饮"), QStringLiteral("--amount"),
                                               QStringLiteral(".")}
                                << 1 << QStringLiteral("请输入支出金额!");
    QTest::newRow("no item") << QStringList{QStringLiteral("add"), QStringLiteral("--type"),
                                            QStringLiteral("支出"), QStringLiteral("--amount"),
                                            QStringLiteral("3")}
                             << 1 << QStringLiteral("请输入或选择支出项目!");
    // Items are looked up by type and name together: 餐饮 is in the catalogue, but as an expense.
    QTest::newRow("item of the other type")
        << QStringList{QStringLiteral("add"),  QStringLiteral("--type"),
                       QStringLiteral("收入"), QStringLiteral("--item"),
                       QStringLiteral("餐饮"), QStringLiteral("--amount"),
                       QStringLiteral("3")}
        << 1
        << QStringLiteral(
               "没有收入项目“餐饮”，请先在收支项目设置中添加（或用 purso-cli item add）。");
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
    // The name is also missing from the catalogue, so the expected notice shows that control
    // characters are looked for before the item is looked up. The bracket after \x1b is no hex
    // digit and so ends the escape in the literal.
    QTest::newRow("item with an escape") << QStringList{QStringLiteral("add"),
                                                        QStringLiteral("--type"),
                                                        QStringLiteral("支出"),
                                                        QStringLiteral("--item"),
                                                        QStringLiteral("餐\x1b[2J饮"),
                                                        QStringLiteral("--amount"),
                                                        QStringLiteral("3")}
                                         << 1 << QStringLiteral("收支项目名称不能含有控制字符!");
    // The range covers both seeded entries, so the refusal can come only from writing the file and
    // not from having nothing to export.
    QTest::newRow("unwritable output") << QStringList{QStringLiteral("export"),
                                                      QStringLiteral("--from"),
                                                      QStringLiteral("2024-03-01"),
                                                      QStringLiteral("--to"),
                                                      QStringLiteral("2024-03-31"),
                                                      QStringLiteral("-o"),
                                                      QStringLiteral("/nonexistent-folder/x.xlsx")}
                                       << 1 << QStringLiteral("导出失败：");
    // The kind of file follows from its suffix, so an unknown suffix is an error in the command
    // line and gives 2.
    QTest::newRow("unknown suffix")
        << QStringList{QStringLiteral("export"), QStringLiteral("-o"), QStringLiteral("/tmp/x.txt")}
        << 2 << QStringLiteral(".xlsx、.csv 或 .pdf");
    // No seeded entry lies in January 2020. The command must also leave no empty file behind,
    // which the test checks at this very path.
    QTest::newRow("nothing to export")
        << QStringList{QStringLiteral("export"),     QStringLiteral("--from"),
                       QStringLiteral("2020-01-01"), QStringLiteral("--to"),
                       QStringLiteral("2020-01-31"), QStringLiteral("-o"),
                       QStringLiteral("/tmp/x.csv")}
        << 1 << QStringLiteral("没有可导出的记录。");
    QTest::newRow("unknown order")
        << QStringList{QStringLiteral("list"), QStringLiteral("--sort"), QStringLiteral("bogus")}
        << 2 << QStringLiteral("未知的排序“bogus”，可用 date、amount、item");
    QTest::newRow("bound no number")
        << QStringList{QStringLiteral("list"), QStringLiteral("--min"), QStringLiteral("abc")} << 2
        << QStringLiteral("--min 的金额“abc”不是数字");
    QTest::newRow("unknown format")
        << QStringList{QStringLiteral("list"), QStringLiteral("--format"), QStringLiteral("xml")}
        << 2 << QStringLiteral("未知的输出格式“xml”");
    QTest::newRow("missing bill") << QStringList{QStringLiteral("import"),
                                                 QStringLiteral("/nonexistent-folder/bill.csv")}
                                  << 1
                                  << QStringLiteral("无法打开文件“/nonexistent-folder/bill.csv”");
    // The file x.csv is not provided by the test, yet the complaint is about --map: the form of
    // the mapping is checked before the bill is opened.
    QTest::newRow("bad map") << QStringList{QStringLiteral("import"), QStringLiteral("x.csv"),
                                            QStringLiteral("--map"), QStringLiteral("餐饮")}
                             << 2 << QStringLiteral("--map 应写成 类别=项目");
    QTest::newRow("restore of no file")
        << QStringList{QStringLiteral("restore"), QStringLiteral("/nonexistent-folder/db.data")}
        << 1 << QStringLiteral("恢复备份失败：");
    // The item page's checks, in its order, with its notices.
    const auto item = [](std::initializer_list<const char*> words) {
        // Builds the words of one item command, so that the rows below show only what differs
        // between them.
        QStringList arguments{QStringLiteral("item")};
        for (const char* word : words)
            arguments << QString::fromUtf8(word);
        return arguments;
    };
    QTest::newRow("item without what to do") << item({}) << 2 << QStringLiteral("缺少子命令");
    QTest::newRow("item add, blank name")
        << item({"add", "--type", "收入", "  "}) << 1 << QStringLiteral("请输入收支项目名称!");
    // Both the name and the type are wrong here. The expected notice is the one about the name,
    // which fixes the order of the two checks.
    QTest::newRow("item add, blank name before no type")
        << item({"add", " "}) << 1 << QStringLiteral("请输入收支项目名称!");
    // A missing type gives 1 with the item page's notice, while the unknown type in the next row
    // gives 2.
    QTest::newRow("item add, no type")
        << item({"add", "宠物"}) << 1 << QStringLiteral("请选择收支项目类型!");
    QTest::newRow("item add, other type")
        << item({"add", "--type", "借出", "宠物"}) << 2
        << QStringLiteral("--type 只能是“收入”或“支出”，不能是“借出”");
    // The blanks are cut off before the comparison, so " 餐饮 " meets the existing 餐饮.
    QTest::newRow("item add, existing, blanks around")
        << item({"add", "--type", "支出", " 餐饮 "}) << 1
        << QStringLiteral("系统中已存在该收支项目，不能重复添加!");
    QTest::newRow("item rename onto another")
        << item({"rename", "--type", "支出", "餐饮", "交通"}) << 1
        << QStringLiteral("系统中已存在该收支项目，不能将项目修改为此名称!");
    // Here the name changes together with the type. The result, 收入 with 工资, is already in the
    // catalogue, so uniqueness is judged on the new pair and not on the name within the old type.
    QTest::newRow("item rename, only the type, onto another")
        << item({"rename", "--type", "支出", "--new-type", "收入", "餐饮", "工资"}) << 1
        << QStringLiteral("系统中已存在该收支项目，不能将项目修改为此名称!");
    QTest::newRow("item rename, blank new name")
        << item({"rename", "--type", "支出", "餐饮", " "}) << 1
        << QStringLiteral("请输入修改后的收支项目名称!");
    // The item to be renamed is found by type and name: 餐饮 exists, but not as income.
    QTest::newRow("item rename, no such item") << item({"rename", "--type", "收入", "餐饮", "外卖"})
                                               << 1 << QStringLiteral("没有收入项目“餐饮”");
    // Unlike item add, deleting without a type gives 2: the option is required in order to know
    // which item is meant.
    QTest::newRow("item delete, no type")
        << item({"delete", "餐饮"}) << 2 << QStringLiteral("缺少 --type");
    QTest::newRow("item delete, no such item")
        << item({"delete", "--type", "支出", "奖金"}) << 1 << QStringLiteral("没有支出项目“奖金”");
}

// What the layers log as a warning reaches the user of the command line too,
// before the command's own error, and marked as such.
void TestCli::showsPursoWarningsOnStandardError() {
    // Restoring from a file that does not exist is used because it yields both kinds of line: a
    // logged warning and the command's own failure.
    const CliFolder folder;
    const CliRun run =
        folder.Run({QStringLiteral("restore"), QStringLiteral("/nonexistent-folder/db.data")});
    QCOMPARE(run.ExitCode, 1);
    // Without SkipEmptyParts the newline at the end of the output would give an empty last line,
    // and the check of the last line below would look at that instead of the error.
    const QStringList lines = run.Err.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.size() >= 2, qPrintable(run.Err));
    QVERIFY2(lines.constFirst().startsWith(QStringLiteral("purso-cli: 警告（purso.")),
             qPrintable(run.Err));
    QVERIFY2(lines.constLast().startsWith(QStringLiteral("purso-cli: 恢复备份失败：")),
             qPrintable(run.Err));
}

// Runs one refused command on a fresh folder and compares the entries, the catalogue and the
// balance before and after. A refusal that came too late, after part of the work had been stored,
// would show up in one of the three.
void TestCli::refusesBadInput() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const CliFolder folder;
    const QStringList entries = StoredEntries(folder.Dir());
    const QStringList items = StoredItems(folder.Dir());
    const CliRun run = folder.Run(arguments);
    QCOMPARE(run.ExitCode, exitCode);
    // The program's prefix is required at the very start of standard error, while the message may
    // stand anywhere after it.
    QVERIFY2(run.Err.startsWith(QStringLiteral("purso-cli: ")) && run.Err.contains(message),
             qPrintable(run.Err));
    // A refused command prints nothing on standard output, so a script that captures it never
    // takes an error for a result.
    QCOMPARE(run.Out, QString());
    QCOMPARE(StoredEntries(folder.Dir()), entries);
    QCOMPARE(StoredItems(folder.Dir()), items);
    // The figure the folder was seeded with. It is compared on its own, as the balance is a stored
    // value and not a sum over the entries.
    QCOMPARE(StoredBalance(folder.Dir()), QStringLiteral("7964.5"));
    // Belongs to the row that exports an empty range but runs after every row, so this path must
    // be free before the test starts.
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/x.csv")));
}

// A ledger written by a newer Purso is refused before it is touched.
void TestCli::refusesNewerLedger() {
    const CliFolder folder;
    // Stamps the ledger with a schema number far above what the program knows, 99, which the
    // refusal has to name.
    folder.Exec(QStringLiteral("PRAGMA user_version=99"));
    QFile file(folder.Dir() + QStringLiteral("Data/db.data"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Read after the stamp was written, so the comparison at the end covers only what the child
    // processes did. Comparing bytes and not rows also catches a change to the header or to the
    // schema.
    const QByteArray before = file.readAll();
    // QFile refuses to open twice. Closing it here allows the second open below, which starts
    // reading from the beginning again.
    file.close();
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("balance")},
          QStringList{QStringLiteral("add"), QStringLiteral("--type"), QStringLiteral("支出"),
                      QStringLiteral("--item"), QStringLiteral("餐饮"), QStringLiteral("--amount"),
                      QStringLiteral("1")}}) {
        // One command that only reads and one that writes: both must be turned away, since even
        // opening could otherwise upgrade or alter the file.
        const CliRun run = folder.Run(arguments);
        QCOMPARE(run.ExitCode, 1);
        QVERIFY2(run.Err.contains(QStringLiteral("由更新版本的程序创建（版本 99）")),
                 qPrintable(run.Err));
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

// Follows two new entries through numbering, cleaning of the text and the balance.
void TestCli::addsAsTheEntryPageDoes() {
    const CliFolder folder;
    // The blanks around the item and the amount must be cut off. In the remark the characters ESC
    // and BEL are dropped while the printable [31m stays, and the line feed is stored as a
    // carriage return and a line feed, as the expected row below shows.
    CliRun run = folder.Run(
        {QStringLiteral("add"), QStringLiteral("--type"), QStringLiteral("支出"),
         QStringLiteral("--item"), QStringLiteral(" 交通 "), QStringLiteral("--amount"),
         QStringLiteral(" 12.25 "), QStringLiteral("--date"), QStringLiteral("2024-03-02"),
         QStringLiteral("--remark"), QStringLiteral("地铁\x1b[31m\n往返\x07")});
    QCOMPARE(run.ExitCode, 0);
    // A number is made of the prefix for the type, the date as yyMMdd and a count of three digits.
    // ZC240302001 is taken by the seeded lunch, so the next expense of that day ends in 002.
    QCOMPARE(run.Out, QStringLiteral("ZC240302002\n"));
    // Income is counted apart from expense: the same day has two ZC entries by now, but this first
    // SR entry still ends in 001.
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
    // 7964.5 less 12.25 plus 100 is 8052.25, so both entries moved the stored balance, each by its
    // sign.
    QCOMPARE(StoredBalance(folder.Dir()), QStringLiteral("8052.25"));
    run = folder.Run({QStringLiteral("balance")});
    QCOMPARE(run.Out, QStringLiteral("8052.25 元\n"));
    // With --raw the unit is left out, so that a script gets the bare number.
    run = folder.Run({QStringLiteral("balance"), QStringLiteral("--raw")});
    QCOMPARE(run.Out, QStringLiteral("8052.25\n"));
}

// An edit changes what its options give and prints the entry's number; a
// deletion keeps the entry, which undelete puts back; the balance moves only
// with an edit, as in the window.
void TestCli::editsDeletesAndUndeletes() {
    const CliFolder folder;
    // A failed check inside the lambda returns from the lambda only. Qt Test still records the
    // failure, and the steps after it go on running.
    const auto run = [&folder](const QStringList& arguments, const QString& out) {
        const CliRun done = folder.Run(arguments);
        QVERIFY2(done.ExitCode == 0, qPrintable(done.Err));
        QCOMPARE(done.Out, out);
    };
    // The expense rises from 35.5 to 40, so the balance falls by the difference of 4.5, from
    // 7964.5 to 7960. The number stays, because neither the date nor the type changed.
    run({QStringLiteral("edit"), QStringLiteral("ZC240302001"), QStringLiteral("--amount"),
         QStringLiteral("40")},
        QStringLiteral("ZC240302001\n"));
    QCOMPARE(StoredBalance(folder.Dir()), QStringLiteral("7960.0"));
    // The number contains the date, so moving the entry to 1 March gives it a new one: there is no
    // ZC entry on that day yet, hence ZC240301001. From here on the old number no longer finds the
    // entry.
    run({QStringLiteral("edit"), QStringLiteral("ZC240302001"), QStringLiteral("--date"),
         QStringLiteral("2024-03-01"), QStringLiteral("--remark"), QStringLiteral("早饭")},
        QStringLiteral("ZC240301001\n"));
    // Turning the income into an expense changes the prefix, and ZC240301001 has just been taken,
    // so it becomes ZC240301002. The item has to change in the same command, as 工资 is no expense
    // item.
    run({QStringLiteral("edit"), QStringLiteral("SR240301001"), QStringLiteral("--type"),
         QStringLiteral("支出"), QStringLiteral("--item"), QStringLiteral("交通")},
        QStringLiteral("ZC240301002\n"));
    QCOMPARE(StoredEntries(folder.Dir()),
             (QStringList{QStringLiteral("ZC240301001|A|2024-03-01|支出|餐饮|40.0|'早饭'"),
                          QStringLiteral("ZC240301002|A|2024-03-01|支出|交通|8000.0|''")}));
    // The 8000 counts twice, once for the income taken away and once for the expense put in its
    // place: 7960 - 8000 - 8000 = -8040.
    QCOMPARE(StoredBalance(folder.Dir()), QStringLiteral("-8040.0"));

    // A deletion prints nothing, while edit and undelete print the number under which the entry is
    // found afterwards.
    run({QStringLiteral("delete"), QStringLiteral("ZC240301001")}, QString());
    QCOMPARE(StoredEntries(folder.Dir()),
             QStringList{QStringLiteral("ZC240301002|A|2024-03-01|支出|交通|8000.0|''")});
    QCOMPARE(StoredBalance(folder.Dir()), QStringLiteral("-8040.0"));
    run({QStringLiteral("undelete"), QStringLiteral("ZC240301001")},
        QStringLiteral("ZC240301001\n"));
    QCOMPARE(StoredEntries(folder.Dir()).size(), 2);
    QCOMPARE(StoredBalance(folder.Dir()), QStringLiteral("-8040.0"));
}

// The table lines up by display width, a Chinese character being two columns.
void TestCli::listsInEveryFormat() {
    const CliFolder folder;
    const QStringList range{QStringLiteral("list"), QStringLiteral("--from"),
                            QStringLiteral("2024-03-01"), QStringLiteral("--to"),
                            QStringLiteral("2024-03-31")};
    CliRun run = folder.Run(range);
    QCOMPARE(run.ExitCode, 0);
    // The first column is as wide as its longest cell, the 11 characters of a number, with two
    // blanks after it. The heading 收支单号 takes 8 columns and so is followed by 5 blanks. The last
    // column is not padded: the row of the salary ends right after its padded amount. The totals
    // come after an empty line.
    QCOMPARE(run.Out, QStringLiteral("收支单号     日期        收支类型  收支项目  收支金额  备注\n"
                                     "SR240301001  2024-03-01  收入      工资      8000      \n"
                                     "ZC240302001  2024-03-02  支出      餐饮      35.5      午饭\n"
                                     "\n"
                                     "合计收入：8000 元\n"
                                     "合计支出：35.5 元\n"));

    // In JSON the amounts are numbers and not text, and the totals stand beside the entries.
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
    // json.dumps writes every character outside ASCII as an escape by default, so the result does
    // not depend on the encoding Python picks for its output.
    const QString parsed = Python(
        QStringLiteral("import csv,sys,json; print(json.dumps(list(csv.reader(sys.stdin))))"), {},
        run.Out.toUtf8());
    const QJsonArray rows = QJsonDocument::fromJson(parsed.toUtf8()).array();
    // The heading and two entries: the totals printed below the table have no place in the CSV.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].toArray()[0].toString(), QStringLiteral("收支单号"));
    QCOMPARE(rows[2].toArray()[5].toString(), QStringLiteral("甲,\"乙\""));
}

void TestCli::listFiltersAndSorts_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("numbers");
    // The numbers the entries will have once the test has added its three to the seeded two.
    // Despite its name, march1 is the seeded lunch of 2 March. Amounts: pay 8000, march1 35.5,
    // taxi 12.25, power 200, bill 35.5.
    const QString march1 = QStringLiteral("ZC240302001"), taxi = QStringLiteral("ZC240303001"),
                  power = QStringLiteral("ZC240303002"), bill = QStringLiteral("ZC240304001"),
                  pay = QStringLiteral("SR240301001");
    QTest::newRow("no option") << QStringList{} << QStringList{pay, march1, taxi, power, bill};
    QTest::newRow("income") << QStringList{QStringLiteral("--type"), QStringLiteral("收入")}
                            << QStringList{pay};
    // Several --item options widen the selection: an entry matches when it has one of the items.
    QTest::newRow("two items") << QStringList{QStringLiteral("--item"), QStringLiteral("餐饮"),
                                              QStringLiteral("--item"), QStringLiteral("交通")}
                               << QStringList{march1, taxi, power, bill};
    // The text is found in the middle of the remark 交电费 as well as at the start of 电费单.
    QTest::newRow("two characters") << QStringList{QStringLiteral("--text"), QStringLiteral("电费")}
                                    << QStringList{power, bill};
    // A single character must find the same entries, so no minimum length applies to the search
    // text.
    QTest::newRow("one character")
        << QStringList{QStringLiteral("--text"), QStringLiteral("电")} << QStringList{power, bill};
    // Both bounds are included: the entries of exactly 35.5 and the one of exactly 200 are listed.
    QTest::newRow("bounds") << QStringList{QStringLiteral("--min"), QStringLiteral("35.5"),
                                           QStringLiteral("--max"), QStringLiteral("200")}
                            << QStringList{march1, power, bill};
    // march1 and bill both have 35.5. The tie is settled by the earlier date, which puts march1
    // first.
    QTest::newRow("by amount") << QStringList{QStringLiteral("--sort"), QStringLiteral("amount")}
                               << QStringList{taxi, march1, bill, power, pay};
    // The descending list is not simply the ascending one reversed: the two entries of 35.5 keep
    // their order, march1 before bill.
    QTest::newRow("by amount, descending")
        << QStringList{QStringLiteral("--sort"), QStringLiteral("amount"), QStringLiteral("--desc")}
        << QStringList{pay, power, march1, bill, taxi};
    // The items come in the order of their character codes, 交通, 工资, 餐饮, which differs from their
    // order in the catalogue. Within one item the earlier entry comes first.
    QTest::newRow("by item") << QStringList{QStringLiteral("--sort"), QStringLiteral("item")}
                             << QStringList{taxi, bill, pay, march1, power};
}

// The filter and the order of the window 收支明细 from the command line: the
// entries stored by purso-cli add are found by their text at once.
void TestCli::listFiltersAndSorts() {
    QFETCH(QStringList, options);
    QFETCH(QStringList, numbers);
    const CliFolder folder;
    // Goes through the program and not through SQL, so that whatever the search relies on is
    // filled in the same way as for a real entry.
    const auto add = [&folder](const char* item, const char* amount, const char* date,
                               const char* remark) {
        QCOMPARE(
            folder
                .Run({QStringLiteral("add"), QStringLiteral("--type"), QStringLiteral("支出"),
                      QStringLiteral("--item"), QString::fromUtf8(item), QStringLiteral("--amount"),
                      QString::fromUtf8(amount), QStringLiteral("--date"), QString::fromUtf8(date),
                      QStringLiteral("--remark"), QString::fromUtf8(remark)})
                .ExitCode,
            0);
    };
    // The order of these calls fixes the numbers the table of rows expects: the two expenses of 3
    // March become ZC240303001 and ZC240303002.
    add("交通", "12.25", "2024-03-03", "打车");
    add("餐饮", "200", "2024-03-03", "交电费");
    add("交通", "35.5", "2024-03-04", "电费单");
    const CliRun run = folder.Run(QStringList{QStringLiteral("list"), QStringLiteral("--from"),
                                              QStringLiteral("2024-03-01"), QStringLiteral("--to"),
                                              QStringLiteral("2024-03-31"),
                                              QStringLiteral("--format"), QStringLiteral("json")} +
                                  options);
    QCOMPARE(run.ExitCode, 0);
    const QJsonObject json = QJsonDocument::fromJson(run.Out.toUtf8()).object();
    QStringList listed;
    // Adds up the expenses that were listed, to compare with the total the program reports. The
    // total must cover only the filtered entries: for the bounds from 35.5 to 200 that is 35.5 +
    // 200 + 35.5 = 271, and for income alone it is 0.
    double expense = 0;
    for (const QJsonValue entry : json[QStringLiteral("entries")].toArray()) {
        listed << entry[QStringLiteral("dh")].toString();
        if (entry[QStringLiteral("type")].toString() == QStringLiteral("支出"))
            expense += entry[QStringLiteral("amount")].toDouble();
    }
    QCOMPARE(listed, numbers);
    QCOMPARE(json[QStringLiteral("expense")].toDouble(), expense);
}

// A remark and an item holding what a terminal would run: the table shows
// the escapes, the CSV and the JSON keep the exact text.
void TestCli::listTableShowsControlCharactersAsEscapes() {
    const CliFolder folder;
    // Written with SQL because the program's own add strips such characters from remarks and
    // refuses them in item names. A ledger filled in another way may still hold them. SQLite's
    // char() takes code points: 27 is ESC, 7 BEL, 9 the tab, 0 NUL and 155 the one-character form
    // of ESC with a bracket.
    folder.Exec(QStringLiteral(
        "update Base_SZ set Remark=char(27)||']0;标题'||char(7)||char(27)||'[31m红'||char(9)||"
        "'x'||char(0)||'y', SZItem='餐'||char(155)||'2J' where DH='ZC240302001'"));
    const QString remark = QStringLiteral("\x1B]0;标题\x07\x1B[31m红\tx") + QChar(u'\0') + u'y';
    const QString item = QStringLiteral("餐\u009B2J");
    const QStringList range{QStringLiteral("list"), QStringLiteral("--from"),
                            QStringLiteral("2024-03-02"), QStringLiteral("--to"),
                            QStringLiteral("2024-03-02")};
    CliRun run = folder.Run(range);
    QCOMPARE(run.ExitCode, 0);
    const QStringList lines = run.Out.split(u'\n');
    QCOMPARE(lines.value(1),
             QStringLiteral("ZC240302001  2024-03-02  支出      餐\\u009B2J  35.5      "
                            "\\x1B]0;标题\\x07\\x1B[31m红\\tx\\x00y"));
    // Independent of how the escapes are spelled: neither of the two characters that begin a
    // terminal sequence may reach the output.
    QVERIFY(!run.Out.contains(u'\x1B') && !run.Out.contains(QChar(0x9B)));

    // JSON and CSV are meant for programs, so there the text has to survive the round trip
    // unchanged, the NUL included.
    run = folder.Run(range + QStringList{QStringLiteral("--format"), QStringLiteral("json")});
    const QJsonArray entries =
        QJsonDocument::fromJson(run.Out.toUtf8()).object()[QStringLiteral("entries")].toArray();
    QCOMPARE(entries[0][QStringLiteral("remark")].toString(), remark);
    QCOMPARE(entries[0][QStringLiteral("item")].toString(), item);

    run = folder.Run(range + QStringList{QStringLiteral("--format"), QStringLiteral("csv")});
    const QString parsed = Python(
        QStringLiteral("import csv,sys,json; print(json.dumps(list(csv.reader(sys.stdin))))"), {},
        run.Out.toUtf8());
    const QJsonArray rows = QJsonDocument::fromJson(parsed.toUtf8()).array();
    QCOMPARE(rows[1][3].toString(), item);
    QCOMPARE(rows[1][5].toString(), remark);
}

// Each file read back by a reader we did not write: {} in its command is the file.
void TestCli::exportsFilesOthersRead_data() {
    // The reader column is a whole command: its first word is the program and the rest are its
    // arguments. The seen column needs to be only a part of what that command prints.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("reader");
    QTest::addColumn<QString>("seen");
    const QString python = QStringLiteral("/usr/bin/python3");
    // Opening with the encoding gb18030 fails or garbles the text if the file is not written in
    // it. Three rows are the heading and two entries; in the last one, index 3 is the item and
    // index 4 the amount.
    QTest::newRow("csv in gb18030")
        << QStringLiteral("三月.csv")
        << QStringList{QStringLiteral("--encoding"), QStringLiteral("gb18030")}
        << QStringList{python, QStringLiteral("-c"),
                       QStringLiteral("import csv,sys; "
                                      "r=list(csv.reader(open(sys.argv[1],encoding='gb18030')));"
                                      "print(len(r), r[2][3], r[2][4])"),
                       QStringLiteral("{}")}
        << QStringLiteral("3 餐饮 35.5\n");
    // openpyxl counts cells from 1. The first row holds the title and the entries begin in the
    // third, so cell (4,4) is the item of the second entry.
    QTest::newRow("workbook")
        << QStringLiteral("三月.xlsx") << QStringList{}
        << QStringList{python, QStringLiteral("-c"),
                       QStringLiteral("import openpyxl,sys; "
                                      "ws=openpyxl.load_workbook(sys.argv[1]).active;"
                                      "print(ws.cell(1,1).value, ws.cell(3,1).value, "
                                      "ws.cell(4,4).value)"),
                       QStringLiteral("{}")}
        << QStringLiteral("2024-03-01至2024-03-31收支明细 SR240301001 餐饮\n");
    // The hyphen makes pdftotext write to standard output. Finding the title there also shows that
    // the PDF holds real characters and not just drawn shapes.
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
    // The path is known only now, as the output folder is created anew for each row.
    reader.replaceInStrings(QStringLiteral("{}"), path);
    QProcess process;
    // start takes its argument list by reference, so it sees the list after takeFirst has removed
    // the program's name, whichever argument is evaluated first.
    process.start(reader.takeFirst(), reader);
    // False as well when the reader is not installed, so a missing Python or pdftotext fails the
    // row and does not skip it.
    QVERIFY(process.waitForFinished(30000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY2(text.contains(seen), qPrintable(text));
}

// Scripts list and export where there is no display at all: a platform that
// cannot start (xcb without DISPLAY) is never asked for, and no platform
// plugin is loaded but for a PDF, which is laid out on the offscreen one. The
// dynamic loader's own log tells which plugins the process loaded.
void TestCli::listsAndExportsWithoutADisplay_data() {
    // The second column tells whether a platform plugin is expected to be loaded. The braces stand
    // for the output folder, filled in by the test.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("platform");
    const QStringList march{QStringLiteral("--from"), QStringLiteral("2024-03-01"),
                            QStringLiteral("--to"), QStringLiteral("2024-03-31")};
    QTest::newRow("list") << QStringList{QStringLiteral("list")} + march << false;
    QTest::newRow("list as json") << QStringList{QStringLiteral("list"), QStringLiteral("--format"),
                                                 QStringLiteral("json")} +
                                         march
                                  << false;
    QTest::newRow("csv") << QStringList{QStringLiteral("export"), QStringLiteral("-o"),
                                        QStringLiteral("{}/三月.csv")} +
                                march
                         << false;
    QTest::newRow("workbook") << QStringList{QStringLiteral("export"), QStringLiteral("-o"),
                                             QStringLiteral("{}/三月.xlsx")} +
                                     march
                              << false;
    // The suffix is in capitals on purpose: it must be recognised as a PDF both when choosing the
    // format and when deciding that a platform is needed.
    QTest::newRow("statement") << QStringList{QStringLiteral("export"), QStringLiteral("-o"),
                                              QStringLiteral("{}/三月.PDF")} +
                                      march
                               << true;
}

void TestCli::listsAndExportsWithoutADisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, platform);
    const CliFolder folder;
    QTemporaryDir out;
    arguments.replaceInStrings(QStringLiteral("{}"), out.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With both display variables gone and xcb requested, a program that simply followed the
    // environment would stop at its start. An exit code of 0 thus shows that the request was not
    // followed.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Two settings of the glibc loader: the first makes it log each file it loads, the second
    // sends the log to a file in place of standard error. The loader appends the process id to
    // that name, which is why the logs are looked up as loader.* below.
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    environment.insert(QStringLiteral("LD_DEBUG_OUTPUT"), out.filePath(QStringLiteral("loader")));
    const CliRun run =
        RunCli(QStringList{QStringLiteral("--dir"), folder.Dir()} + arguments, environment);
    QCOMPARE(run.ExitCode, 0);
    // A list prints the entry's number, in the table as in JSON, while an export reports how many
    // entries it wrote. Either one proves that the command did its work.
    QVERIFY2(run.Out.contains(QStringLiteral("SR240301001")) ||
                 run.Out.startsWith(QStringLiteral("已导出 2 条记录到 ")),
             qPrintable(run.Out));
    QString loaded;
    for (const QString& log : QDir(out.path()).entryList({QStringLiteral("loader.*")}))
        loaded += ReadText(out.filePath(log));
    // Guards the next check: with an empty or missing log no plugin would be found, and the rows
    // that expect none would pass without having shown anything.
    QVERIFY(loaded.contains(QStringLiteral("libQt6Core")));
    QCOMPARE(loaded.contains(QStringLiteral("plugins/platforms/")), platform);
}

// --dry-run shows the plan and stores nothing; the import then stores it,
// each category on the proposed item unless --map names another.
void TestCli::importsWithDefaultAndChosenItems() {
    const CliFolder folder;
    QTemporaryDir out;
    const QString bill = out.filePath(QStringLiteral("wechat.csv"));
    QFile file(bill);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Two expenses in different categories: 餐饮 has the name of an item in the catalogue, while 出行
    // is mapped to 交通 by the option.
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
    // 20 and 4 make the 24 of the preview.
    QVERIFY2(run.Out.contains(QStringLiteral("将导入 2 条：收入 0 条 0 元，支出 2 条 24 元。")),
             qPrintable(run.Out));
    QVERIFY(run.Out.contains(QStringLiteral("支出：出行 → 交通\n")));
    QCOMPARE(StoredEntries(folder.Dir()), before);

    // The mapping has to be given again, since the dry run stored nothing, not even the choice
    // made in it.
    run = folder.Run(
        {QStringLiteral("import"), bill, QStringLiteral("--map"), QStringLiteral("出行=交通")});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(run.Out.startsWith(QStringLiteral("已导入 2 条记录")), qPrintable(run.Out));
    const QStringList after = StoredEntries(folder.Dir());
    QCOMPARE(after.size(), 4);
    QVERIFY(after.filter(QStringLiteral("|2024-03-05|支出|餐饮|20.0|")).size() == 1);
    QVERIFY(after.filter(QStringLiteral("|2024-03-06|支出|交通|4.0|")).size() == 1);
    // 7964.5 less 24 is 7940.5, so an import moves the balance just as adding the entries one by
    // one would.
    QCOMPARE(StoredBalance(folder.Dir()), QStringLiteral("7940.5"));

    // Without --map this time: rows that are already in the ledger are recognised whatever item
    // they would be given now.
    run = folder.Run({QStringLiteral("import"), bill});
    QVERIFY2(run.Out.contains(QStringLiteral("已导入 0 条记录")), qPrintable(run.Out));
    QCOMPARE(StoredEntries(folder.Dir()), after);
}

// A table no layout reads is refused until it has been mapped once in the
// window; then it is read by itself, and a second import adds nothing.
void TestCli::importReadsARememberedTableByItself() {
    const CliFolder folder;
    QTemporaryDir out;
    const QString bill = out.filePath(QStringLiteral("wallet.csv"));
    const QStringList header{QStringLiteral("日期"), QStringLiteral("金额"),
                             QStringLiteral("对方")};
    QFile file(bill);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A single signed column of amounts: -20 has to be read as an expense and 100 as income, as
    // the report of the second import shows.
    file.write(
        TableCsv({header,
                  {QStringLiteral("2024-03-05"), QStringLiteral("-20"), QStringLiteral("面馆")},
                  {QStringLiteral("2024-03-06"), QStringLiteral("100"), QStringLiteral("朋友")}}));
    file.close();
    const QStringList before = StoredEntries(folder.Dir());
    CliRun run = folder.Run({QStringLiteral("import"), bill});
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(run.Err.contains(
                 QStringLiteral("无法识别的账单文件：wallet.csv。其他银行或信用卡的表格请先在"
                                "窗口的“数据管理”→“导入账单…”中按“通用表格”设置一次")),
             qPrintable(run.Err));
    QCOMPARE(StoredEntries(folder.Dir()), before);

    // Stands in for the mapping done once in the window. The columns are counted from 0 in the
    // order of the header above: date, amount, counterparty.
    TableMapping mapping;
    mapping.Name = QStringLiteral("钱包");
    mapping.DateColumn = 0;
    mapping.AmountColumn = 1;
    mapping.CounterpartyColumn = 2;
    // Doubles each single quote, as SQL asks within a text literal, so that a quote in the stored
    // mapping cannot end the literal early.
    const auto quoted = [](const QString& text) {
        return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
    };
    // The layout is kept under a signature made from the header, so it must be computed from the
    // same header the file was written with, or the import would not find it. Passing all three
    // texts to a single arg call fills the places in one pass, so a percent sign within one of
    // them is not taken for another place.
    folder.Exec(
        QStringLiteral("insert into Base_TableLayout(Signature,Name,Mapping) values(%1,%2,%3)")
            .arg(quoted(HeaderSignature(header)), quoted(mapping.Name),
                 quoted(MappingText(mapping))));
    run = folder.Run({QStringLiteral("import"), bill});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(run.Out.startsWith(
                 QStringLiteral("已按上次的设置读取“钱包”。\n已导入 2 条记录（收入 1 条 100 元，"
                                "支出 1 条 20 元）")),
             qPrintable(run.Out));
    QCOMPARE(StoredEntries(folder.Dir()).size(), before.size() + 2);
    run = folder.Run({QStringLiteral("import"), bill});
    QVERIFY2(run.Out.contains(QStringLiteral("已导入 0 条记录")), qPrintable(run.Out));
    QCOMPARE(StoredEntries(folder.Dir()).size(), before.size() + 2);
}

void TestCli::ownExportComesBackOnlyWhenChanged_data() {
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("kind"); // how the script below reads and writes it
    QTest::newRow("xlsx") << QStringLiteral("xlsx") << QStringList() << QStringLiteral("xlsx");
    // Python's utf-8-sig accepts a file with or without a byte order mark and writes one when the
    // script saves the file again.
    QTest::newRow("csv, UTF-8") << QStringLiteral("csv") << QStringList()
                                << QStringLiteral("utf-8-sig");
    QTest::newRow("csv, GB18030") << QStringLiteral("csv")
                                  << QStringList{QStringLiteral("--encoding"),
                                                 QStringLiteral("gb18030")}
                                  << QStringLiteral("gb18030");
}

// Our own listing imported into the ledger it came from adds nothing; a row
// changed since, whose number the ledger holds for the entry as it was,
// comes in under a new number, and the preview names it.
void TestCli::ownExportComesBackOnlyWhenChanged() {
    QFETCH(QString, suffix);
    QFETCH(QStringList, options);
    QFETCH(QString, kind);
    const CliFolder folder;
    const QStringList before = StoredEntries(folder.Dir());
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("收支明细.") + suffix);
    // The range covers both seeded entries, so the file holds the complete ledger.
    CliRun run = folder.Run(QStringList{QStringLiteral("export"), QStringLiteral("--from"),
                                        QStringLiteral("2024-03-01"), QStringLiteral("--to"),
                                        QStringLiteral("2024-03-31"), QStringLiteral("-o"), file} +
                            options);
    QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));

    // Both rows are recognised as the entries they came from, and the preview gives the reason for
    // skipping them.
    run = folder.Run({QStringLiteral("import"), file, QStringLiteral("--dry-run")});
    QVERIFY2(run.Out.contains(QStringLiteral("将导入 0 条")) &&
                 run.Out.contains(QStringLiteral("跳过 2 条：已在账本中 2。")),
             qPrintable(run.Out + run.Err));
    run = folder.Run({QStringLiteral("import"), file});
    QVERIFY2(run.Out.startsWith(QStringLiteral("已导入 0 条记录")), qPrintable(run.Out + run.Err));
    QCOMPARE(StoredEntries(folder.Dir()), before);

    // The lunch of 35.5 becomes 36 in the file, through a reader and writer of others.
    const QString changed = Python(QStringLiteral(R"(
import csv, sys
path, kind = sys.argv[1], sys.argv[2]
def change(rows):
    header = None
    for row in rows:
        if header is None and '收支单号' in row:
            header = row
        elif header is not None and row[header.index('收支单号')] == 'ZC240302001':
            row[header.index('收支金额')] = 36 if kind == 'xlsx' else '36'
            print('changed')
if kind == 'xlsx':
    import openpyxl
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    cells = [list(row) for row in sheet.iter_rows()]
    values = [[cell.value for cell in row] for row in cells]
    change(values)
    for row, new in zip(cells, values):
        for cell, value in zip(row, new):
            cell.value = value
    book.save(path)
else:
    with open(path, encoding=kind, newline='') as f:
        rows = list(csv.reader(f))
    change(rows)
    with open(path, 'w', encoding=kind, newline='') as f:
        csv.writer(f, lineterminator='\r\n').writerows(rows)
)"),
                                   {file, kind});
    // The script prints one line per changed row, so this proves that exactly one row was found
    // and altered. Otherwise the import below would be tested on an unchanged file.
    QCOMPARE(changed, QStringLiteral("changed\n"));

    // The row now differs from the entry whose number it bears, so it counts as new and is named.
    // The salary is unchanged and is still skipped.
    run = folder.Run({QStringLiteral("import"), file, QStringLiteral("--dry-run")});
    QVERIFY2(
        run.Out.contains(QStringLiteral("将导入 1 条：收入 0 条 0 元，支出 1 条 36 元。\n"
                                        "其中 1 条的收支单号已在账本中、内容不同，将以新单号导入："
                                        "ZC240302001。\n跳过 1 条：已在账本中 1。")),
        qPrintable(run.Out + run.Err));
    run = folder.Run({QStringLiteral("import"), file});
    QVERIFY2(run.Out.startsWith(QStringLiteral("已导入 1 条记录")), qPrintable(run.Out + run.Err));
    const QStringList after = StoredEntries(folder.Dir());
    // The entry of 35.5 stays as it was: nothing is overwritten. The changed row takes the next
    // free number of its day, ZC240302002, and keeps the item and the remark.
    QCOMPARE(after, before + QStringList{
                                 QStringLiteral("ZC240302002|A|2024-03-02|支出|餐饮|36.0|'午饭'")});

    // In the file the row still bears ZC240302001, although the ledger holds its content under
    // ZC240302002. It must be recognised all the same, or each repeated import would add another
    // copy.
    run = folder.Run({QStringLiteral("import"), file});
    QVERIFY2(run.Out.startsWith(QStringLiteral("已导入 0 条记录")), qPrintable(run.Out + run.Err));
    QCOMPARE(StoredEntries(folder.Dir()), after);
}

void TestCli::backsUpAndRestores() {
    const CliFolder folder;
    CliRun run = folder.Run({QStringLiteral("backup")});
    QCOMPARE(run.ExitCode, 0);
    // The program names the new backup between Chinese quotation marks. The first section takes
    // all that follows the opening mark, the second cuts at the closing one.
    const QString backup = run.Out.section(u'“', 1).section(u'”', 0, 0);
    QVERIFY2(QFile::exists(backup) &&
                 backup.startsWith(folder.Dir() + QStringLiteral("Data/Backup/")),
             qPrintable(run.Out));
    const QStringList saved = StoredEntries(folder.Dir());
    // No date is given, so the number of this entry depends on the day the test runs, and only the
    // count of entries is compared.
    folder.Run({QStringLiteral("add"), QStringLiteral("--type"), QStringLiteral("支出"),
                QStringLiteral("--item"), QStringLiteral("餐饮"), QStringLiteral("--amount"),
                QStringLiteral("9")});
    QCOMPARE(StoredEntries(folder.Dir()).size(), saved.size() + 1);

    run = folder.Run({QStringLiteral("restore"), backup});
    QCOMPARE(run.ExitCode, 0);
    // The ledger as it was just before the restore is backed up as well, so the entry added above
    // is not lost to the user.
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
    // The balance line is marked as not checked, because this ledger has no opening balance to
    // compute from. The exit code is 0 nevertheless: only a failed check counts against it.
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
    // Four thousand bytes without the header of a SQLite file. The settings file still has its
    // loosened permissions, so the exit code would be 1 in any case; the line about opening the
    // ledger is what tells this case apart.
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
    // Held by the test process in the role of the window, up to the end of the function. The
    // commands are processes of their own and so meet a lock that is not theirs.
    const SingleInstanceLock window(folder.Dir());
    QCOMPARE(window.Outcome(), SingleInstanceLock::State::Acquired);
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("add"), QStringLiteral("--type"), QStringLiteral("支出"),
                      QStringLiteral("--item"), QStringLiteral("餐饮"), QStringLiteral("--amount"),
                      QStringLiteral("1")},
          QStringList{QStringLiteral("restore"), folder.Dir() + QStringLiteral("Data/db.data")},
          QStringList{QStringLiteral("import"), QStringLiteral("/nonexistent-folder/bill.csv")},
          QStringList{QStringLiteral("item"), QStringLiteral("add"), QStringLiteral("--type"),
                      QStringLiteral("支出"), QStringLiteral("宠物")}}) {
        // The bill does not exist, yet the notice is the one about the running window: the lock is
        // checked before the arguments are acted on.
        const CliRun run = folder.Run(arguments);
        QCOMPARE(run.ExitCode, 1);
        QCOMPARE(run.Err, kWindowOpen);
    }
    CliRun run = folder.Run({QStringLiteral("balance")});
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, QStringLiteral("7964.5 元\n"));
    run = folder.Run({QStringLiteral("item"), QStringLiteral("list"), QStringLiteral("--type"),
                      QStringLiteral("收入")});
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, QStringLiteral("收入\t工资\n"));
    run = folder.Run({QStringLiteral("verify")});
    QCOMPARE(run.ExitCode, 0);
    // verify has to say how it opened the ledger, because it passes here through the read-only
    // connection.
    QVERIFY(run.Out.contains(QStringLiteral("[通过] 打开账本：Purso 正在运行，以只读方式打开")));
    QCOMPARE(StoredBalance(folder.Dir()), QStringLiteral("7964.5"));

    // A migration reads the ledger beside the window; a folder that another
    // window has open is never its target.
    const QTemporaryDir copy;
    // The source is locked by the window and the target is an empty folder, so this works: a
    // migration only reads where it starts from.
    run = folder.Run({QStringLiteral("migrate"), QStringLiteral("--to-sqlite"), copy.path()});
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(StoredEntries(copy.path() + u'/'), StoredEntries(folder.Dir()));
    QCOMPARE(StoredBalance(copy.path() + u'/'), QStringLiteral("7964.5"));
    const CliFolder other;
    const QStringList otherEntries = StoredEntries(other.Dir());
    const SingleInstanceLock otherWindow(other.Dir());
    // The reverse case: now the lock on the target counts, since a migration writes there.
    run = folder.Run({QStringLiteral("migrate"), QStringLiteral("--to-sqlite"), other.Dir()});
    QCOMPARE(run.ExitCode, 1);
    QCOMPARE(run.Err, kWindowOpen);
    QCOMPARE(StoredEntries(other.Dir()), otherEntries);
}

// add, rename and delete as the item page stores them; entries keep the names
// they were saved with.
void TestCli::keepsItemsAsTheItemPageDoes() {
    const CliFolder folder;
    const QStringList entries = StoredEntries(folder.Dir());
    const auto item = [&folder](std::initializer_list<const char*> words) {
        return folder.Say("item", words);
    };
    QCOMPARE(item({"list"}), QStringLiteral("收入\t工资\n支出\t餐饮\n支出\t交通\n"));
    // The blanks around the name are cut off before it is stored, as the answer and the list
    // further down show.
    QCOMPARE(item({"add", "--type", "支出", "  宠物 "}), QStringLiteral("已添加支出项目“宠物”\n"));
    // The same name with the other type is another item.
    QCOMPARE(item({"add", "--type", "收入", "宠物"}), QStringLiteral("已添加收入项目“宠物”\n"));
    // Stored again unchanged, without the test for an existing item.
    QCOMPARE(item({"rename", "--type", "支出", "交通", " 交通 "}),
             QStringLiteral("已把支出项目“交通”改为支出项目“交通”\n"));
    // The item's budget follows it, as on the item page.
    folder.Say("budget", {"set", "餐饮", "800"});
    QCOMPARE(item({"rename", "--type", "支出", "餐饮", "外卖"}),
             QStringLiteral("已把支出项目“餐饮”改为支出项目“外卖”\n"));
    QVERIFY(folder.Say("budget", {"list"}).contains(QStringLiteral("外卖")));
    // Type and name change in one step. The entries are not consulted, so an item can move to the
    // other type whatever it was used for.
    QCOMPARE(item({"rename", "--type", "支出", "--new-type", "收入", "交通", "报销"}),
             QStringLiteral("已把支出项目“交通”改为收入项目“报销”\n"));
    // The seeded salary still uses 工资. An item in use can be deleted, because an entry holds the
    // name itself and not a reference to the catalogue.
    QCOMPARE(item({"delete", "--type", "收入", "工资"}), QStringLiteral("已删除收入项目“工资”\n"));
    // A renamed item keeps the place of its old name: 外卖 stands where 餐饮 was and 报销 where 交通 was.
    // New items are added at the end.
    QCOMPARE(StoredItems(folder.Dir()),
             (QStringList{QStringLiteral("支出 外卖"), QStringLiteral("收入 报销"),
                          QStringLiteral("支出 宠物"), QStringLiteral("收入 宠物")}));
    QCOMPARE(item({"list", "--type", "收入"}), QStringLiteral("收入\t报销\n收入\t宠物\n"));
    QCOMPARE(item({"delete", "--type", "支出", "外卖"}),
             QStringLiteral("已删除支出项目“外卖”，一并删除预算 1 条\n"));
    QVERIFY(!folder.Say("budget", {"list"}).contains(QStringLiteral("外卖")));
    QCOMPARE(StoredEntries(folder.Dir()), entries);
}

void TestCli::keepsAndTriesTheRules() {
    const CliFolder folder;
    const auto rules = [&folder](std::initializer_list<const char*> words) {
        return folder.Say("rules", words);
    };
    // A ledger without rules of the family gives success and no output, not an error.
    QCOMPARE(rules({"list", "--family"}), QString());
    QVERIFY(rules({"list"}).startsWith(QStringLiteral("内置1\t内置\t启用\t交易对方\t包含\t")));
    // The number is worked out from the list and not written down, so the test survives shipped
    // rules being added before this one. Without family rules line n of the list is 内置n; indexOf
    // counts from 0, hence the 1 added. If the rule were not found, the result would be 内置0, which
    // matches nothing.
    QCOMPARE(rules({"test", "美团外卖 订单"}),
             QStringLiteral("内置%1\t内置\t启用\t交易对方\t包含\t美团外卖\t支出\t餐饮\n")
                 .arg(rules({"list"}).split(u'\n').indexOf(QRegularExpression(
                          QStringLiteral("^内置\\d+\t内置\t启用\t交易对方\t包含\t美团外卖\t.*"))) +
                      1));
    // Field and kind of match are left out, so the defaults show in the answer: the counterparty,
    // and containing the text. The item 买菜 is not in the catalogue and is accepted all the same.
    QCOMPARE(rules({"add", "--type", "支出", "美团外卖", "买菜"}),
             QStringLiteral("已添加规则 1：交易对方包含“美团外卖”→ 支出 买菜\n"));
    QCOMPARE(
        rules({"add", "--field", "goods", "--match", "prefix", "--type", "收入", "工资", "奖金"}),
        QStringLiteral("已添加规则 2：商品说明开头是“工资”→ 收入 奖金\n"));
    // The family's rule comes before the shipped one.
    QCOMPARE(rules({"test", "美团外卖 订单"}),
             QStringLiteral("1\t家庭\t启用\t交易对方\t包含\t美团外卖\t支出\t买菜\n"));
    // Both the family's rule and the shipped one for this text are for expenses, so with the type
    // 收入 neither applies.
    QCOMPARE(rules({"test", "--type", "收入", "美团外卖"}),
             QStringLiteral("没有规则匹配“美团外卖”，将记为未分类\n"));
    QCOMPARE(rules({"delete", "1"}), QStringLiteral("已删除规则 1\n"));
    // The remaining rule is still number 2: deleting does not renumber, so numbers a script has
    // noted keep their meaning.
    QCOMPARE(rules({"list", "--family"}),
             QStringLiteral("2\t家庭\t启用\t商品说明\t开头是\t工资\t收入\t奖金\n"));
    // Shipped rules are not among those that can be deleted. Their label is treated like any
    // number the family has no rule for.
    QCOMPARE(rules({"delete", "内置1"}),
             QStringLiteral("exit 1: purso-cli: 没有编号为“内置1”的家庭规则（purso-cli rules list "
                            "--family 列出家庭的规则）\n"));
    // An unknown type is an error of the command line, code 2 with a pointer to the help, while
    // the blank text below is refused with code 1 by the rule's own check.
    QCOMPARE(rules({"add", "--type", "借出", "x", "y"}),
             QStringLiteral("exit 2: purso-cli: --type 只能是“收入”或“支出”，不能是“借出”（见 "
                            "purso-cli --help）\n"));
    QCOMPARE(rules({"add", "--type", "支出", " ", "y"}),
             QStringLiteral("exit 1: purso-cli: 规则的文字不能为空!\n"));
}

// The budgets as the window 预算 keeps them: a standing amount, a month's
// own in its place, the total of all expense, the month's state.
void TestCli::keepsTheBudgets() {
    const CliFolder folder;
    const auto budget = [&folder](std::initializer_list<const char*> words) {
        return folder.Say("budget", words);
    };
    QCOMPARE(budget({"set", "餐饮", "800"}), QStringLiteral("已设定“餐饮”每月的预算：800 元\n"));
    QCOMPARE(budget({"set", "--month", "2024-03", "餐饮", "30.5"}),
             QStringLiteral("已设定“餐饮”在 2024-03 的预算：30.5 元\n"));
    QCOMPARE(budget({"set", "--total", "3000"}),
             QStringLiteral("已设定全部支出每月的预算：3000 元\n"));
    // Without a month the list shows what is stored: both amounts for 餐饮 side by side.
    QCOMPARE(budget({"list"}), QStringLiteral("全部支出（总预算）\t每月\t3000\n"
                                              "餐饮\t每月\t800\n"
                                              "餐饮\t2024-03\t30.5\n"));
    // With a month it shows what applies: the month's own 30.5 hides the 800, and the last column
    // tells where each amount comes from.
    QCOMPARE(budget({"list", "--month", "2024-03"}),
             QStringLiteral("全部支出（总预算）\t3000\t每月\n餐饮\t30.5\t本月\n"));
    // The columns are the budget, the amount spent, the rest and the share used. The lunch of 35.5
    // against 3000 leaves 2964.5 and is 1.2%; against 30.5 it leaves -5 and is 116.4%. The salary
    // of the same month is not counted, as only expenses are set against a budget.
    QCOMPARE(budget({"status", "--month", "2024-03"}),
             QStringLiteral("全部支出（总预算）\t3000\t35.5\t2964.5\t1.2%\n"
                            "餐饮\t30.5\t35.5\t-5\t116.4%\n"));
    // April has no budget of its own, so the standing 800 applies again, and nothing has been
    // spent.
    QCOMPARE(budget({"status", "--month", "2024-04"}),
             QStringLiteral("全部支出（总预算）\t3000\t0\t3000\t0.0%\n餐饮\t800\t0\t800\t0.0%\n"));
    // Takes back only the month's own amount. The standing one stays and applies to March from
    // then on.
    QCOMPARE(budget({"clear", "--month", "2024-03", "餐饮"}),
             QStringLiteral("已取消“餐饮”在 2024-03 的预算\n"));
    QCOMPARE(budget({"list", "--month", "2024-03"}),
             QStringLiteral("全部支出（总预算）\t3000\t每月\n餐饮\t800\t每月\n"));
    // 工资 is in the catalogue, but as income, and only expense items can have a budget.
    QCOMPARE(budget({"set", "工资", "1"}),
             QStringLiteral("exit 1: purso-cli: 没有名为“工资”的支出项目\n"));
    QCOMPARE(
        budget({"set", "--month", "2024-3", "餐饮", "1"}),
        QStringLiteral("exit 2: purso-cli: --month 应是 yyyy-MM 形式的月份，不能是“2024-3”（见 "
                       "purso-cli --help）\n"));
    // The two hyphens end the options, so -1 arrives as the amount and is refused for its value
    // and not as an unknown option.
    QCOMPARE(budget({"set", "--", "餐饮", "-1"}),
             QStringLiteral("exit 1: purso-cli: 预算金额不能小于 0!\n"));
}

void TestCli::helpForEveryCommand() {
    // No folder is passed: asking for help must work without a ledger.
    CliRun run = RunCli({QStringLiteral("--help")});
    QCOMPARE(run.ExitCode, 0);
    for (const QString& command :
         {QStringLiteral("balance"), QStringLiteral("list"), QStringLiteral("add"),
          QStringLiteral("export"), QStringLiteral("import"), QStringLiteral("backup"),
          QStringLiteral("restore"), QStringLiteral("verify"), QStringLiteral("migrate"),
          QStringLiteral("item"), QStringLiteral("rules"), QStringLiteral("report"),
          QStringLiteral("edit"), QStringLiteral("delete"), QStringLiteral("undelete"),
          QStringLiteral("budget")}) {
        // The two blanks match the indentation of the command list, so a command that is merely
        // mentioned within a sentence does not count. A new command has to be added to the list
        // above to be covered.
        QVERIFY2(run.Out.contains(QStringLiteral("  ") + command), qPrintable(command));
        const CliRun help = RunCli({command, QStringLiteral("--help")});
        QCOMPARE(help.ExitCode, 0);
        QVERIFY2(help.Out.startsWith(QStringLiteral("用法：purso-cli ") + command),
                 qPrintable(help.Out));
        // Each help text has to end its explanation with examples that name the program, so that
        // they can be copied as they are.
        QVERIFY2(help.Out.contains(QStringLiteral("\n示例：\n  purso-cli ")), qPrintable(help.Out));
    }
    run = RunCli({QStringLiteral("--version")});
    QCOMPARE(run.Out, QStringLiteral("purso-cli 1.2\n"));
}

// An installed purso-cli (no Data/ beside it) uses ~/.local/share/Purso,
// delivered on the first start with fresh passwords, and the same ledger after.
void TestCli::installedModeDeliversOnFirstStart() {
    QTemporaryDir root;
    // Nothing but the program is put into this folder, and the missing Data beside it is what
    // selects the installed mode.
    const QString cli = CopiedCli(root.filePath(QStringLiteral("usr/bin")));
    const QString home = root.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    const QString folder = home + QStringLiteral("/.local/share/Purso/");
    CliRun run = RunCli({QStringLiteral("balance")}, HomeEnvironment(home), cli);
    QCOMPARE(run.ExitCode, 0);
    // A ledger delivered on the first start is empty, hence the balance of 0.
    QCOMPARE(run.Out, QStringLiteral("0 元\n"));
    // The folder and both files are open to their owner alone, since the settings file holds the
    // passwords.
    QCOMPARE(Mode(folder), 0700);
    QCOMPARE(Mode(folder + QStringLiteral("Purso.conf")), 0600);
    QCOMPARE(Mode(folder + QStringLiteral("Data/db.data")), 0600);
    // The folder of the program must stay untouched, as an ordinary user could not write to
    // /usr/bin.
    QVERIFY(!QFile::exists(root.filePath(QStringLiteral("usr/bin/Data"))));
    const ConnectionSettings settings =
        LoadConnectionSettings(folder + QStringLiteral("Purso.conf"));
    // The fixture's passwords serve for comparison: neither of the two may come from fixed
    // settings.
    QVERIFY(settings.Password != LedgerFixture::DefaultSettings().Password);
    QVERIFY(settings.DatabasePassword != LedgerFixture::DefaultSettings().DatabasePassword);
    QCOMPARE(settings.Password.size(), 20);

    // The second start opens the same ledger.
    const QString conf = ReadText(folder + QStringLiteral("Purso.conf"));
    // Marks the ledger with a balance of its own. A second delivery would show 0 again, so finding
    // 12.5 afterwards proves that the same file was opened.
    SqliteDatabase db =
        OpenSqliteFile(folder + QStringLiteral("Data/db.data"), SQLITE_OPEN_READWRITE);
    ExecuteStatements(db.get(), QStringLiteral("update Base_ZT set JE=12.5"));
    // Closes the connection before the next child process opens the ledger.
    db.reset();
    run = RunCli({QStringLiteral("verify")}, HomeEnvironment(home), cli);
    QCOMPARE(run.ExitCode, 0);
    QVERIFY(run.Out.contains(QStringLiteral("当前余额 12.5 元")));
    // The settings must be the same text as before: new passwords on a later start would no longer
    // fit the ledger that was delivered with the old ones.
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
    // Creates the folders as an earlier start would have left them, but with a file in place of
    // the ledger that SQLite cannot read.
    QDir().mkpath(folder + QStringLiteral("Data"));
    QFile database(folder + QStringLiteral("Data/db.data"));
    QVERIFY(database.open(QIODevice::WriteOnly));
    database.write("not a ledger");
    database.close();
    const CliRun run = RunCli({QStringLiteral("balance")}, HomeEnvironment(home), cli);
    QCOMPARE(run.ExitCode, 1);
    QVERIFY(!run.Err.isEmpty());
    // The content is compared in full: a file that does not open may still be rescued, so it must
    // be neither overwritten nor emptied.
    QCOMPARE(ReadText(folder + QStringLiteral("Data/db.data")), QStringLiteral("not a ledger"));
    // No settings may appear either. A delivery that stopped halfway would leave files that do not
    // belong to the ledger beside them.
    QVERIFY(!QFile::exists(folder + QStringLiteral("Purso.conf")));
    QVERIFY(!QFile::exists(folder + QStringLiteral("Purso.ini")));
}

void TestCli::portableModeWinsBesideData() {
    QTemporaryDir root;
    const QString bin = root.filePath(QStringLiteral("portable"));
    const QString cli = CopiedCli(bin);
    // The ledger is delivered right beside the copied program, which makes this folder portable.
    DeliverLedger(bin + u'/', LedgerFixture::DefaultSettings());
    SqliteDatabase db =
        OpenSqliteFile(bin + QStringLiteral("/Data/db.data"), SQLITE_OPEN_READWRITE);
    // The 3 tells this ledger from one freshly delivered to the home folder, which would show 0.
    ExecuteStatements(db.get(), QStringLiteral("update Base_ZT set JE=3"));
    db.reset();
    const QString home = root.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    const CliRun run = RunCli({QStringLiteral("balance")}, HomeEnvironment(home), cli);
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, QStringLiteral("3 元\n"));
    // Not even an empty data folder may be created in the home folder, so that a portable copy
    // leaves no trace outside its own folder.
    QVERIFY(!QFile::exists(home + QStringLiteral("/.local/share/Purso")));
}

// Supplies main, which runs the slots of the class. As the class with Q_OBJECT is defined in a
// .cpp file, its moc output has to be included after it, or its meta-object would be missing when
// linking.
QTEST_MAIN(TestCli)
#include "test_cli.moc"
