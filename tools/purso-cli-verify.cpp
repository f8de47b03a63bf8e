// A check of a program folder for scripts and for the user who wonders
// whether the books are sound: the files and their permissions, the
// engine's own checks, and the balance. Every check is printed; any failure
// makes the exit code 1.
#include "app/program_folder.h"
#include "common/core/numbers.h"
#include "platform/db/ledger_maintenance.h"
#include "store/dm.h"
#include "store/ledger.h"
#include "store/ledger_files.h"
#include "tools/purso-cli.h"

#include <QFileInfo>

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
void CheckFile(Report& report, const QString& path) {
    const QString check = QStringLiteral("文件 ") + QFileInfo(path).fileName();
    const QFileInfo info(path);
    if (!info.exists()) return report.Failed(check, QStringLiteral("“%1”不存在").arg(path));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther;
    if (info.permissions() & others)
        return report.Failed(
            check,
            QStringLiteral("“%1”其他用户可以读写，应设为仅本人可读写（chmod 600）").arg(path));
    report.Passed(check, path);
}

// A folder a co-user can write into could have its files swapped or links planted.
void CheckFolderOwnership(Report& report, const QString& programDir) {
    const QString check = QStringLiteral("文件夹权限");
    const QString problem = UnsafeProgramFolder(programDir);
    if (problem.isEmpty())
        report.Passed(check, QStringLiteral("只有本人可以写入"));
    else
        report.Failed(check, problem);
}

void CheckEngine(Report& report) {
    const QString integrity = OpenLedgerIntegrityProblem(DM->ADOConnection1);
    if (integrity.isEmpty())
        report.Passed(QStringLiteral("完整性检查"), QStringLiteral("ok"));
    else
        report.Failed(QStringLiteral("完整性检查"), integrity);
    const QStringList foreignKeys = ForeignKeyProblems(DM->ADOConnection1);
    if (foreignKeys.isEmpty())
        report.Passed(QStringLiteral("外键检查"), QStringLiteral("无问题"));
    else
        report.Failed(QStringLiteral("外键检查"), foreignKeys.join(QStringLiteral("；")));
}

} // namespace

int RunVerify(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("purso-cli verify"),
        QStringLiteral("检查程序文件夹：账本、账户文件和连接设置文件是否齐全且仅本人可读写，"
                       "账本能否打开，SQLite 的完整性检查和外键检查，以及能核对时的余额。"
                       "逐项显示结果，有一项失败则退出码为 1。"),
        QStringLiteral("  purso-cli verify\n  purso-cli --dir ~/Purso verify || echo 账本有问题"));
    if (!parser.Parse(arguments)) return kExitDone;
    parser.Positionals(0);
    Report report;
    for (const QString& name :
         {purso::LedgerDatabaseName(), purso::AccountFileName(), purso::SettingsFileName()})
        CheckFile(report, programDir + name);
    CheckFolderOwnership(report, programDir);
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
    // The ledger keeps only the running balance: what it started from is
    // not recorded, so the entries cannot be summed up against it.
    report.Skipped(QStringLiteral("余额核对"),
                   QStringLiteral("账本没有记录期初余额，无法用期初余额加收支核对；当前余额 %1 元")
                       .arg(FloatToStr(GetYE())));
    return report.ExitCode();
}
