#include "DictionaryServer.h"

#include <QTcpSocket>
#include <QUrl>
#include <stdexcept>

namespace fumikura::testing {

DictionaryServer::DictionaryServer() {
    // With no port given, the system picks a free one; host() reads it back.
    if (!server_.listen(QHostAddress::LocalHost))
        throw std::runtime_error("the test dictionary cannot listen on 127.0.0.1");
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal may stand for several waiting connections, so all of them are
        // taken.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString DictionaryServer::host() const {
    return QStringLiteral("127.0.0.1:%1").arg(server_.serverPort());
}

QString DictionaryServer::titleFor(const QString& word) {
    return QStringLiteral("qt:") + QString::fromLatin1(word.toUtf8().toPercentEncoding());
}

void DictionaryServer::answer(QTcpSocket* socket) {
    // The request head may come in pieces; answer once it is complete.
    const QByteArray received = socket->property("received").toByteArray() + socket->readAll();
    socket->setProperty("received", received);
    if (!received.contains("\r\n\r\n"))
        return;
    // For "GET /Kokugo?… HTTP/1.1" the target is the second word; value(1) gives an empty target
    // on a malformed line.
    const QByteArrayList requestLine = received.left(received.indexOf("\r\n")).split(' ');
    const QByteArray target = requestLine.value(1);
    targets_.append(target);

    QByteArray status = "200 OK", body;
    if (!target.startsWith("/Kokugo?")) {
        status = "404 Not Found";
    } else {
        // The query's keys, split at "&" and each value decoded, as a web server does.
        QString word;
        // A later "qt=" overrides an earlier one; "qt=%E6%B5%B7" yields 海.
        for (const QByteArray& item : target.mid(target.indexOf('?') + 1).split('&'))
            if (item.startsWith("qt="))
                word = QString::fromUtf8(QByteArray::fromPercentEncoding(item.mid(3)));
        body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
               titleFor(word).toUtf8() +
               "</title></head><body style=\"margin:0;background:#00c000\"><h1 "
               "style=\"font-size:48px\">" +
               word.toHtmlEscaped().toUtf8() + "</h1></body></html>";
    }
    // Content-Length counts the body's UTF-8 bytes; a 404 answer has an empty body.
    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\n" +
                  "Content-Length: " + QByteArray::number(body.size()) +
                  "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}

} // namespace fumikura::testing
