/*
 * Runs the dictionary window as a program of its own and sends it messages on its standard input,
 * one compact JSON object per line, while its output goes to the main program's. Construction
 * throws a Failure when it has not started within 10 seconds; destruction closes its input, waits
 * up to 3 seconds for it to end, then kills it.
 */
#include "DictionaryProcess.h"

#include "Failure.h"

#include <QJsonDocument>

namespace fumikura {

DictionaryProcess::DictionaryProcess(const QString& program, QObject* parent) : QObject(parent) {
    // Its output goes where the main program's goes; its input is the pipe of the messages.
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    connect(&process_, &QProcess::finished, this, &DictionaryProcess::ended);
    process_.start(program, {QStringLiteral("--messages-on-stdin")});
    if (!process_.waitForStarted(10'000))
        throw Failure(QStringLiteral("辞書の窓のプログラム（%1）を起動できませんでした（%2）。"
                                     "インストールし直してください。")
                          .arg(program, process_.errorString()));
}

DictionaryProcess::~DictionaryProcess() {
    // Disconnected first, so that the ending brought about below is not passed on to ended.
    disconnect(&process_, nullptr, this, nullptr);
    process_.closeWriteChannel();
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

void DictionaryProcess::send(const QJsonObject& message) {
    process_.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
}

} // namespace fumikura
