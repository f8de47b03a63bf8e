/*
 * Reads a command's arguments through QCommandLineParser but lays out the help text itself. Each
 * option or positional added goes both to the parser and to a list of help lines, so everything
 * must be added before Parse. Parse prints the help and returns false when it is asked for;
 * otherwise the caller goes on to fetch the positionals, whose number is checked only then. Wrong
 * usage leaves as a UsageError, for the caller to report.
 */
#include "tools/command_parser.h"

#include <algorithm>
#include <cstdio>

void WriteLine(std::FILE* stream, const QString& text) {
    // The size passed on is that of the UTF-8 bytes, which exceeds the character count for Chinese
    // text.
    const QByteArray bytes = (text + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

void PrintOut(const QString& text) {
    WriteLine(stdout, text);
}

namespace {

// True for code points that take two terminal columns, such as 用 (U+7528), which lies between
// 0x2E80 and 0xA4CF.
bool Wide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// One section of the help: its heading, then its lines in two aligned columns.
QString HelpSection(const QString& heading, const QList<std::pair<QString, QString>>& lines) {
    // No lines means no heading either, so a command without positionals shows no empty section.
    if (lines.isEmpty()) return {};
    qsizetype width = 0;
    for (const auto& line : lines)
        width = std::max(width, DisplayWidth(line.first));
    QString text = u'\n' + heading + u'\n';
    for (const auto& [what, does] : lines)
        text +=
            QStringLiteral("  ") + PaddedToWidth(what, width) + QStringLiteral("  ") + does + u'\n';
    return text;
}

} // namespace

qsizetype DisplayWidth(const QString& text) {
    qsizetype width = 0;
    // Going through UCS-4 makes a surrogate pair one code point, counted once. "用法" gives 4, "-h"
    // gives 2.
    for (char32_t c : text.toUcs4())
        width += Wide(c) ? 2 : 1;
    return width;
}

QString PaddedToWidth(const QString& text, qsizetype width) {
    // "选项" padded to 6 gets two spaces. Text already wider than the width comes back whole, never
    // cut.
    return text + QString(std::max<qsizetype>(0, width - DisplayWidth(text)), u' ');
}

CommandParser::CommandParser(const QString& usage, const QString& description,
                             const QString& examples)
    : usage_(usage), description_(description), examples_(examples) {
    // Makes "-name" mean the option "name" instead of a run of one-letter options.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    Add(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                           QStringLiteral("显示本命令的帮助。")));
}

void CommandParser::Add(const QCommandLineOption& option) {
    parser_.addOption(option);
    QStringList names;
    for (const QString& name : option.names())
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString what = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty()) what += QStringLiteral(" <%1>").arg(option.valueName());
    optionLines_.append({what, option.description()});
}

void CommandParser::AddPositional(const QString& name, const QString& description) {
    parser_.addPositionalArgument(name, description);
    positionalLines_.append({name, description});
}

bool CommandParser::Parse(const QStringList& arguments) {
    // parse() only reports failure, where process() would print and end the program itself.
    if (!parser_.parse(arguments)) throw UsageError(parser_.errorText());
    // Help needs no positionals, since their count is not checked here, but an unknown option
    // beside it still throws above.
    if (parser_.isSet(QStringLiteral("help"))) {
        PrintOut(HelpText());
        return false;
    }
    return true;
}

QStringList CommandParser::Positionals(qsizetype count) const {
    QStringList positionals = parser_.positionalArguments();
    // The count must match exactly; when none are expected, the message lists the surplus ones.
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
    // Both texts go into a single arg call, so a "%2" inside the usage text is not taken for a
    // placeholder.
    return QStringLiteral("用法：%1\n%2\n").arg(usage_, description_) +
           HelpSection(QStringLiteral("选项："), optionLines_) +
           HelpSection(QStringLiteral("参数："), positionalLines_) + QStringLiteral("\n示例：\n") +
           examples_;
}

QCommandLineOption ValueOption(const QString& name, const QString& description,
                               const QString& valueName) {
    return QCommandLineOption(name, description, valueName);
}
