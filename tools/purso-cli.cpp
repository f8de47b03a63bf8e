// purso-cli [--dir DIR] COMMAND [options]
// The ledger of a program folder for scripts: the balance, the listing, a
// new entry, export and import, backup and restore, a check of the files,
// and the ledger moved onto the other engine. Exit codes: 0 done, 1 refused
// or failed, 2 wrong usage.
#include "tools/purso-cli.h"

#include "app/program_folder.h"
#include "app/translations.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const std::array<CliCommand, 15>& Commands() {
    static const std::array<CliCommand, 15> commands{{
        {"balance", QStringLiteral("显示账户余额"), RunBalance},
        {"list", QStringLiteral("列出一段日期内的收支记录及合计"), RunList},
        {"add", QStringLiteral("记一笔收入或支出"), RunAdd},
        {"edit", QStringLiteral("修改一条收支记录"), RunEdit},
        {"delete", QStringLiteral("删除一条收支记录（保留 90 天，可恢复）"), RunDelete},
        {"undelete", QStringLiteral("恢复被删除的收支记录"), RunUndelete},
        {"item", QStringLiteral("查看、添加、修改或删除收支项目"), RunItem},
        {"export", QStringLiteral("把一段日期内的收支记录导出为 xlsx、csv 或 pdf 文件"), RunExport},
        {"report", QStringLiteral("把一年的收支汇总为年度报表，导出为 pdf 或 xlsx 文件"),
         RunReport},
        {"import", QStringLiteral("从账单文件导入收支记录"), RunImportCommand},
        {"rules", QStringLiteral("查看、添加、删除或试用导入账单的分类规则"), RunRules},
        {"backup", QStringLiteral("备份账本"), RunBackup},
        {"restore", QStringLiteral("用备份文件恢复账本"), RunRestore},
        {"verify", QStringLiteral("检查账本文件是否完好、余额是否相符"), RunVerify},
        {"migrate", QStringLiteral("把账本迁移到 PostgreSQL 服务器或新的账本文件"), RunMigrate},
    }};
    return commands;
}

QString Overview() {
    QString text = QStringLiteral(
        "用法：purso-cli [--dir 文件夹] 命令 [选项]\n"
        "在命令行中使用 Purso 的账本。不给 --dir 时，使用与 Purso 窗口相同的程序文件夹：\n"
        "程序旁有 Data/ 或 Purso.conf 时为便携模式，否则为 ~/.local/share/Purso。\n\n"
        "命令：\n");
    for (const CliCommand& command : Commands())
        text += QStringLiteral("  %1%2\n")
                    .arg(QString::fromLatin1(command.Name).leftJustified(10), command.Summary);
    text += QStringLiteral("\n选项：\n"
                           "  --dir 文件夹  使用该程序文件夹中的账本\n"
                           "  --version     显示版本\n"
                           "  -h, --help    显示本帮助；“purso-cli 命令 --help”显示该命令的帮助\n\n"
                           "退出码：0 完成，1 被拒绝或失败（原因写在标准错误），2 用法错误。\n\n"
                           "示例：\n"
                           "  purso-cli balance\n"
                           "  purso-cli list --from 2024-03-01 --to 2024-03-31\n"
                           "  purso-cli --dir /media/u盘/Purso backup");
    return text;
}

const CliCommand* FindCommand(const QString& name) {
    for (const CliCommand& command : Commands())
        if (name == QLatin1String(command.Name)) return &command;
    return nullptr;
}

QString WithSlash(const QString& dir) {
    const QString absolute = QFileInfo(dir).absoluteFilePath();
    return absolute.endsWith(u'/') ? absolute : absolute + u'/';
}

// The global options before the command; the rest is the command's.
int Dispatch(QStringList arguments) {
    QString dir;
    while (!arguments.isEmpty() && arguments.constFirst().startsWith(u'-')) {
        const QString option = arguments.takeFirst();
        if (option == QStringLiteral("--help") || option == QStringLiteral("-h")) {
            PrintOut(Overview());
            return kExitDone;
        }
        if (option == QStringLiteral("--version")) {
            PrintOut(QStringLiteral("purso-cli %1").arg(QStringLiteral(PURSO_VERSION)));
            return kExitDone;
        }
        if (option == QStringLiteral("--dir")) {
            if (arguments.isEmpty()) throw UsageError(QStringLiteral("--dir 后缺少文件夹"));
            dir = arguments.takeFirst();
        } else if (option.startsWith(QStringLiteral("--dir=")))
            dir = option.mid(6);
        else
            throw UsageError(QStringLiteral("未知选项：%1").arg(option));
    }
    if (arguments.isEmpty()) throw UsageError(QStringLiteral("缺少命令"));
    const CliCommand* command = FindCommand(arguments.constFirst());
    if (!command) throw UsageError(QStringLiteral("未知命令：%1").arg(arguments.constFirst()));
    const QString programDir = dir.isEmpty() ? PrepareProgramFolder().Path : WithSlash(dir);
    return command->Run(programDir, arguments);
}

} // namespace

// Qt's own notices (a missing runtime folder and the like) are not for a
// script's error stream; Purso's own warnings are, as the window's go to its
// terminal. The command's messages are written directly.
static void QuietQtNotices(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
    const bool ours = context.category && std::strncmp(context.category, "purso.", 6) == 0;
    if (ours && type == QtWarningMsg)
        std::fputs(QStringLiteral("purso-cli: 警告（%1）：%2\n")
                       .arg(QString::fromLatin1(context.category), message)
                       .toLocal8Bit()
                       .constData(),
                   stderr);
    else if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fputs((message + u'\n').toLocal8Bit().constData(), stderr);
}

namespace {

// What a command needs of Qt. Listing, and exporting a listing or the year
// report to CSV or a workbook, need nothing but the ledger, so they run where
// there is no display at all; a PDF is laid out with fonts, on a screen that
// is never shown; the other
// commands share code with the window and get its kind of application.
enum class QtNeeds { Core, Fonts, Widgets };

QtNeeds NeedsOf(QStringList arguments) {
    while (!arguments.isEmpty() && arguments.constFirst().startsWith(u'-'))
        if (arguments.takeFirst() == QStringLiteral("--dir") && !arguments.isEmpty())
            arguments.removeFirst();
    if (arguments.isEmpty()) return QtNeeds::Core;
    const QString command = arguments.takeFirst();
    if (command == QStringLiteral("list")) return QtNeeds::Core;
    if (command != QStringLiteral("export") && command != QStringLiteral("report"))
        return QtNeeds::Widgets;
    for (const QString& argument : arguments)
        if (argument.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) return QtNeeds::Fonts;
    return QtNeeds::Core;
}

std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv, QtNeeds needs) {
    if (needs == QtNeeds::Core) return std::make_unique<QCoreApplication>(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (needs == QtNeeds::Fonts) return std::make_unique<QGuiApplication>(argc, argv);
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(QuietQtNotices);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const std::unique_ptr<QCoreApplication> app = MakeApplication(argc, argv, NeedsOf(arguments));
    QCoreApplication::setApplicationName(QStringLiteral("purso-cli"));
    InstallChineseTranslations(*app);
    try {
        return Dispatch(arguments);
    } catch (const UsageError& error) {
        PrintError(error.Message() + QStringLiteral("（见 purso-cli --help）"));
        return kExitUsage;
    } catch (const std::exception& error) {
        PrintError(QString::fromUtf8(error.what()));
        return kExitFailed;
    }
}
