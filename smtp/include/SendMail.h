#pragma once

#include "Progress.h"
#include "Secret.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fumikura::smtp {

// One message as the send hands it over: six texts in UTF-8.
struct Message {
    // "host", "host:port", "smtp://[login@]host[:port]" or "smtps://[login@]host[:port]"; a bare
    // host means port 25, smtps means TLS from the first byte. Without a login the sender's
    // address is the login. See ServerAddress.h.
    std::string server;
    // One or more addresses separated by commas, semicolons or white space; whatever follows a TAB
    // is extra header text.
    std::string recipient;
    std::string sender;
    std::string subject;
    std::string body;
    // Full path of a file to attach, or empty for none.
    std::string attachmentPath;
};

// The account a server wants a password for: the server, its port and the login.
struct Account {
    std::string host;
    int port = 25;
    // The login written in the server text, or else the sender's address.
    std::string login;
    // How the server is named to the user: "host" for port 25, otherwise "host:port".
    std::string server;
};

// Where the component gets a password when a server wants one, and where it reports how the
// server took it. The component calls these on the thread that sends, one at a time; a call may
// block while the user is asked. When it calls them: see sendMail(). The component keeps a
// password only for the send that needed it.
class Credentials {
public:
    virtual ~Credentials() = default;

    // The password kept for `account`, found without asking anyone; nothing when none is kept or
    // the place where passwords are kept cannot be reached.
    virtual std::optional<Secret> saved(const Account& account) = 0;

    // Asks the user for the password of `account`; nothing when the user cancelled.
    virtual std::optional<Secret> ask(const Account& account) = 0;

    // The server accepted `password` for `account` (it came from saved() or ask()).
    virtual void accepted(const Account& account, const Secret& password) = 0;

    // The server refused the password for `account` as wrong (reply 535): a kept one must go, so
    // that the next send asks again.
    virtual void refused(const Account& account) = 0;
};

// How the component talks to servers. The defaults are the user's; tests shorten the waits and
// name their own certificate authority here, never through the message.
struct Transport {
    // A PEM file of certificate authorities to trust instead of the system's; empty for the
    // system's.
    std::string caFile;
    // The waits; Waits in Conversation.h states what each one covers and when it starts.
    std::chrono::seconds connectTimeout{30};  // connection, greeting and STARTTLS
    std::chrono::seconds replyTimeout{60};    // each reply of the server
    std::chrono::seconds dataEndTimeout{120}; // the reply to the end of the message data
    // The TCP connection to each address of the server, within connectTimeout. A server answers a
    // connection (its SYN) within a round trip: well under a second across Japan, a second or two
    // on a poor mobile line. A SYN that gets no answer at all was dropped on the way, most often
    // by a provider's block of port 25 (OP25B), and waiting longer only keeps the user from the
    // advice. Linux sends a SYN again after 1, 3 and 7 s without an answer (then at 15 s): 10 s
    // leaves room for three of them, so that even two SYNs lost in a row still connect. A server
    // that did connect keeps the whole connectTimeout for its greeting.
    std::chrono::seconds tcpConnectTimeout{10};

    // Answers a server that wants a password; not owned; nullptr for none (see sendMail()).
    Credentials* credentials = nullptr;
    // The ports of mail submission (587, RFC 6409; 465, RFC 8314), where the connection must be
    // encrypted and a server is signed in to before it refuses anything (see sendMail()). Tests
    // name the port of their own server here.
    std::vector<int> submissionPorts{587, 465};
    // The port of relay between servers (25, RFC 5321), which most providers in Japan block
    // towards other networks (OP25B): a connection to it that is refused or not answered, or a
    // relay it refuses, from an address outside the local network, is reported with the advice
    // to use port 587 (FailureTexts.h). Tests name the port of their own server here.
    int relayPort = 25;
    // Whether a numeric address ("192.168.1.10", "fe80::1") lies on this computer or the local
    // network, where no provider blocks port 25; empty for isLocalNetworkAddress()
    // (NetworkAddress.h). Tests make their server's 127.0.0.1 count as remote here. Called on the
    // sending thread.
    std::function<bool(std::string_view address)> isLocalAddress;

    // Told on the sending thread whenever the stage changes and, while the message goes out, as
    // bytes go (at most about ten times a second). May be empty.
    std::function<void(const Progress&)> progress;
    // Not owned; may be set from any thread. The send looks at it at least every 100 ms. Before
    // the end of the message data has gone out, the transaction is abandoned (the connection is
    // cut before the final "." so that the server keeps nothing) and sendMail() returns exactly
    // "送信を取り消しました". Once stage Waiting has been reported the mail can no longer be taken
    // back: the send goes on to the server's answer, and its result is what it would have been.
    const std::atomic<bool>* cancel = nullptr;

    // What is kept of a message the server accepted (see sendAndKeep()); empty for nothing.
    // The Maildir that gets a copy of the message as it went (SentCopy.h).
    std::string sentFolder;
    // The file of the recipients sent to, most recent first (RecentAddresses.h).
    std::string addressFile;
};

// What sendAndKeep() tells.
struct SendResult {
    // What sendMail() returns: empty when the server accepted the message.
    std::string error;
    // After an accepted message, what could not be kept (the copy in Transport::sentFolder, the
    // recipients in Transport::addressFile), as Japanese text that says the mail went, and what
    // failed where; one line each. Empty when everything asked for was kept, and after a failure.
    std::string warning;
    // The user took the mail back (error is then cancelledText()): nothing was sent.
    bool cancelled = false;
};

// Sends `message` through its server. Returns the empty text when the server has accepted the
// message, otherwise a Japanese description of the failure (UTF-8) that names what failed; the
// text is exactly "送信を取り消しました" when the user cancelled the question for the password, or
// cancelled the send through Transport::cancel before the end of the message data went out.
// Blocking; safe to call from any thread.
//
// Progress: Transport::progress hears Stage::Connecting once the message is built, before the
// server's name is resolved; Stage::Sending with sent = 0 once the server has accepted DATA, then
// with growing `sent` up to `total`; Stage::Waiting once the end of data has been handed over.
//
// Encryption: on a submission server (smtps, or a port in Transport::submissionPorts) and
// whenever a password would be sent, the connection must be encrypted (TLS): a server that does
// not offer STARTTLS or refuses it gets nothing, and the text says so. Elsewhere STARTTLS is used
// when offered. See CurlSession.h.
//
// Signing in (SMTP AUTH, PLAIN or LOGIN):
// - The account is the server's host and port and the login of the server text, or else the
//   sender's address (Account).
// - A submission server (smtps, or a port in Transport::submissionPorts) is signed in to before
//   the message goes as soon as it offers AUTH inside TLS, even though it has not refused anything
//   yet: such servers often take the sender and then refuse every recipient of a client that did
//   not sign in ("relay access denied"). Its kept password (Credentials::saved()) is looked up
//   before the first connection; other servers are asked nothing until they refuse MAIL FROM,
//   RCPT TO or DATA with 530, so that a relay without sign-in never opens the keyring.
// - Then the password is the kept one, or else the one the user types (Credentials::ask()), and
//   the message goes on a new connection that signs in first. A cancelled question ends the send
//   with "送信を取り消しました".
// - The password is sent only inside TLS: when the server wanted one on a connection without TLS,
//   no password is looked up or asked for, and the text says why.
// - A sign-in the server took is reported to Credentials::accepted(); a password it refuses as
//   wrong (535) to Credentials::refused(), and the send fails.
// - Without transport.credentials nothing is looked up or asked: the message goes without a
//   sign-in, and a server that insists is reported.
//
// Every field is checked, the attachment opened and the message built before a connection is
// made, so that a refused field or an attachment that cannot be opened leaves nothing at the
// server. The attachment is read only as the message goes, piece by piece, never whole (a text
// file is also read through once before, for its charset); when the file changes or can no
// longer be read meanwhile, the transaction is abandoned before the end of the message data and
// the text names the file. The pieces:
// ServerAddress.h (the server text), Recipients.h (recipients and sender; the text after the
// recipient's TAB adds nothing to the message, which always gets its own unique Message-ID),
// Attachment.h and MimeBuilder.h (the message), Delivery.h (the sign-in across connections),
// CurlSession.h (one connection, and the TLS rule), Conversation.h (the steps and the waits),
// FailureTexts.h (the texts of a failed send); for sendAndKeep(), SentCopy.h (the Maildir copy)
// and RecentAddresses.h (the recipients sent to).
std::string sendMail(const Message& message, const Transport& transport = {});

// Sends as sendMail() does and, once the server has accepted the message, keeps what the
// transport asks for: the copy of the message in the Maildir Transport::sentFolder, written into
// its tmp folder while the message goes (so that the attachment is read once and the copy is
// exactly what the server got) and moved into new only after the server accepted it; and the
// recipients, with their display names, at the top of Transport::addressFile. Failing to keep
// either never fails the send: `error` stays empty and `warning` says what went wrong.
SendResult sendAndKeep(const Message& message, const Transport& transport = {});

} // namespace fumikura::smtp
