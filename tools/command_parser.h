#pragma once
// The command-line tools' own help and parsing: options described in
// Chinese, lined up by the columns a terminal gives them.
#include "common/core/errors.h"

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <utility>

// A command line that cannot be run as given; exits with kExitUsage.
class UsageError : public Exception {
public:
    using Exception::Exception;
};

// The text and a line end, written by its length: a NUL in it does not end it.
void WriteLine(std::FILE* stream, const QString& text);
void PrintOut(const QString& text); // on stdout, a line end added

// The columns a text takes in a terminal: East Asian wide and full-width
// characters take two.
qsizetype DisplayWidth(const QString& text);
// The text followed by blanks up to the display width.
QString PaddedToWidth(const QString& text, qsizetype width);

// A command's own options and its help: what it does and examples, in Chinese.
class CommandParser {
public:
    CommandParser(const QString& usage, const QString& description, const QString& examples);
    void Add(const QCommandLineOption& option);
    void AddPositional(const QString& name, const QString& description);
    // Parses the command's arguments (the program or command name first). False when --help
    // was asked for and printed; a wrong line throws UsageError.
    bool Parse(const QStringList& arguments);
    QString Value(const QString& name) const { return parser_.value(name); }
    QStringList Values(const QString& name) const { return parser_.values(name); }
    bool IsSet(const QString& name) const { return parser_.isSet(name); }
    // The positional arguments, exactly count of them or a UsageError.
    QStringList Positionals(qsizetype count) const;
    QString HelpText() const;

private:
    QCommandLineParser parser_;
    QString usage_;
    QString description_;
    QString examples_;
    // The help's two columns, what to type and what it does.
    QList<std::pair<QString, QString>> optionLines_;
    QList<std::pair<QString, QString>> positionalLines_;
};

QCommandLineOption ValueOption(const QString& name, const QString& description,
                               const QString& valueName);
