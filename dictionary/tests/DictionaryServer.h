#pragma once

#include <QByteArrayList>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTemporaryDir>

namespace fumikura::testing {

// The certificates of the stand-in services, made with openssl for one test process: a test
// authority, a certificate for 127.0.0.1 that it signed, and a self-signed stranger for the same
// address that nobody trusts. The authority is put into a private certificate store of the web
// engine's (an NSS database in $HOME/.pki/nssdb, HOME pointed at a temporary folder), exactly as
// a user would trust an authority; the program itself has no way to accept a certificate.
class TestCertificates {
public:
    // Made once per process, on the first call, before the web engine starts.
    static const TestCertificates& get();

    QSslCertificate trusted, stranger;
    QSslKey trustedKey, strangerKey;

private:
    TestCertificates();
    QTemporaryDir dir_;
};

// A small web server on 127.0.0.1 that stands for every online dictionary, over HTTP or over TLS
// with a given certificate. It answers every GET with a page for the word the address carries
// (in the query's "q", "search" or "qt" key, or as the path's segment after "/content/"): the
// page's title is "qt:" and the word as the server decoded it, percent-encoded again in UTF-8 (so
// a line break survives the title), its body shows the word in large letters on a green ground.
// "/opener" is a page whose script opens "/search?q=popup" in a new window. It records each
// request's target.
class DictionaryServer : public QTcpServer {
    Q_OBJECT
public:
    // Plain HTTP.
    DictionaryServer();
    // TLS with `certificate` and `key`.
    DictionaryServer(const QSslCertificate& certificate, const QSslKey& key);

    // "127.0.0.1:<port>", the host to redirect the look-up to.
    QString host() const;
    // The request targets received so far ("/search?q=…"), oldest first.
    const QByteArrayList& targets() const { return targets_; }

    // The title of the page for `word`.
    static QString titleFor(const QString& word);

    // When set, each word's page asks for "/painted" once it has been drawn (two animation
    // frames after its load), for the benchmarks.
    bool paintBeacon = false;

signals:
    // A request for `target` has come in.
    void requested(const QByteArray& target);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void answer(class QTcpSocket* socket);

    QSslCertificate certificate_;
    QSslKey key_;
    QByteArrayList targets_;
};

} // namespace fumikura::testing
