#pragma once

#include "MessageSource.h"
#include "SendMail.h"
#include "ServerAddress.h"

#include <string>
#include <vector>

// Handing a built message to its server: the sign-in across connections. The pieces under it:
// CurlSession.h (one connection, and the TLS rule), Conversation.h (the steps and the waits),
// FailureTexts.h (every text it returns).
namespace fumikura::smtp {

// Who the message is from and to, as SMTP's MAIL FROM and RCPT TO carry it. The addresses must
// have passed addressProblem().
struct Envelope {
    std::string sender;
    std::vector<std::string> recipients;
};

// Hands `message` (the bytes after DATA: CR LF line ends, not dot-stuffed) to the server at
// `server` for all of `envelope`'s recipients, signing in as sendMail() in SendMail.h states: at
// most two connections, the first with the kept password or none, the second, when the server
// wants a sign-in the first did not make, with the kept or typed password. Each connection reads
// the message from its first byte (MessageSource::rewind()). Blocking; safe from any thread; calls
// transport.credentials on the calling thread.
//
// Reports Stage::Connecting to transport.progress before the first connection, and looks at
// transport.cancel before each connection and while it lasts (CurlSession.h).
//
// Returns the empty text when the server has accepted the message, otherwise a Japanese text
// (FailureTexts.h) that names what failed: the server that could not be found or reached, the
// port that serves something else than SMTP, the TLS or certificate failure or the encryption the
// server did not offer, the server's failing reply with its code and text and the step it
// answered, after what it most likely means (the refused sender; every refused recipient, when
// nobody got the mail), the advice for a blocked port 25 (Transport::relayPort), the message
// too large for the server, the wait that ran out, the step at which the connection dropped, the
// sign-in that failed, the message that could not be read to its end (an attached file that
// changed; MessageSource::read()), or exactly "送信を取り消しました" when the user cancelled the
// question for the password or the send (Transport::cancel).
std::string deliver(const ServerAddress& server, const Envelope& envelope, MessageSource& message,
                    const Transport& transport);

// Whether `server` is one of mail submission: smtps, or a port in transport.submissionPorts. Such
// a connection must be encrypted (CurlSession.h), and its kept password is looked up before the
// first connection.
bool isSubmission(const ServerAddress& server, const Transport& transport);

// Whether the user has asked through transport.cancel to stop the send.
bool cancelRequested(const Transport& transport);

} // namespace fumikura::smtp
