#pragma once

#include <QJsonObject>
#include <QObject>
#include <QProcess>

namespace fumikura {

// The program that hosts the dictionary window (fumikura-dictionary), seen from the main program:
// started when the object is made, driven through its standard input, ended when the object goes.
// Its browser (Chromium) lives and dies in that process, so the main program's memory comes back
// when the window closes, and a crash of the web engine cannot take an unsent letter with it.
//
// The standard input is a pipe that only this program holds, so nothing else can drive the
// window, and the main program needs no socket library for it. Each message is one line of
// compact JSON: {"lookUp": word} and {"show": true}. The end of the input (the pipe closed, or
// the main program gone) ends the program.
class DictionaryProcess : public QObject {
    Q_OBJECT
public:
    // Starts `program`. Throws Failure when it cannot be started.
    explicit DictionaryProcess(const QString& program, QObject* parent = nullptr);
    // Ends the program: closes its input, which makes it quit, and kills it when it has not ended
    // within three seconds.
    ~DictionaryProcess() override;

    // Sends `message`; the pipe holds it until the program reads it.
    void send(const QJsonObject& message);

    qint64 processId() const { return process_.processId(); }

signals:
    // The program ended by itself: its window was closed, or it crashed.
    void ended();

private:
    QProcess process_;
};

} // namespace fumikura
