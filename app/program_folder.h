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
// $XDG_DATA_HOME/Purso/ (~/.local/share/Purso/ when unset).
QString InstalledProgramFolder();

// An installed-mode folder that holds none of the ledger's files gets a new
// ledger with freshly generated passwords: the folder open to its owner only
// (0700), the settings file and the ledger readable by their owner only
// (0600). A folder with any of the files is left exactly as it is, so a
// ledger that fails to open is never replaced. A failed delivery throws
// EDatabaseError. Returns true when it delivered.
bool DeliverIfAbsent(const ProgramFolder& folder);

// The running program's folder, chosen and delivered as above.
ProgramFolder PrepareProgramFolder();

// A new random password (20 letters and digits, about 119 bits) for a ledger
// delivered without the user choosing one.
QString FreshPassword();
