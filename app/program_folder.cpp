#include "app/program_folder.h"

#include "app/connect.h"
#include "common/core/errors.h"
#include "platform/db/file_lock.h"
#include "store/backup_catalog.h"
#include "store/connection_settings.h"
#include "store/delivery.h"
#include "store/ledger_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

#ifndef EXFAT_SUPER_MAGIC
constexpr long EXFAT_SUPER_MAGIC = 0x2011BAB0;
#endif

// FAT and exFAT keep no owner or mode of their own: the mount gives every
// file the same ones.
bool ModesSetByMount(const QByteArray& path) {
    struct statfs fs {};
    if (::statfs(path.constData(), &fs) != 0) return false;
    return fs.f_type == MSDOS_SUPER_MAGIC || fs.f_type == static_cast<long>(EXFAT_SUPER_MAGIC);
}

// Followed through links: what counts is the folder or file actually used.
bool OthersCanSteer(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) return false; // absent: nothing to steer
    const bool owned = info.st_uid == ::geteuid() || info.st_uid == 0;
    return !owned || ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !ModesSetByMount(name));
}

QString WithSlash(const QString& dir) {
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

} // namespace

QString UnsafeProgramFolder(const QString& programDir) {
    const QString dir = WithSlash(programDir);
    const QString data = dir + purso::DataFolderName();
    const QStringList paths{QDir::cleanPath(dir),
                            data,
                            BackupFolderOf(dir + purso::LedgerDatabaseName()),
                            dir + purso::SettingsFileName(),
                            dir + purso::AccountFileName(),
                            dir + purso::LedgerDatabaseName()};
    for (const QString& path : paths)
        if (OthersCanSteer(path))
            return QStringLiteral("程序文件夹“%1”可被其他用户写入，已拒绝使用。").arg(path);
    return {};
}

void RefuseUnsafeProgramFolder(const QString& programDir) {
    const QString problem = UnsafeProgramFolder(programDir);
    if (!problem.isEmpty()) throw EDatabaseError(problem);
}

// Letters and digits only, so that the settings file and the connection
// string carry them without any quoting; 20 of 62 signs hold ~119 bits.
QString FreshPassword() {
    static const QString signs =
        QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz0123456789");
    QString password;
    for (int i = 0; i < 20; ++i)
        password += signs.at(static_cast<qsizetype>(
            QRandomGenerator::system()->bounded(static_cast<quint32>(signs.size()))));
    return password;
}

// Read here rather than through QStandardPaths, which takes a relative
// XDG_DATA_HOME as it is: every working folder would get a ledger of its own.
QString InstalledProgramFolder() {
    const QString configured = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
    const QString dataHome = QDir::isAbsolutePath(configured)
                                 ? configured
                                 : QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(dataHome) + QStringLiteral("/Purso/");
}

ProgramFolder ChooseProgramFolder(const QString& executableDir) {
    const bool portable = QFileInfo(executableDir + purso::DataFolderName()).isDir() ||
                          QFileInfo::exists(executableDir + ConnectionSettingsFileName());
    if (portable) return {executableDir, FolderMode::Portable};
    return {InstalledProgramFolder(), FolderMode::Installed};
}

bool DeliverIfAbsent(const ProgramFolder& folder) {
    if (folder.Mode != FolderMode::Installed) return false;
    // Before anything of ours goes in: a link into a co-user's folder, say.
    RefuseUnsafeProgramFolder(folder.Path);
    RemoveDeliveryLeftovers(folder.Path);
    const QStringList missing = MissingLedgerFiles(folder.Path);
    if (!missing.isEmpty() && !LedgerOnServer(folder.Path) &&
        ListBackupsOf(folder.Path + purso::LedgerDatabaseName()).isEmpty())
        throw EDatabaseError(
            QStringLiteral(
                "程序文件夹“%1”中的账本不完整（缺少%2），可能是一次被中断的首次启动留下的。"
                "如果从未在其中记过账，请删除这个文件夹后重新启动 Purso；"
                "否则请把缺少的文件放回原处。")
                .arg(QDir::cleanPath(folder.Path), missing.join(QStringLiteral("、"))));
    if (!LedgerAbsent(folder.Path)) return false;
    const ConnectionSettings settings{QStringLiteral("aa"), FreshPassword(), FreshPassword()};
    if (!QFileInfo::exists(folder.Path) ||
        QDir(folder.Path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        return DeliverLedgerFolder(folder.Path, settings);
    // A folder that holds something else (backups kept from a ledger taken
    // away): the files go in beside it, one start at a time.
    const FolderLock oneAtATime(QDir::cleanPath(folder.Path));
    if (!LedgerAbsent(folder.Path)) return false;
    DeliverLedger(folder.Path, settings);
    return true;
}

ProgramFolder PrepareProgramFolder() {
    ProgramFolder folder = ChooseProgramFolder(ProgramDirectory());
    // Another start may have delivered it a moment before: its ledger is ours too.
    DeliverIfAbsent(folder);
    return folder;
}
