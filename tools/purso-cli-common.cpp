/*
 * Gives the commands their output, option parsing, help text and access to the ledger. Each option
 * or positional added to a CommandParser is registered with Qt's parser and also kept as a line of
 * help, so that parsing and help stay in step. A command parses first and then holds a
 * LedgerSession while it works. The session owns the data module that the global DM points to and,
 * for a ledger not on the server, the folder's lock.
 */
#include "app/connect.h"
#include "app/single_instance.h"
#include "store/dm.h"
#include "tools/purso-cli.h"

#include <QDate>
#include <cstdio>

void PrintOut(const QString& text) {
    std::fputs((text + u'\n').toUtf8().constData(), stdout);
}

// Goes to stderr, so that stdout carries only results when it is piped.
void PrintError(const QString& text) {
    std::fputs((QStringLiteral("purso-cli: ") + text + u'\n').toUtf8().constData(), stderr);
}

namespace {

// The range from 0xFF00 ends at 0xFF60 because the half-width forms after it take one column.
bool Wide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// One section of the help: its heading, then its lines in two aligned columns.
QString HelpSection(const QString& heading, const QList<std::pair<QString, QString>>& lines) {
    // A command without positionals gets no empty heading.
    if (lines.isEmpty()) return {};
    qsizetype width = 0;
    for (const auto& line : lines)
        width = std::max(width, DisplayWidth(line.first));
    QString text = u'\n' + heading + u'\n';
    // Beside "--type <类型>", 13 columns wide, "-h, --help" with its 10 gets three blanks more.
    for (const auto& [what, does] : lines)
        text +=
            QStringLiteral("  ") + PaddedToWidth(what, width) + QStringLiteral("  ") + does + u'\n';
    return text;
}

} // namespace

qsizetype DisplayWidth(const QString& text) {
    qsizetype width = 0;
    // Counted by code points: a character beyond U+FFFF is two QChars but is measured once.
    for (char32_t c : text.toUcs4())
        width += Wide(c) ? 2 : 1;
    return width;
}

QString PaddedToWidth(const QString& text, qsizetype width) {
    // A text already wider than asked would give a negative count; it is returned uncut.
    return text + QString(std::max<qsizetype>(0, width - DisplayWidth(text)), u' ');
}

CommandParser::CommandParser(const QString& usage, const QString& description,
                             const QString& examples)
    : usage_(usage), description_(description), examples_(examples) {
    // "-raw" is read as "--raw", not as the options r, a and w.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    Add(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                           QStringLiteral("显示本命令的帮助。")));
}

void CommandParser::Add(const QCommandLineOption& option) {
    parser_.addOption(option);
    QStringList names;
    // Gives "-o, --output <文件>" for an option with both names and a value.
    for (const QString& name : option.names())
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString what = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty()) what += QStringLiteral(" <%1>").arg(option.valueName());
    optionLines_.append({what, option.description()});
}

void CommandParser::AddPositional(const QString& name, const QString& description) {
    // Qt only records the description; the number of positionals is enforced in Positionals.
    parser_.addPositionalArgument(name, description);
    positionalLines_.append({name, description});
}

bool CommandParser::Parse(const QStringList& arguments) {
    // parse reports a failure, where process would print it and exit. An unknown option throws
    // even beside --help.
    if (!parser_.parse(arguments)) throw UsageError(parser_.errorText());
    if (parser_.isSet(QStringLiteral("help"))) {
        PrintOut(HelpText());
        return false;
    }
    return true;
}

QStringList CommandParser::Positionals(qsizetype count) const {
    QStringList positionals = parser_.positionalArguments();
    if (positionals.size() != count)
        throw UsageError(count == 0 ? QStringLiteral("多余的参数：%1").arg(positionals.join(u' '))
                                    : QStringLiteral("需要 %1 个参数，给出了 %2 个")
                                          .arg(count)
                                          .arg(positionals.size()));
    return positionals;
}

// Written here rather than by QCommandLineParser, which names the executable
// instead of the command and lines Chinese up by characters, not columns.
QString CommandParser::HelpText() const {
    return QStringLiteral("用法：%1\n%2\n").arg(usage_, description_) +
           HelpSection(QStringLiteral("选项："), optionLines_) +
           HelpSection(QStringLiteral("参数："), positionalLines_) + QStringLiteral("\n示例：\n") +
           examples_;
}

QCommandLineOption ValueOption(const QString& name, const QString& description,
                               const QString& valueName) {
    return QCommandLineOption(name, description, valueName);
}

TDateTime DayOption(const CommandParser& parser, const QString& name) {
    const QString text = parser.Value(name);
    // A day that does not exist, such as 2024-02-30, comes back invalid and is refused too.
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        throw UsageError(QStringLiteral("--%1 的日期“%2”无效，应写成 yyyy-MM-dd，如 2024-03-01")
                             .arg(name, text));
    return DateToDateTime(day);
}

LedgerSession::LedgerSession(const QString& programDir, LedgerAccess access)
    : module_(std::make_unique<TDM>()) {
    // A ledger on the server is meant for many users at once: its folder
    // holds no ledger that two of us could write at the same time.
    if (!LedgerOnServer(programDir)) TakeFolderLock(programDir, access);
    // Set before OpenConnection, which is passed only the folder.
    DM = module_.get();
    try {
        OpenConnection(programDir);
    } catch (...) {
        // A destructor does not run for an object whose constructor threw, so DM is cleared here
        // before module_ is freed.
        DM = nullptr;
        throw;
    }
    if (access == LedgerAccess::Write && DM->ADOConnection1.ReadOnly())
        throw EDatabaseError(ReadOnlyNotice());
}

void LedgerSession::TakeFolderLock(const QString& programDir, LedgerAccess access) {
    lock_ = std::make_unique<SingleInstanceLock>(programDir);
    switch (lock_->Outcome()) {
    case SingleInstanceLock::State::Acquired:
        break;
    case SingleInstanceLock::State::HeldByAnother:
        if (access == LedgerAccess::Write)
            throw EDatabaseError(QStringLiteral("Purso 已在运行，不能同时打开两个。"));
        besideWindow_ = true;
        // Must be set before the constructor goes on to OpenConnection. A reader continues without
        // owning the lock.
        module_->ADOConnection1.OpenForReading = true;
        break;
    case SingleInstanceLock::State::Failed:
        throw EDatabaseError(QStringLiteral("无法锁定数据文件夹：") + lock_->Failure());
    }
}

LedgerSession::~LedgerSession() {
    // Runs before the members are destroyed, so DM is null by the time the module goes.
    DM = nullptr;
}
