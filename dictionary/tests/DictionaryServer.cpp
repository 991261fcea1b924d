#include "DictionaryServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QUrl>
#include <QUrlQuery>
#include <stdexcept>

namespace fumikura::testing {

namespace {

// Waits up to 60 seconds for the command, with its output and errors merged into one stream. A
// timeout, a crash or a nonzero exit throws an error carrying the command line and all of its
// output.
void run(const QString& program, const QStringList& arguments, const QString& folder) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error((program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) +
                                  QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll()))
                                     .toStdString());
}

// Throws rather than returning empty data when the file cannot be opened.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

} // namespace

// A function-local static is built on the first call. If the constructor throws, the static stays
// unbuilt and the next call tries again.
const TestCertificates& TestCertificates::get() {
    static const TestCertificates certificates;
    return certificates;
}

// dir_ is removed with this object at process exit, so the key files last as long as the process.
TestCertificates::TestCertificates() {
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    const QString folder = dir_.path();
    const QString openssl = QStringLiteral("openssl");
    // Every key is a new P-256 EC key, and -nodes leaves it unencrypted so QSslKey can load it
    // without a passphrase.
    const QStringList ecKey = {
        QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // CA:TRUE and keyCertSign let this self-signed authority sign the leaf below.
    run(openssl,
        QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey +
            QStringList{
                QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                QStringLiteral("-subj"), QStringLiteral("/CN=Fumikura test authority"),
                QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
        folder);
    run(openssl,
        QStringList{QStringLiteral("req")} + ecKey +
            QStringList{QStringLiteral("-keyout"), QStringLiteral("leaf.key"),
                        QStringLiteral("-out"), QStringLiteral("leaf.csr"), QStringLiteral("-subj"),
                        QStringLiteral("/CN=127.0.0.1")},
        folder);
    // The leaf's extensions, applied when it is signed. A client matches the address against
    // subjectAltName.
    QFile extensions(QDir(folder).filePath(QStringLiteral("leaf.ext")));
    if (!extensions.open(QIODevice::WriteOnly) ||
        extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                         "extendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n") < 0)
        throw std::runtime_error("cannot write the certificate's extensions");
    extensions.close();
    // -CAcreateserial writes the serial file into the same folder.
    run(openssl,
        {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
         QStringLiteral("leaf.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
         QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
         QStringLiteral("-out"), QStringLiteral("leaf.pem"), QStringLiteral("-days"),
         QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("leaf.ext")},
        folder);
    // Same subject and subjectAltName as the leaf, but not issued by the authority, so a verifying
    // client rejects it.
    run(openssl,
        QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey +
            QStringList{QStringLiteral("-keyout"), QStringLiteral("stranger.key"),
                        QStringLiteral("-out"), QStringLiteral("stranger.pem"),
                        QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                        QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                        QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")},
        folder);

    // The web engine's certificate store is the NSS database in $HOME/.pki/nssdb.
    const QString nssdb = QDir(folder).filePath(QStringLiteral("home/.pki/nssdb"));
    // mkpath also makes home and .pki.
    if (!QDir().mkpath(nssdb))
        throw std::runtime_error("cannot make the certificate store");
    const QString database = QStringLiteral("sql:") + nssdb;
    run(QStringLiteral("certutil"),
        {QStringLiteral("-N"), QStringLiteral("-d"), database, QStringLiteral("--empty-password")},
        folder);
    // The trust flags "C,," trust the authority only for issuing TLS server certificates.
    run(QStringLiteral("certutil"),
        {QStringLiteral("-A"), QStringLiteral("-d"), database, QStringLiteral("-n"),
         QStringLiteral("Fumikura test authority"), QStringLiteral("-t"), QStringLiteral("C,,"),
         QStringLiteral("-i"), QStringLiteral("ca.pem")},
        folder);
    // Changes HOME for the whole process, pointing it at the folder that holds the new database.
    qputenv("HOME", QFile::encodeName(QDir(folder).filePath(QStringLiteral("home"))));

    // A file that parses badly gives a null object, which the check below turns into an error.
    trusted = QSslCertificate(readFile(QDir(folder).filePath(QStringLiteral("leaf.pem"))));
    trustedKey = QSslKey(readFile(QDir(folder).filePath(QStringLiteral("leaf.key"))), QSsl::Ec);
    stranger = QSslCertificate(readFile(QDir(folder).filePath(QStringLiteral("stranger.pem"))));
    strangerKey =
        QSslKey(readFile(QDir(folder).filePath(QStringLiteral("stranger.key"))), QSsl::Ec);
    if (trusted.isNull() || trustedKey.isNull() || stranger.isNull() || strangerKey.isNull())
        throw std::runtime_error("the test certificates do not load");
}

// No port is given, so the system picks a free one, which host() reports.
DictionaryServer::DictionaryServer() {
    if (!listen(QHostAddress::LocalHost))
        throw std::runtime_error("the test dictionary cannot listen on 127.0.0.1");
    connect(this, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can cover several pending sockets, so the loop drains all of
        // them.
        while (QTcpSocket* socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

// The delegating constructor already listens, but incomingConnection runs only from the event
// loop, so the certificate is set in time.
DictionaryServer::DictionaryServer(const QSslCertificate& certificate, const QSslKey& key)
    : DictionaryServer() {
    certificate_ = certificate;
    key_ = key;
}

void DictionaryServer::incomingConnection(qintptr descriptor) {
    // A null certificate means plain HTTP.
    if (certificate_.isNull())
        return QTcpServer::incomingConnection(descriptor);
    // Parented to the server, so the socket is freed with it even if it never disconnects.
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setLocalCertificate(certificate_);
    socket->setPrivateKey(key_);
    addPendingConnection(socket);
    // The handshake runs in the event loop, and readyRead then carries only decrypted bytes.
    socket->startServerEncryption();
}

QString DictionaryServer::host() const {
    return QStringLiteral("127.0.0.1:%1").arg(serverPort());
}

// Example: "a b" becomes "qt:a%20b", and a line break becomes "%0A".
QString DictionaryServer::titleFor(const QString& word) {
    return QStringLiteral("qt:") + QString::fromLatin1(word.toUtf8().toPercentEncoding());
}

void DictionaryServer::answer(QTcpSocket* socket) {
    // The request head may come in pieces; answer once it is complete.
    const QByteArray received = socket->property("received").toByteArray() + socket->readAll();
    // The socket property keeps earlier pieces between readyRead calls. A request body is never
    // waited for.
    socket->setProperty("received", received);
    if (!received.contains("\r\n\r\n"))
        return;
    // "GET /search?q=x HTTP/1.1" split at spaces gives "/search?q=x" at index 1. A request line
    // with no space yields an empty target.
    const QByteArrayList requestLine = received.left(received.indexOf("\r\n")).split(' ');
    const QByteArray target = requestLine.value(1);
    targets_.append(target);
    emit requested(target);

    QByteArray status = "200 OK", body;
    // The split happens at the first "?"; a target without one has an empty query.
    const qsizetype mark = target.indexOf('?');
    const QByteArray path = mark < 0 ? target : target.left(mark);
    const QByteArray query = mark < 0 ? QByteArray() : target.mid(mark + 1);
    // Later matches overwrite earlier ones: any query key beats a "/content/" segment, and the
    // last matching item wins, so "/content/a?q=b" gives "b".
    std::optional<QString> word;
    if (path.startsWith("/content/"))
        word = QString::fromUtf8(QByteArray::fromPercentEncoding(path.mid(9)));
    // The query's keys, split at "&" and each value decoded, as a web server does.
    for (const QByteArray& item : query.split('&'))
        for (const QByteArray key : {"q=", "search=", "qt="})
            if (item.startsWith(key))
                word = QString::fromUtf8(QByteArray::fromPercentEncoding(item.mid(key.size())));
    // "/opener" is served whatever word it carries.
    if (path == "/opener") {
        body = "<!DOCTYPE html><html><head><title>opener</title></head><body>"
               "<script>window.open('/search?q=popup', '_blank', 'width=300,height=200');"
               "</script></body></html>";
    } else if (path == "/favicon.ico" || !word) {
        // The 404 has an empty body, so its Content-Length is 0.
        status = "404 Not Found";
    } else {
        // The heading shows the HTML-escaped word. The title uses the percent-encoded form, which
        // is plain ASCII.
        body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
               titleFor(*word).toUtf8() +
               "</title></head><body style=\"margin:0;background:#00c000\"><h1 "
               "style=\"font-size:48px\">" +
               word->toHtmlEscaped().toUtf8() + "</h1>" +
               (paintBeacon ? "<script>requestAnimationFrame(() => requestAnimationFrame(() => "
                              "fetch('/painted')));</script>"
                            : "") +
               "</body></html>";
    }
    // Content-Length counts the UTF-8 bytes of the body.
    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\n" +
                  "Content-Length: " + QByteArray::number(body.size()) +
                  "\r\nConnection: close\r\n\r\n" + body);
    // Pending data is flushed before the socket closes, and disconnected then frees the socket.
    socket->disconnectFromHost();
}

} // namespace fumikura::testing
