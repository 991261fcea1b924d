#pragma once

#include <QByteArrayList>
#include <QJsonObject>
#include <QLocalServer>
#include <QObject>
#include <QProcess>

class QLocalSocket;

namespace fumikura {

// The program that hosts the dictionary window (fumikura-dictionary), seen from the main program:
// started when the object is made, driven over a local socket, ended when the object goes. Its
// browser (Chromium) lives and dies in that process, so the main program's memory comes back
// when the window closes, and a crash of the web engine cannot take an unsent letter with it.
//
// The socket is a QLocalServer of a random name, open to this user only, that takes exactly one
// connection: that of the started program, checked by the peer's process id (SO_PEERCRED). Each
// message is one line of compact JSON: {"lookUp": word} and {"show": true}.
class DictionaryProcess : public QObject {
    Q_OBJECT
public:
    // Starts `program`. Throws Failure when it cannot be started.
    explicit DictionaryProcess(const QString& program, QObject* parent = nullptr);
    // Ends the program: closes the connection, which makes it quit, and kills it when it has not
    // ended within three seconds.
    ~DictionaryProcess() override;

    // Sends `message`, now or as soon as the program has connected.
    void send(const QJsonObject& message);

    qint64 processId() const { return process_.processId(); }

signals:
    // The program ended by itself: its window was closed, or it crashed.
    void ended();

private:
    void accept();

    QLocalServer server_;
    QProcess process_;
    QLocalSocket* socket_ = nullptr;
    QByteArrayList queued_;
};

} // namespace fumikura
