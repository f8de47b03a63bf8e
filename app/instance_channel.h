#pragma once
// The running Purso of a program folder and a second start on that folder
// speak over a local socket beside the folder's lock: the second asks the
// first to bring its window forward, and ends once the first has answered.
#include "app/single_instance.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QWidget;

// Where the running Purso listens: Data/.purso.socket, or, when that path is
// too long for a local socket, a name in the temporary folder drawn from it.
QString InstanceChannelName(const QString& programDir);

// Held by the running Purso for the life of its window: each request runs
// bringForward, then answers. Only the lock's holder makes one, so a socket
// left behind by a Purso that was killed is taken over.
class InstanceChannel : public QObject {
public:
    InstanceChannel(const QString& programDir, std::function<void()> bringForward,
                    QObject* parent = nullptr);
    bool Listening() const;

private:
    void Answer();

    QLocalServer* server_;
    std::function<void()> bringForward_;
};

// Asks the running Purso of the folder to bring its window forward. True once
// it has answered; false when nothing listens or no answer comes within waitMs.
bool AskRunningPursoToShow(const QString& programDir, int waitMs = 2000);

// A start on a program folder: the folder's lock for this Purso to keep, or,
// when another Purso holds it and has brought its window forward, none and
// handedOver. Otherwise the refusal is told as ClaimProgramFolder tells it.
struct FolderClaim {
    std::unique_ptr<SingleInstanceLock> Lock;
    bool HandedOver = false;
};
FolderClaim ClaimOrBringForward(const QString& programDir);

// Raises the window, restores it when minimised, and activates it.
void BringWindowForward(QWidget& window);
