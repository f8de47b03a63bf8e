#include "app/connect.h"
#include "app/single_instance.h"
#include "store/dm.h"
#include "tools/purso-cli.h"

#include <QDate>
#include <cstdio>

void PrintOut(const QString& text) {
    std::fputs((text + u'\n').toUtf8().constData(), stdout);
}

void PrintError(const QString& text) {
    std::fputs((QStringLiteral("purso-cli: ") + text + u'\n').toUtf8().constData(), stderr);
}

CommandParser::CommandParser(const QString& usage, const QString& description,
                             const QString& examples)
    : usage_(usage), examples_(examples) {
    parser_.setApplicationDescription(description);
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser_.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                         QStringLiteral("显示本命令的帮助。")));
}

void CommandParser::AddPositional(const QString& name, const QString& description) {
    parser_.addPositionalArgument(name, description);
}

bool CommandParser::Parse(const QStringList& arguments) {
    if (!parser_.parse(arguments)) throw UsageError(parser_.errorText());
    if (parser_.isSet(QStringLiteral("help"))) {
        PrintOut(HelpText());
        return false;
    }
    return true;
}

QStringList CommandParser::Positionals(qsizetype count) const {
    const QStringList positionals = parser_.positionalArguments();
    if (positionals.size() != count)
        throw UsageError(count == 0 ? QStringLiteral("多余的参数：%1").arg(positionals.join(u' '))
                                    : QStringLiteral("需要 %1 个参数，给出了 %2 个")
                                          .arg(count)
                                          .arg(positionals.size()));
    return positionals;
}

// QCommandLineParser's own help begins with the executable's usage line;
// ours names the command instead and ends with the examples.
QString CommandParser::HelpText() const {
    QString help = parser_.helpText();
    const qsizetype firstBreak = help.indexOf(u'\n');
    help = QStringLiteral("用法：%1").arg(usage_) + help.mid(firstBreak);
    return help + QStringLiteral("\n示例：\n") + examples_;
}

QCommandLineOption ValueOption(const QString& name, const QString& description,
                               const QString& valueName) {
    return QCommandLineOption(name, description, valueName);
}

TDateTime DayOption(const CommandParser& parser, const QString& name) {
    const QString text = parser.Value(name);
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        throw UsageError(QStringLiteral("--%1 的日期“%2”无效，应写成 yyyy-MM-dd，如 2024-03-01")
                             .arg(name, text));
    return DateToDateTime(day);
}

LedgerSession::LedgerSession(const QString& programDir, LedgerAccess access)
    : lock_(std::make_unique<SingleInstanceLock>(programDir)), module_(std::make_unique<TDM>()) {
    switch (lock_->Outcome()) {
    case SingleInstanceLock::State::Acquired:
        break;
    case SingleInstanceLock::State::HeldByAnother:
        if (access == LedgerAccess::Write)
            throw EDatabaseError(QStringLiteral("Purso 已在运行，不能同时打开两个。"));
        besideWindow_ = true;
        module_->ADOConnection1.OpenForReading = true;
        break;
    case SingleInstanceLock::State::Failed:
        throw EDatabaseError(QStringLiteral("无法锁定数据文件夹：") + lock_->Failure());
    }
    DM = module_.get();
    try {
        OpenConnection(programDir);
    } catch (...) {
        DM = nullptr;
        throw;
    }
    if (access == LedgerAccess::Write && DM->ADOConnection1.ReadOnly())
        throw EDatabaseError(QStringLiteral("账本文件只读，只能查看，不能保存。"));
}

LedgerSession::~LedgerSession() {
    DM = nullptr;
}
