#pragma once
// purso-cli: the ledger of a program folder from the command line, on the
// same store code as the window. Each command lives in a file of its own;
// this is what they share.
#include "common/core/dates.h"
#include "common/core/errors.h"
#include "store/entry_rules.h"
#include "tools/command_parser.h"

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

void PrintError(const QString& text); // "purso-cli: TEXT" on stderr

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
// What a writing command says when a window has the folder open.
QString WindowOpenRefusal();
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
int RunReport(const QString& programDir, const QStringList& arguments);
int RunImportCommand(const QString& programDir, const QStringList& arguments);
int RunBackup(const QString& programDir, const QStringList& arguments);
int RunRestore(const QString& programDir, const QStringList& arguments);
int RunVerify(const QString& programDir, const QStringList& arguments);
int RunMigrate(const QString& programDir, const QStringList& arguments);
int RunItem(const QString& programDir, const QStringList& arguments);
int RunRules(const QString& programDir, const QStringList& arguments);
int RunEdit(const QString& programDir, const QStringList& arguments);
int RunDelete(const QString& programDir, const QStringList& arguments);
int RunUndelete(const QString& programDir, const QStringList& arguments);

// An entry's options, for add and edit (purso-cli-entry.cpp): --type's
// texts (any type but income and expense a UsageError), an amount as the
// amount box takes it, a remark with its line ends as typed lines are stored
// and without stray controls, and an item the type's catalogue holds.
const purso::EntryTexts& TypeOption(const QString& type);
double AmountOption(const QString& text, const purso::EntryTexts& kind);
QString RemarkOption(QString remark);
void CheckCatalogued(const QString& item, const purso::EntryTexts& kind);

class Listing;

// The days a listing covers: --from and --to, by default the query page's
// own (the first of this month to today).
struct DayRange {
    TDateTime From = 0;
    TDateTime To = 0;
};
void AddRangeOptions(CommandParser& parser);
DayRange RangeOptions(const CommandParser& parser);
// The range's entries as the query page lists them.
std::shared_ptr<const Listing> ListRange(const DayRange& range);
