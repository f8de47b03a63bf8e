/*
 * Makes a new ledger as three files, first under temporary names and then renamed into place, and
 * takes it back when a step fails. DeliverLedger checks the settings and the targets before it
 * writes, then works with two lists: the scratch names and the files already placed. A failure
 * removes both and passes the exception on. WithdrawDeliveredLedger undoes a completed delivery,
 * either file by file or through the server's own withdrawal.
 */
#include "store/delivery.h"

#include "common/core/errors.h"
#include "platform/db/account_file.h"
#include "platform/db/ledger_creation.h"
#include "platform/db/private_files.h"
#include "store/ledger_files.h"
#include "store/logging.h"
#include "store/schema.h"
#include "store/statements.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>

namespace {

// All gives the database, the account file and the settings in that order. DeliverLedger pairs
// temporary and final names by index, so the order must be the same for both.
struct LedgerFiles {
    QString Database;
    QString Account;
    QString Settings;
    std::vector<QString> All() const { return {Database, Account, Settings}; }
};

LedgerFiles FilesIn(const QString& programDir) {
    const QString dir = programDir.endsWith(u'/') ? programDir : programDir + u'/';
    return {dir + purso::LedgerDatabaseName(), dir + purso::AccountFileName(),
            dir + purso::SettingsFileName()};
}

// A name beside the final one, so that the rename stays on one file system.
QString TemporaryName(const QString& path) {
    // For a file a.b and process 12 this gives .a.b.new-12 in the same folder; the process id
    // keeps two programs delivering at once from writing the same file.
    const QFileInfo info(path);
    return info.path() + QStringLiteral("/.%1.new-%2")
                             .arg(info.fileName())
                             .arg(QCoreApplication::applicationPid());
}

} // namespace

void CreateNewLedgerFile(const QString& path, const QString& databasePassword) {
    CreateLedgerFile(path, LedgerSchemaSql() + purso::statements::kDeliveredBalance + u';',
                     kLedgerUserVersion, databasePassword);
}

namespace {

// Removes what a failed delivery made, so that nothing half-made stays behind.
void RemoveAll(const std::vector<QString>& paths) {
    for (const QString& path : paths)
        QFile::remove(path);
}

// QFile::rename does not replace an existing target, so a file that appeared after DeliverLedger's
// check is kept and the move throws instead.
void MoveInPlace(const QString& from, const QString& to) {
    if (!QFile::rename(from, to)) throw EDatabaseError(QStringLiteral("无法写入文件“%1”").arg(to));
}

} // namespace

bool LedgerAbsent(const QString& programDir) {
    for (const QString& path : FilesIn(programDir).All())
        if (QFileInfo::exists(path)) return false;
    return true;
}

void DeliverLedger(const QString& programDir, const ConnectionSettings& settings) {
    CheckConnectionSettings(settings);
    const LedgerFiles files = FilesIn(programDir);
    for (const QString& path : files.All())
        if (QFileInfo::exists(path))
            throw EDatabaseError(QStringLiteral("文件“%1”已存在，不会覆盖").arg(path));
    CreatePrivateFolder(QFileInfo(files.Database).path());

    const LedgerFiles temporary{TemporaryName(files.Database), TemporaryName(files.Account),
                                TemporaryName(files.Settings)};
    std::vector<QString> scratch = temporary.All();
    // SQLite's rollback journal, which an interrupted run can leave beside its database, so it is
    // cleared along with the three files.
    scratch.push_back(temporary.Database + QStringLiteral("-journal"));
    RemoveAll(scratch); // left over from an interrupted run of ours
    std::vector<QString> placed;
    try {
        CreateNewLedgerFile(temporary.Database, settings.DatabasePassword);
        CreateAccountFile(temporary.Account, settings.UserID, settings.Password);
        SaveConnectionSettings(temporary.Settings, settings);
        const auto from = temporary.All();
        const auto to = files.All();
        // A target is listed as placed only after its rename succeeded, so the clean-up below
        // leaves alone a file that this run did not put there.
        for (size_t i = 0; i < from.size(); ++i) {
            MoveInPlace(from[i], to[i]);
            placed.push_back(to[i]);
        }
    } catch (...) {
        qCWarning(purso::lcStore).noquote() << "delivering a ledger into" << programDir
                                            << "failed:" << FailureText(std::current_exception());
        RemoveAll(scratch);
        RemoveAll(placed);
        throw;
    }
    qCDebug(purso::lcStore).noquote() << "delivered a new ledger into" << programDir;
}

void WithdrawDeliveredLedger(const QString& programDir, const ConnectionSettings& settings) {
    if (settings.OnServer()) {
        WithdrawServerLedger(programDir, settings);
    } else {
        const LedgerFiles files = FilesIn(programDir);
        RemoveAll(files.All());
        QDir().rmdir(QFileInfo(files.Database).path()); // only when nothing else is there
    }
    qCDebug(purso::lcStore).noquote() << "took back the ledger delivered into" << programDir;
}
