/*
 * Starts a helper program and talks to it over a local socket server with a random name, which
 * accepts only a connection whose peer process id matches the started program. The server listens
 * before the program starts, and its full name goes on the command line, so the socket exists when
 * the child connects. Lines sent before the connection are queued and written in order once it is
 * accepted.
 */
#include "DictionaryProcess.h"

#include "Failure.h"

#include <QJsonDocument>
#include <QLocalSocket>
#include <QUuid>
#include <sys/socket.h>

namespace fumikura {

DictionaryProcess::DictionaryProcess(const QString& program, QObject* parent) : QObject(parent) {
    // Only the current user can connect, and the fresh UUID in the name keeps two instances apart.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    server_.setMaxPendingConnections(1);
    const QString name =
        QStringLiteral("fumikura-dictionary-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!server_.listen(name))
        throw Failure(QStringLiteral("辞書の窓との連絡口を開けませんでした（%1）。")
                          .arg(server_.errorString()));
    connect(&server_, &QLocalServer::newConnection, this, &DictionaryProcess::accept);

    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    connect(&process_, &QProcess::finished, this, &DictionaryProcess::ended);
    process_.start(program, {QStringLiteral("--connect"), server_.fullServerName()});
    if (!process_.waitForStarted(10'000))
        throw Failure(QStringLiteral("辞書の窓のプログラム（%1）を起動できませんでした（%2）。"
                                     "インストールし直してください。")
                          .arg(program, process_.errorString()));
}

DictionaryProcess::~DictionaryProcess() {
    // The finished signal is disconnected first, so ended() is not emitted while the object is
    // being destroyed.
    disconnect(&process_, nullptr, this, nullptr);
    server_.close();
    if (socket_)
        socket_->disconnectFromServer();
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

void DictionaryProcess::accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        // Only the program started here may drive the window.
        struct ucred peer = {};
        socklen_t size = sizeof peer;
        // Once one connection is held, any further one is refused, as is one whose peer
        // credentials cannot be read.
        const bool ours = !socket_ &&
                          getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED,
                                     &peer, &size) == 0 &&
                          peer.pid == process_.processId();
        if (!ours) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket_ = socket;
        socket_->setParent(this);
        server_.close();
        for (const QByteArray& line : std::as_const(queued_))
            socket_->write(line);
        queued_.clear();
    }
}

void DictionaryProcess::send(const QJsonObject& message) {
    const QByteArray line = QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
    if (socket_) {
        socket_->write(line);
        socket_->flush();
    } else
        queued_.append(line);
}

} // namespace fumikura
