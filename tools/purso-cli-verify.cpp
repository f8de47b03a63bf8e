// A check of a program folder for scripts and for the user who wonders
// whether the books are sound: the files and their permissions, the
// engine's own checks, and the balance. Every check is printed; any failure
// makes the exit code 1.
#include "app/connect.h"
#include "app/program_folder.h"
#include "common/core/numbers.h"
#include "store/backup.h"
#include "store/dm.h"
#include "store/ledger.h"
#include "store/ledger_files.h"
#include "tools/purso-cli.h"

#include <QFileInfo>
#include <cmath>

namespace {

class Report {
public:
    void Passed(const QString& check, const QString& detail) {
        PrintOut(QStringLiteral("[通过] %1：%2").arg(check, detail));
    }
    void Failed(const QString& check, const QString& detail) {
        PrintOut(QStringLiteral("[失败] %1：%2").arg(check, detail));
        failed_ = true;
    }
    void Skipped(const QString& check, const QString& detail) {
        PrintOut(QStringLiteral("[未查] %1：%2").arg(check, detail));
    }
    int ExitCode() const { return failed_ ? kExitFailed : kExitDone; }

private:
    bool failed_ = false;
};

// A ledger file that others can read gives away the household's books.
struct FileCheck {
    QString Check;
    QString Path;
    QString Problem; // empty when it passes
};

FileCheck CheckedFile(const QString& path) {
    FileCheck file{QStringLiteral("文件 ") + QFileInfo(path).fileName(), path, {}};
    const QFileInfo info(path);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther;
    if (!info.exists())
        file.Problem = QStringLiteral("“%1”不存在").arg(path);
    else if (info.permissions() & others)
        file.Problem =
            QStringLiteral("“%1”其他用户可以读写，应设为仅本人可读写（chmod 600）").arg(path);
    return file;
}

void ReportFile(Report& report, const FileCheck& file) {
    if (file.Problem.isEmpty())
        report.Passed(file.Check, file.Path);
    else
        report.Failed(file.Check, file.Problem);
}

// A folder a co-user can write into could have its files swapped or links planted.
FileCheck CheckedFolder(const QString& programDir) {
    return {QStringLiteral("文件夹权限"), QStringLiteral("只有本人可以写入"),
            UnsafeProgramFolder(programDir)};
}

void CheckEngine(Report& report) {
    const QString integrity = LedgerIntegrityProblem();
    if (integrity.isEmpty())
        report.Passed(QStringLiteral("完整性检查"), QStringLiteral("ok"));
    else
        report.Failed(QStringLiteral("完整性检查"), integrity);
    const QStringList foreignKeys = LedgerForeignKeyProblems();
    if (foreignKeys.isEmpty())
        report.Passed(QStringLiteral("外键检查"), QStringLiteral("无问题"));
    else
        report.Failed(QStringLiteral("外键检查"), foreignKeys.join(QStringLiteral("；")));
}

// The ledger keeps only the running balance: what it started from is not
// recorded, so the entries cannot be summed up against it.
void ReportBalance(Report& report) {
    report.Skipped(QStringLiteral("余额核对"),
                   QStringLiteral("账本没有记录期初余额，无法用期初余额加收支核对；当前余额 %1 元")
                       .arg(FloatToStr(GetYE())));
}

// The first column of each row of a statement on the open ledger.
std::vector<double> Column(const QString& sql) {
    TADOQuery query;
    query.Connection = &DM->ADOConnection1;
    query.SQL.Add(sql);
    query.Open();
    std::vector<double> values;
    for (; !query.Eof(); query.Next())
        values.push_back(query.Fields(0).IsNull() ? std::nan("") : query.Fields(0).AsFloat());
    return values;
}

qlonglong Count(const QString& sql) {
    return static_cast<qlonglong>(Column(sql).front());
}

// What the server's own checks leave to us: the rows that the program's
// sums and numbering rely on.
void CheckServerRows(Report& report) {
    report.Passed(QStringLiteral("记录条数"),
                  QStringLiteral("收支记录 %1 条，收支项目 %2 个，导入记录 %3 条")
                      .arg(Count(QStringLiteral("select count(*) from Base_SZ")))
                      .arg(Count(QStringLiteral("select count(*) from Base_SZItem")))
                      .arg(Count(QStringLiteral("select count(*) from Base_Import"))));
    const qlonglong malformed =
        Count(QStringLiteral("select count(*) from Base_SZ where DH is null or length(DH)<>11 "
                             "or substr(DH,1,2) not in ('SR','ZC')"));
    if (malformed == 0)
        report.Passed(QStringLiteral("单号检查"), QStringLiteral("每条收支记录都有格式正确的单号"));
    else
        report.Failed(QStringLiteral("单号检查"),
                      QStringLiteral("%1 条收支记录没有单号或单号格式不对").arg(malformed));
    const std::vector<double> balances = Column(QStringLiteral("select JE from Base_ZT"));
    if (balances.size() != 1 || !std::isfinite(balances.front()))
        return report.Failed(
            QStringLiteral("余额核对"),
            QStringLiteral("余额表应恰有一行有效的余额，实有 %1 行").arg(balances.size()));
    ReportBalance(report);
}

// A ledger on the server has no files of its own in the folder: the settings
// are checked, then the opening (which compares the ledger's schema with the
// program's), then its rows.
int VerifyServerLedger(const QString& programDir, const FileCheck& settingsFile,
                       const FileCheck& folder) {
    Report report;
    ReportFile(report, settingsFile);
    ReportFile(report, folder);
    std::unique_ptr<LedgerSession> session;
    try {
        session = std::make_unique<LedgerSession>(programDir, LedgerAccess::Read);
        report.Passed(QStringLiteral("打开账本"),
                      QStringLiteral("成功；表、列、索引和约束与本程序的一致，没有其他对象"));
    } catch (const std::exception& error) {
        report.Failed(QStringLiteral("打开账本"), QString::fromUtf8(error.what()));
        return report.ExitCode();
    }
    CheckServerRows(report);
    return report.ExitCode();
}

} // namespace

int RunVerify(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("purso-cli verify"),
        QStringLiteral("检查程序文件夹：账本、账户文件和连接设置文件是否齐全且仅本人可读写，"
                       "账本能否打开，SQLite 的完整性检查和外键检查，以及能核对时的余额。"
                       "账本在服务器上时，检查连接设置文件、账本的结构、记录条数、单号和余额。"
                       "逐项显示结果，有一项失败则退出码为 1。"),
        QStringLiteral("  purso-cli verify\n  purso-cli --dir ~/Purso verify || echo 账本有问题"));
    if (!parser.Parse(arguments)) return kExitDone;
    parser.Positionals(0);
    // Checked before the settings are read, since reading them makes them
    // owner-only.
    const FileCheck settingsFile = CheckedFile(programDir + purso::SettingsFileName());
    const FileCheck folder = CheckedFolder(programDir);
    if (LedgerOnServer(programDir)) return VerifyServerLedger(programDir, settingsFile, folder);
    Report report;
    for (const QString& name : {purso::LedgerDatabaseName(), purso::AccountFileName()})
        ReportFile(report, CheckedFile(programDir + name));
    ReportFile(report, settingsFile);
    ReportFile(report, folder);
    std::unique_ptr<LedgerSession> session;
    try {
        session = std::make_unique<LedgerSession>(programDir, LedgerAccess::Read);
        report.Passed(QStringLiteral("打开账本"),
                      session->BesideWindow() ? QStringLiteral("Purso 正在运行，以只读方式打开")
                                              : QStringLiteral("成功"));
    } catch (const std::exception& error) {
        report.Failed(QStringLiteral("打开账本"), QString::fromUtf8(error.what()));
        return report.ExitCode();
    }
    CheckEngine(report);
    ReportBalance(report);
    return report.ExitCode();
}
