#pragma once
// Where Purso keeps its ledger. A portable copy keeps it beside the
// executable, as it always has; an installed program cannot (its folder is
// not the user's to write), so it keeps it in the user's data folder and
// delivers a new ledger there on the first start. The window, purso-cli and
// the tools all choose through here, so they always agree on the folder.
#include <QString>

enum class FolderMode { Portable, Installed };

struct ProgramFolder {
    QString Path; // with its trailing "/"
    FolderMode Mode = FolderMode::Portable;
};

// Portable when executableDir (with its trailing "/") holds Data/ or
// Purso.conf; installed otherwise, in InstalledProgramFolder().
ProgramFolder ChooseProgramFolder(const QString& executableDir);
// $XDG_DATA_HOME/Purso/ (~/.local/share/Purso/ when unset or not an
// absolute path, as the XDG rules say of a relative one).
QString InstalledProgramFolder();

// Like ssh's strict modes: the program folder, its Data and Data/Backup
// folders, the settings, account and ledger files must belong to the user
// (or root) and be writable by nobody else; else a co-user could swap a file,
// plant a link or a settings file of theirs. Returns "程序文件夹“PATH”可被其他
// 用户写入，已拒绝使用。" naming the first that is not, or "" when all that
// exist are safe. On FAT and exFAT (a USB stick), whose modes the mount sets
// for every file alike, only the owner counts.
QString UnsafeProgramFolder(const QString& programDir);
// Throws EDatabaseError with the refusal above.
void RefuseUnsafeProgramFolder(const QString& programDir);

// An installed-mode folder that holds none of the ledger's files gets a new
// ledger with freshly generated passwords: the folder open to its owner only
// (0700), the settings file and the ledger readable by their owner only
// (0600), all delivered at once (DeliverLedgerFolder), so that starts at the
// same moment or a kill leave either no ledger or a whole one. A folder with
// all of the files is left exactly as it is, so a ledger that fails to open
// is never replaced; one with some of them, left by a first start of an
// older program that was cut short, is refused with what to do. A folder a
// co-user can steer is refused before anything is written into it. A failed
// delivery throws EDatabaseError. Returns true when it delivered.
bool DeliverIfAbsent(const ProgramFolder& folder);

// The running program's folder, chosen and delivered as above.
ProgramFolder PrepareProgramFolder();

// A new random password (20 letters and digits, about 119 bits) for a ledger
// delivered without the user choosing one.
QString FreshPassword();
