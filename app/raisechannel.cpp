#include "raisechannel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

namespace {

const QByteArray kRaise = QByteArrayLiteral("raise\n");
// A client that says nothing within this long is let go.
constexpr int kClientMs = 2000;
constexpr int kRequestMs = 1000;

} // namespace

RaiseChannel::RaiseChannel(const QString &dataFolder, QObject *parent)
    : QObject(parent), name(address(dataFolder))
{
}

RaiseChannel::~RaiseChannel() = default;

QString RaiseChannel::address(const QString &dataFolder)
{
    const QString canonical = QFileInfo(dataFolder).canonicalFilePath();
    const QByteArray journal = (canonical.isEmpty() ? QDir::cleanPath(dataFolder) : canonical).toUtf8();
    const QString id = QString::fromLatin1(
        QCryptographicHash::hash(journal, QCryptographicHash::Sha256).toHex().left(24));
    const QString base = QStringLiteral("morvanta-") + id;
#ifdef Q_OS_UNIX
    // A socket in /tmp could be squatted by another user; the runtime folder
    // is the user's own (0700).
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime + u'/' + base;
#endif
    return base;
}

bool RaiseChannel::listen()
{
    if (server)
        return server->isListening();
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    server->setMaxPendingConnections(4);
    connect(server, &QLocalServer::newConnection, this, &RaiseChannel::accept);
    if (server->listen(name))
        return true;
    // A socket left by a crashed copy; this copy holds the journal's lock, so
    // no live one is listening on it.
    if (server->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(name);
        return server->listen(name);
    }
    return false;
}

void RaiseChannel::accept()
{
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        // Never more than the one request is held in memory.
        socket->setReadBufferSize(kRaise.size() + 1);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        QTimer::singleShot(kClientMs, socket, [socket] { socket->abort(); });
    }
}

void RaiseChannel::readRequest(QLocalSocket *socket)
{
    const qint64 available = socket->bytesAvailable();
    if (available < kRaise.size() && socket->peek(available) == kRaise.first(available))
        return; // the rest of the request is on its way
    const bool raise = available == kRaise.size() && socket->read(kRaise.size()) == kRaise;
    socket->abort();
    if (raise)
        emit raiseRequested();
}

bool RaiseChannel::requestRaise(const QString &dataFolder)
{
    QLocalSocket socket;
    socket.connectToServer(address(dataFolder), QIODevice::WriteOnly);
    if (!socket.waitForConnected(kRequestMs))
        return false;
    socket.write(kRaise);
    const bool sent = socket.waitForBytesWritten(kRequestMs);
    socket.disconnectFromServer();
    return sent;
}
