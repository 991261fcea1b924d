#pragma once

#include "SendMail.h"
#include "ServerAddress.h"

#include <string>
#include <string_view>
#include <vector>

namespace fumikura::smtp {

// Who the message is from and to, as SMTP's MAIL FROM and RCPT TO carry it. The addresses must
// have passed addressProblem().
struct Envelope {
    std::string sender;
    std::vector<std::string> recipients;
};

// Hands `message` (the bytes after DATA: CR LF line ends, not dot-stuffed) to the server at
// `server` through libcurl, for all of `envelope`'s recipients. Blocking; safe from any thread.
// Returns the empty text when the server has accepted the message, otherwise a Japanese text that
// names what failed: the server that could not be found or reached, the TLS or certificate
// failure, the server's failing reply with its code and text and the step it answered (the
// refused address for MAIL FROM and RCPT TO), the wait that ran out, or the step at which the
// connection dropped.
//
// TLS: smtps is TLS from the first byte; otherwise STARTTLS is used whenever the server offers it,
// and required on a connection that signs in. The certificate and the host name are always
// verified (against `transport.caFile` instead of the system's authorities when that is set), at
// TLS 1.2 or later.
//
// Sign-in: the account is the server's host and port and the login of `server`, or else
// `envelope.sender`. On a submission server (smtps, or a port in `transport.submissionPorts`) a
// password kept by `transport.credentials` goes on the first connection. A server that refuses
// MAIL FROM, RCPT TO or DATA with 530, or a submission server that offers AUTH inside TLS to a
// connection without a password, gets a new connection that signs in first, with the kept
// password or else the one the user types; a cancelled question ends the send with
// "送信を取り消しました". No password is looked up or asked for when the connection on which the
// server wanted one had no TLS. Without `transport.credentials` nothing is looked up or asked:
// the message goes without a sign-in, and a server that insists is reported.
//
// Waits: `transport.connectTimeout` for the connection up to the first MAIL FROM (greeting, EHLO
// and STARTTLS included), `replyTimeout` for each reply and for each stall while the message
// goes out, `dataEndTimeout` for the reply to the end of the message.
std::string deliver(const ServerAddress& server, const Envelope& envelope, std::string_view message,
                    const Transport& transport);

} // namespace fumikura::smtp
