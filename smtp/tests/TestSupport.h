#pragma once

#include "QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>
#include <string>
#include <string_view>

// Lets GoogleTest print JSON arrays readably in failure messages.
inline void PrintTo(const QJsonArray& array, std::ostream* out) {
    *out << QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
}

// What the sending component's tests share: real files, a real SMTP server (aiosmtpd) on
// 127.0.0.1, certificates made with the openssl command, and an independent reader of the
// messages the server stored (Python's email package).
namespace fumikura::smtp::test {

std::string readBytes(const QString& path);
void writeBytes(const QString& path, std::string_view bytes);
QString fromUtf8(std::string_view text);

// A certificate authority and server certificates, made once per test program in a temporary
// folder: one for 127.0.0.1 signed by the authority, one signed by the same authority for another
// name only, and a second authority that signed nothing the server shows.
struct Certificates {
    QString caFile;
    QString otherCaFile;
    QString serverCert, serverKey;       // subjectAltName IP:127.0.0.1
    QString wrongNameCert, wrongNameKey; // subjectAltName DNS:mail.example.test only
};
const Certificates& certificates();

// How the server is started.
struct ServerOptions {
    QString tls = "plain"; // "plain", "starttls" or "implicit"
    QString cert;          // for starttls and implicit; certificates().serverCert by default
    QString key;
    QStringList faults; // mail_server.py's fault arguments, e.g. {"--fault", "rcpt=550 No"}
    // mail_server.py's sign-in arguments, e.g. {"--user", "taro", "--password", "pw",
    // "--auth-required"}.
    QStringList auth;
};

// mail_server.py on a free port of 127.0.0.1 with its own folder, for the life of the object.
class MailServer {
public:
    explicit MailServer(const ServerOptions& options = {});
    ~MailServer();
    MailServer(const MailServer&) = delete;
    MailServer& operator=(const MailServer&) = delete;

    int port() const { return port_; }
    // "127.0.0.1:port", for Message::server.
    std::string hostAndPort() const;
    // The stored messages, oldest first.
    QStringList messages() const;
    // The envelope record stored with message `index` (see mail_server.py).
    QJsonObject envelope(int index) const;
    // The connections the server has accepted so far.
    int connections() const;
    // The connections that have ended, as the server saw it.
    int closedConnections() const;
    // The verbs of the MAIL, RCPT and DATA commands the server has received, oldest first.
    QStringList commands() const;
    // What happened on each connection, one list per connection in the order they opened: "AUTH
    // ok" or "AUTH refused" for a sign-in the server checked, "MAIL", "RCPT" and "DATA" for those
    // commands, in the order the server received them.
    QList<QStringList> transcripts() const;
    // The AUTH commands the server has received, oldest first: "mechanism", "tls" (the
    // connection was inside TLS), "login" (null when none reached the check) and "ok".
    QList<QJsonObject> authAttempts() const;
    // What the server wrote to its standard error, for failure reports.
    QString log() const;

private:
    QTemporaryDir folder_;
    QProcess process_;
    int port_ = 0;
};

// Message `emlPath` as read_mail.py reports it; attachments are saved in `attachmentFolder` when
// it is given.
QJsonObject readMail(const QString& emlPath, const QString& attachmentFolder = {});

// Checks the raw bytes of a message as they travel: CR LF line ends only, no line over 998
// octets, no line of 78 columns or more, and every encoded-word at most 75 characters, in "B"
// encoding with the charset "UTF-8".
void expectWellFormedBytes(const std::string& raw);

// The raw header block (up to the first empty line) with its folds undone, one field per entry.
QStringList headerFields(const std::string& raw);

} // namespace fumikura::smtp::test
