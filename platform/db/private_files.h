#pragma once
// The ledger, the account file and the folder that holds them are their
// owner's alone, whatever umask the program was started with: the entries and
// the password hashes are nobody else's to read.
#include <QString>

// Creates an empty file, readable and writable by its owner only; an existing
// file is refused. Throws EDatabaseError naming the file.
void CreatePrivateFile(const QString& path);

// Creates the folder (its parents as usual) open to its owner only; a folder
// that already exists is left as it is. Throws EDatabaseError naming it.
void CreatePrivateFolder(const QString& path);
