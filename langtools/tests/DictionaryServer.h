#pragma once

#include <QByteArrayList>
#include <QTcpServer>

namespace fumikura::testing {

// A small HTTP server on 127.0.0.1 that stands for the online dictionary. It answers every GET
// with a page for the word in the query's "qt" key: the page's title is "qt:" and the word as
// the server decoded it, percent-encoded again in UTF-8 (so a line break survives the title), its
// body shows the word in large letters on a green ground. It records each request's target.
class DictionaryServer : public QObject {
    Q_OBJECT
public:
    DictionaryServer();

    // "127.0.0.1:<port>", the host to give the look-up.
    QString host() const;
    // The request targets received so far ("/Kokugo?pg=…"), oldest first.
    const QByteArrayList& targets() const { return targets_; }

    // The title of the page for `word`.
    static QString titleFor(const QString& word);

private:
    void answer(class QTcpSocket* socket);

    QTcpServer server_;
    QByteArrayList targets_;
};

} // namespace fumikura::testing
