#pragma once
// purso-cli: the ledger of a program folder from the command line, on the
// same store code as the window. Each command lives in a file of its own;
// this is what they share.
#include "common/core/dates.h"
#include "common/core/errors.h"

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

class SingleInstanceLock;
class TDM;

// Exit codes: done, refused or failed (a message on stderr), wrong usage.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// A command line that cannot be run as given; exits with kExitUsage.
class UsageError : public Exception {
public:
    using Exception::Exception;
};

void PrintOut(const QString& text);   // on stdout, a line end added
void PrintError(const QString& text); // "purso-cli: TEXT" on stderr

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
    // Parses the command's arguments (its name first). False when --help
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

// A "yyyy-MM-dd" option's day; any other text throws UsageError naming the option.
TDateTime DayOption(const CommandParser& parser, const QString& name);

// The ledger of the program folder, opened for one command. A writing
// command takes the folder's single-instance lock and is refused while
// Purso runs on the folder; a reading one takes the lock when it is free
// and otherwise reads through a read-only connection, so that it can never
// write beside the window. A folder whose ledger is on the server takes no
// lock: the server keeps its users apart. The global DM is this session's
// module.
enum class LedgerAccess { Read, Write };
class LedgerSession {
public:
    LedgerSession(const QString& programDir, LedgerAccess access);
    ~LedgerSession();
    LedgerSession(const LedgerSession&) = delete;
    LedgerSession& operator=(const LedgerSession&) = delete;
    bool BesideWindow() const { return besideWindow_; }

private:
    void TakeFolderLock(const QString& programDir, LedgerAccess access);
    std::unique_ptr<SingleInstanceLock> lock_;
    std::unique_ptr<TDM> module_;
    bool besideWindow_ = false;
};

// One command: its name, its line in the overview, and its work on the
// program folder (with its trailing "/"), given its arguments (its name first).
struct CliCommand {
    const char* Name;
    QString Summary;
    int (*Run)(const QString& programDir, const QStringList& arguments);
};

int RunBalance(const QString& programDir, const QStringList& arguments);
int RunList(const QString& programDir, const QStringList& arguments);
int RunAdd(const QString& programDir, const QStringList& arguments);
int RunExport(const QString& programDir, const QStringList& arguments);
int RunImportCommand(const QString& programDir, const QStringList& arguments);
int RunBackup(const QString& programDir, const QStringList& arguments);
int RunRestore(const QString& programDir, const QStringList& arguments);
int RunVerify(const QString& programDir, const QStringList& arguments);
int RunMigrate(const QString& programDir, const QStringList& arguments);

class TStringGrid;

// The days a listing covers: --from and --to, by default the query page's
// own (the first of this month to today).
struct DayRange {
    TDateTime From = 0;
    TDateTime To = 0;
};
void AddRangeOptions(CommandParser& parser);
DayRange RangeOptions(const CommandParser& parser);
// The range's entries as the query page lists them, into the grid.
void ListRange(TStringGrid& grid, const DayRange& range);
