#pragma once
// Locks that keep two processes of ours from writing the same files at once
// (one program on a folder, one backup at a time in a backup folder), and
// what tells a leftover of a writer that has ended from a file still being
// written. A lock file is never opened through a symbolic link: a link
// planted in its place would have the program create or change whatever file
// the link names.
#include <QDateTime>
#include <QString>

// Opens the lock file at path for reading and writing, creating it owner-only
// when absent; never through a symbolic link (then errno is ELOOP), never on
// a file that is not a regular one. Returns the descriptor (close-on-exec) or
// -1 with errno set.
int OpenLockFile(const QString& path);

// An exclusive lock on the folder itself (no file of its own is left in it),
// waited for and held until the object goes. The folder is never reached
// through a symbolic link. Throws EDatabaseError naming the folder.
class FolderLock {
public:
    explicit FolderLock(const QString& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

// True when the process pid still runs and was already running when a file
// it wrote was last modified at written: a file of a writer that has ended
// (or of an earlier process that had the same number) is a leftover.
bool WriterStillRuns(qint64 pid, const QDateTime& written);

// Removes the folders in parent named prefix, a writer's process number and
// "-" with anything after it, whose writer no longer runs: what a process
// killed while it filled one (a staging folder) left.
void RemoveFoldersOfEndedWriters(const QString& parent, const QString& prefix);
