/*
 * Lets a second start hand over to the process that already holds a folder's lock. Both sides
 * derive the same socket name from the folder; the client sends one line, and the server runs its
 * callback before it sends one line back. ClaimOrBringForward tries this only when the lock is
 * held elsewhere, and otherwise leaves the outcome to ClaimProgramFolder.
 */
#include "app/instance_channel.h"

#include "app/logging.h"
#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

namespace {

const QByteArray kShowRequest = QByteArrayLiteral("show\n");
const QByteArray kShownAnswer = QByteArrayLiteral("shown\n");
// A local socket's path holds at most 107 bytes on Linux.
constexpr qsizetype kLongestSocketPath = 107;

} // namespace

QString InstanceChannelName(const QString& programDir) {
    QString beside =
        QFileInfo(InstanceLockPath(programDir)).absolutePath() + QStringLiteral("/.purso.socket");
    // The limit counts encoded bytes, not characters: in UTF-8 a Chinese character usually takes
    // three, so 40 of them already exceed 107.
    if (QFile::encodeName(beside).size() <= kLongestSocketPath) return beside;
    // The digest is taken of programDir as written, so both processes must spell the folder alike
    // to meet; 32 hex digits keep 128 bits of it.
    const QByteArray digest =
        QCryptographicHash::hash(QFile::encodeName(programDir), QCryptographicHash::Sha256);
    return QStringLiteral("purso-") + QString::fromLatin1(digest.toHex().left(32));
}

InstanceChannel::InstanceChannel(const QString& programDir, std::function<void()> bringForward,
                                 QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)), bringForward_(std::move(bringForward)) {
    const QString name = InstanceChannelName(programDir);
    // Takes effect only if set before listen.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours: a socket still there belongs to a Purso that has ended.
    if (!server_->listen(name) && server_->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(name);
        server_->listen(name);
    }
    if (!server_->isListening())
        qCWarning(purso::lcApp).noquote()
            << "a second start cannot reach this window:" << server_->errorString();
    connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::Answer);
}

bool InstanceChannel::Listening() const {
    return server_->isListening();
}

void InstanceChannel::Answer() {
    while (QLocalSocket* peer = server_->nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            // readyRead may come with part of a line, such as "sho"; the rest brings another
            // signal.
            if (!peer->canReadLine()) return;
            if (peer->readLine() != kShowRequest) return peer->disconnectFromServer();
            qCInfo(purso::lcApp) << "a second start asked for the window";
            bringForward_();
            // Written after the callback, so the answer means the window was already handled;
            // disconnectFromServer still sends pending bytes before it closes.
            peer->write(kShownAnswer);
            peer->disconnectFromServer();
        });
    }
}

bool AskRunningPursoToShow(const QString& programDir, int waitMs) {
    // One deadline covers all the steps: if connecting takes 500 of 2000 ms, writing and reading
    // share the remaining 1500.
    const QDeadlineTimer deadline(waitMs);
    QLocalSocket socket;
    socket.connectToServer(InstanceChannelName(programDir));
    if (!socket.waitForConnected(int(deadline.remainingTime()))) return false;
    socket.write(kShowRequest);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) return false;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(int(deadline.remainingTime()))) return false;
    return socket.readLine() == kShownAnswer;
}

FolderClaim ClaimOrBringForward(const QString& programDir) {
    auto lock = std::make_unique<SingleInstanceLock>(programDir);
    // A holder that gives no answer in time falls through to ClaimProgramFolder, which tells the
    // user and returns no lock.
    if (lock->Outcome() == SingleInstanceLock::State::HeldByAnother &&
        AskRunningPursoToShow(programDir))
        return {nullptr, true};
    return {ClaimProgramFolder(std::move(lock)), false};
}

void BringWindowForward(QWidget& window) {
    // Clears only the minimised bit, so a maximised window comes back maximised.
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    window.activateWindow();
}
