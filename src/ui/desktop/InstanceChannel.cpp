/*
 * Uses a local socket both as the mark of a running copy and as the way to reach it. claim()
 * decides the role: it either keeps an open connection to the copy that answered, for
 * activateOther() to write to, or starts a server whose connections go to accept(). The whole
 * protocol is one line of text, after which the connection closes.
 */
#include "desktop/InstanceChannel.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "tunedeck.instance")

namespace {

const QByteArray kActivate = "activate\n";
constexpr int kWaitMs = 2000;

} // namespace

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent) {}

QString InstanceChannel::serverName(const std::string& settingsPath) {
    QFileInfo info(QString::fromStdString(settingsPath));
    // The folder decides where the file lives, whether or not the file exists yet.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString path = (folder.isEmpty() ? info.absolutePath() : folder) + "/" + info.fileName();
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex();
    // Cutting the hash to 24 digits keeps the name short however long the path is, as socket paths
    // have a small length limit.
    return QStringLiteral("tunedeck-%1-%2").arg(getuid()).arg(QString::fromLatin1(hash.left(24)));
}

bool InstanceChannel::claim(const std::string& settingsPath) {
    const QString name = serverName(settingsPath);
    // Connecting comes before listening, so that the name of a live copy is not removed below.
    auto* probe = new QLocalSocket(this);
    probe->connectToServer(name);
    if (probe->waitForConnected(kWaitMs)) {
        other_ = probe;
        return true;
    }
    delete probe;

    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) {
        // Nobody answered, so the name is left over from a copy that ended without cleaning up.
        QLocalServer::removeServer(name);
        if (!server_->listen(name))
            qCWarning(lcInstance) << "cannot listen on" << name << server_->errorString();
    }
    connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::accept);
    return false;
}

void InstanceChannel::activateOther() {
    if (!other_)
        return;
    other_->write(kActivate);
    // The waits push the request out without an event loop, since a second copy ends before it
    // would run one.
    other_->waitForBytesWritten(kWaitMs);
    other_->disconnectFromServer();
    if (other_->state() != QLocalSocket::UnconnectedState)
        other_->waitForDisconnected(kWaitMs);
}

void InstanceChannel::accept() {
    while (QLocalSocket* peer = server_->nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        auto take = [this, peer] {
            // A request may arrive in pieces: "activ" waits for the next readyRead, while ten
            // bytes without a line end exceed the nine of the request and drop the peer.
            if (!peer->canReadLine()) {
                // Anything longer than the one request is no copy of ours.
                if (peer->bytesAvailable() > kActivate.size())
                    peer->abort();
                return;
            }
            if (peer->readLine() == kActivate) {
                qCInfo(lcInstance) << "activation requested by another instance";
                emit activationRequested();
            }
            peer->disconnectFromServer();
        };
        connect(peer, &QLocalSocket::readyRead, this, take);
        // Bytes that came before the connection to readyRead was made would raise no signal, so
        // they are looked for at once.
        take();
    }
}
