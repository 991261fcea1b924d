/*
 * Test helpers for the SMTP component that wrap real external programs. run() executes a command
 * and returns its output, or throws with its error output. certificates() builds a CA and two
 * server certificates with openssl once per program. MailServer launches mail_server.py, learns
 * its port from the first line it prints, and reads back the files the script writes in the
 * server's private folder. readMail() hands a stored message to read_mail.py, and
 * expectWellFormedBytes() and headerFields() check raw message bytes directly in C++.
 */
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <regex>
#include <stdexcept>

namespace fumikura::smtp::test {

namespace {

// Both helper scripts run under this fixed interpreter path, not whichever python is first on
// PATH.
const QString python = QStringLiteral("/usr/bin/python3");

// The scripts folder comes from the build-time macro, so the tests find the scripts wherever they
// are started from.
QString script(const char* name) {
    return QStringLiteral(FUMIKURA_SMTP_TEST_SCRIPTS) + QLatin1Char('/') + QLatin1String(name);
}

// Runs a program to its end; throws with its error output when it fails.
QByteArray run(const QString& program, const QStringList& arguments) {
    // A program that cannot start, runs past two minutes, crashes or exits non-zero all lead to
    // the same exception, carrying the command line and its standard error.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        throw std::runtime_error((program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) +
                                  QStringLiteral(" failed: ") +
                                  QString::fromLocal8Bit(process.readAllStandardError()))
                                     .toStdString());
    }
    return process.readAllStandardOutput();
}

Certificates makeCertificates() {
    // Static so the folder, and the key and certificate files in it, outlive the call and remain
    // on disk until the program exits.
    static QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error("no temporary folder for the certificates");
    const auto path = [&](const char* name) { return folder.filePath(QLatin1String(name)); };
    const QString openssl = QStringLiteral("openssl");
    // Each key is a fresh unencrypted P-256 key, so the server can load it without a passphrase.
    const QStringList newKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                "-nodes"};

    // Self-signed with CA:TRUE and keyCertSign, so it can act as a trust anchor; "other-ca" is
    // made the same way but signs nothing.
    const auto makeAuthority = [&](const char* name, const char* commonName) {
        run(openssl,
            QStringList{"req", "-x509"} + newKey +
                QStringList{"-keyout", path(name) + ".key", "-out", path(name) + ".pem", "-days",
                            "2", "-subj", QStringLiteral("/CN=") + QLatin1String(commonName),
                            "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                            "keyUsage=critical,keyCertSign,cRLSign"});
    };
    // Makes a key and CSR, then has "ca" sign it with the given subjectAltName. The
    // makeAuthority("ca") call must come first, because this reads ca.pem and ca.key.
    const auto makeServer = [&](const char* name, const char* altNames, const char* serial) {
        QFile extensions(path(name) + ".ext");
        if (!extensions.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the certificate extensions");
        extensions.write(QByteArray("subjectAltName=") + altNames +
                         "\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                         "extendedKeyUsage=serverAuth\n");
        extensions.close();
        run(openssl, QStringList{"req"} + newKey +
                         QStringList{"-keyout", path(name) + ".key", "-out", path(name) + ".csr",
                                     "-subj", "/CN=fumikura-test"});
        // Serials are set explicitly, 1 and 2, so the two certificates from the same authority
        // never share a serial.
        run(openssl, {"x509", "-req", "-in", path(name) + ".csr", "-CA", path("ca") + ".pem",
                      "-CAkey", path("ca") + ".key", "-set_serial", QLatin1String(serial), "-days",
                      "2", "-extfile", path(name) + ".ext", "-out", path(name) + ".pem"});
    };

    makeAuthority("ca", "Fumikura Test CA");
    makeAuthority("other-ca", "Another Test CA");
    makeServer("server", "IP:127.0.0.1", "1");
    makeServer("wrong-name", "DNS:mail.example.test", "2");
    return Certificates{path("ca") + ".pem",         path("other-ca") + ".pem",
                        path("server") + ".pem",     path("server") + ".key",
                        path("wrong-name") + ".pem", path("wrong-name") + ".key"};
}

} // namespace

std::string readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll().toStdString();
}

void writeBytes(const QString& path, std::string_view bytes) {
    QFile file(path);
    // A short write counts as a failure as well as a failed open, so a partly written file never
    // passes silently.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()))
        throw std::runtime_error("cannot write " + path.toStdString());
}

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const Certificates& certificates() {
    // A function-local static runs openssl only on the first call. If makeCertificates throws, the
    // language retries the initialisation on the next call.
    static const Certificates made = makeCertificates();
    return made;
}

MailServer::MailServer(const ServerOptions& options) {
    if (!folder_.isValid())
        throw std::runtime_error("no temporary folder for the mail server");
    // The server's stored messages, logs and records all go under folder_, which every reader
    // below relies on.
    QStringList arguments{script("mail_server.py"), "--dir", folder_.path(), "--tls", options.tls};
    if (options.tls != QLatin1String("plain")) {
        arguments << "--cert" << (options.cert.isEmpty() ? certificates().serverCert : options.cert)
                  << "--key" << (options.key.isEmpty() ? certificates().serverKey : options.key);
    }
    arguments << options.faults << options.auth;
    // Standard error goes to a file rather than a pipe, so a chatty server cannot fill the pipe
    // and block. log() reads this file back for failure messages.
    process_.setStandardErrorFile(folder_.filePath("server.log"));
    process_.start(python, arguments);

    QByteArray output;
    QDeadlineTimer deadline(30000);
    // Output may arrive in pieces. Reading stops at the first newline, and all waits share one
    // 30-second deadline rather than 30 seconds each.
    while (!output.contains('\n')) {
        if (!process_.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            throw std::runtime_error("the mail server did not start: " + log().toStdString());
        output += process_.readAllStandardOutput();
    }
    const QList<QByteArray> words = output.trimmed().split(' ');
    // The first line must be exactly two words. For example "PORT 2525\n" gives port_ 2525, while
    // anything else throws with what was printed.
    if (words.size() != 2 || words[0] != "PORT")
        throw std::runtime_error("unexpected output of the mail server: " + output.toStdString());
    port_ = words[1].toInt();
}

MailServer::~MailServer() {
    // Killed rather than asked to stop, then waited on for up to ten seconds so the process is
    // gone before folder_ is deleted.
    process_.kill();
    process_.waitForFinished(10000);
}

std::string MailServer::hostAndPort() const {
    return "127.0.0.1:" + std::to_string(port_);
}

QStringList MailServer::messages() const {
    const QDir folder(folder_.path());
    QStringList files;
    // Only regular *.eml files count, sorted by name, so an index into this list is stable between
    // calls.
    for (const QString& name : folder.entryList({"*.eml"}, QDir::Files, QDir::Name))
        files << folder.filePath(name);
    return files;
}

QJsonObject MailServer::envelope(int index) const {
    QString path = messages().at(index);
    // The envelope record lies beside the message under the same name with .json in place of .eml.
    path.replace(QLatin1String(".eml"), QLatin1String(".json"));
    return QJsonDocument::fromJson(QByteArray::fromStdString(readBytes(path))).object();
}

namespace {

int countLines(const QString& path, const QByteArray& line) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Counts lines equal to `line` exactly. For example, "open\nclosed\nopen\n" gives 2 for
    // "open". A missing file counts as 0.
    return static_cast<int>(file.readAll().split('\n').count(line));
}

} // namespace

int MailServer::connections() const {
    return countLines(folder_.filePath("connections"), "open");
}

int MailServer::closedConnections() const {
    return countLines(folder_.filePath("connections"), "closed");
}

QStringList MailServer::commands() const {
    QFile file(folder_.filePath("commands"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Lines are read as Latin-1 and empty ones dropped, so the trailing newline adds no entry.
    return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QList<QStringList> MailServer::transcripts() const {
    QFile file(folder_.filePath("transcript"));
    QList<QStringList> connections;
    if (!file.open(QIODevice::ReadOnly))
        return connections;
    for (const QString& line :
         QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Each line is "<connection number> <event>". For example, "3 MAIL" makes the list at
        // least three long, possibly with empty lists for numbers not yet seen, and appends "MAIL"
        // to the third.
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const int number = line.left(space).toInt();
        const QString event = line.mid(space + 1);
        if (number < 1)
            throw std::runtime_error("unexpected transcript line: " + line.toStdString());
        while (connections.size() < number)
            connections.append(QStringList());
        // The open and closed markers only make a connection's list exist and are not kept as
        // events.
        if (event != QLatin1String("open") && event != QLatin1String("closed"))
            connections[number - 1].append(event);
    }
    return connections;
}

QList<QJsonObject> MailServer::authAttempts() const {
    QFile file(folder_.filePath("auth"));
    QList<QJsonObject> attempts;
    if (!file.open(QIODevice::ReadOnly))
        return attempts;
    // A line with the mechanism starts an attempt; the line of its check, if any, completes it.
    for (const QByteArray& line : file.readAll().split('\n')) {
        // An empty or unparsable line gives an empty object and matches neither branch, so it is
        // skipped.
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        if (record.contains("mechanism")) {
            attempts << QJsonObject{{"mechanism", record["mechanism"]},
                                    {"tls", record["tls"]},
                                    {"login", QJsonValue::Null},
                                    {"ok", false}};
        } else if (record.contains("ok") && !attempts.isEmpty()) {
            attempts.last()["login"] = record["login"];
            attempts.last()["ok"] = record["ok"];
        }
    }
    return attempts;
}

QString MailServer::log() const {
    QFile file(folder_.filePath("server.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QJsonObject readMail(const QString& emlPath, const QString& attachmentFolder) {
    QStringList arguments{script("read_mail.py"), emlPath};
    if (!attachmentFolder.isEmpty())
        arguments << attachmentFolder;
    QJsonParseError error{};
    // run() already throws if the script fails, so reaching the parse check means the script
    // exited 0.
    const QJsonDocument document = QJsonDocument::fromJson(run(python, arguments), &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error("read_mail.py printed no JSON: " +
                                 error.errorString().toStdString());
    return document.object();
}

void expectWellFormedBytes(const std::string& raw) {
    // One failure of each kind is enough to read; a 10 MB message could give thousands.
    bool endsReported = false;
    // Scanning stops at the first lone CR or LF. For "a\rb", byte 1 is reported once and later
    // line ends are not examined.
    for (std::size_t i = 0; i < raw.size() && !endsReported; ++i) {
        const bool loneCr = raw[i] == '\r' && (i + 1 == raw.size() || raw[i + 1] != '\n');
        const bool loneLf = raw[i] == '\n' && (i == 0 || raw[i - 1] != '\r');
        if (loneCr || loneLf) {
            ADD_FAILURE() << (loneCr ? "lone CR" : "lone LF") << " at byte " << i;
            endsReported = true;
        }
    }
    EXPECT_TRUE(raw.size() >= 2 && raw.compare(raw.size() - 2, 2, "\r\n") == 0)
        << "the message does not end with CR LF";

    // The three groups are charset, encoding and encoded text. A word passes when it is at most 75
    // characters, its charset is exactly "UTF-8" and its encoding is B or Q.
    static const std::regex encodedWord(R"(=\?([^?\s]*)\?([^?\s]*)\?([^?\s]*)\?=)");
    bool lengthReported = false;
    bool wordReported = false;
    std::size_t start = 0;
    while (start < raw.size()) {
        std::size_t end = raw.find("\r\n", start);
        if (end == std::string::npos)
            end = raw.size();
        const std::string line = raw.substr(start, end - start);
        // The limit counts bytes without the CR LF, so a 78-byte line fails and a 77-byte one
        // passes. Only the first such line is reported.
        if (line.size() >= 78 && !lengthReported) {
            ADD_FAILURE() << "line of " << line.size()
                          << " octets (78 or more): " << line.substr(0, 120);
            lengthReported = true;
        }
        if (line.find("=?") != std::string::npos && !wordReported) {
            for (auto it = std::sregex_iterator(line.begin(), line.end(), encodedWord);
                 it != std::sregex_iterator(); ++it) {
                const std::smatch& word = *it;
                if (word.length() > 75 || word[1] != "UTF-8" ||
                    (word[2] != "B" && word[2] != "Q")) {
                    ADD_FAILURE() << "encoded-word of " << word.length()
                                  << " characters or not UTF-8 B or Q: " << word.str();
                    wordReported = true;
                }
            }
        }
        // Skipping the two bytes of CR LF puts start past the end after the last line, which ends
        // the loop.
        start = end + 2;
    }
}

QStringList headerFields(const std::string& raw) {
    // Without an empty line find gives npos, and the substr below then takes the whole message as
    // the header block.
    const std::size_t end = raw.find("\r\n\r\n");
    const QString block = fromUtf8(std::string_view(raw).substr(0, end));
    QStringList fields;
    for (const QString& line : block.split(QStringLiteral("\r\n"))) {
        // A line starting with a space or tab is appended to the previous field with its leading
        // whitespace. For example, "Subject: a" followed by " b" becomes "Subject: a b".
        if (!fields.isEmpty() && (line.startsWith(' ') || line.startsWith('\t')))
            fields.last() += line;
        else
            fields << line;
    }
    return fields;
}

} // namespace fumikura::smtp::test
