// purso-restore BACKUP [DIR]
// Puts a backup in place of the ledger of the program folder DIR (by default
// the one Purso itself chooses: beside it, or the user's data folder), opened with
// the folder's own settings as Purso opens it. The backup is checked first and
// the ledger as it was is backed up before anything is written. Exit codes:
// 0 restored, 1 refused or failed, 2 wrong arguments.
#include "app/connect.h"
#include "app/program_folder.h"
#include "app/single_instance.h"
#include "store/dm.h"
#include "store/restore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <memory>

namespace {

void Print(std::FILE* stream, const QString& text) {
    std::fprintf(stream, "purso-restore: %s\n", qPrintable(text));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(PURSO_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("用备份文件恢复程序文件夹中的账本。恢复前先检查备份文件，"
                       "并把当前账本另行备份。恢复时 Purso 必须已关闭。"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("BACKUP"), QStringLiteral("要恢复的备份文件。"));
    parser.addPositionalArgument(
        QStringLiteral("DIR"),
        QStringLiteral("Purso 的程序文件夹；不给出时与 Purso 相同：程序旁有 Data/ 或 Purso.conf "
                       "时为程序所在文件夹，否则为 ~/.local/share/Purso。"),
        QStringLiteral("[DIR]"));
    parser.process(app);
    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() != 1 && arguments.size() != 2) {
        Print(stderr, QStringLiteral("需要一个备份文件和一个程序文件夹（见 --help）"));
        return 2;
    }
    const QString backup = QFileInfo(arguments[0]).absoluteFilePath();
    const QString dir = arguments.size() == 2 ? QFileInfo(arguments[1]).absoluteFilePath() + u'/'
                                              : ChooseProgramFolder(ProgramDirectory()).Path;

    // Taken before the ledger is opened, and let go only after it is closed.
    std::unique_ptr<SingleInstanceLock> lock;
    TDM dataModule;
    DM = &dataModule;
    try {
        RefuseUnsafeProgramFolder(dir);
        lock = std::make_unique<SingleInstanceLock>(dir);
        if (lock->Outcome() == SingleInstanceLock::State::HeldByAnother) {
            Print(stderr, QStringLiteral(
                              "Purso 正在使用这个程序文件夹，不能恢复。请先关闭 Purso 窗口再试。"));
            return 1;
        }
        if (lock->Outcome() == SingleInstanceLock::State::Failed) {
            Print(stderr, QStringLiteral("无法锁定数据文件夹：") + lock->Failure());
            return 1;
        }
        OpenConnection(dir);
        const QString before = RestoreBackup(backup);
        Print(
            stdout,
            QStringLiteral("已用备份“%1”恢复账本。恢复前的账本已备份为“%2”。").arg(backup, before));
        return 0;
    } catch (const std::exception& error) {
        Print(stderr, QString::fromUtf8(error.what()));
        return 1;
    }
}
