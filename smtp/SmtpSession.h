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
// TLS: smtps is TLS from the first byte; otherwise STARTTLS is used whenever the server offers it.
// The certificate and the host name are always verified (against `transport.caFile` instead of
// the system's authorities when that is set), at TLS 1.2 or later.
//
// Waits: `transport.connectTimeout` for the connection up to the first MAIL FROM (greeting, EHLO
// and STARTTLS included), `replyTimeout` for each reply and for each stall while the message
// goes out, `dataEndTimeout` for the reply to the end of the message.
std::string deliver(const ServerAddress& server, const Envelope& envelope, std::string_view message,
                    const Transport& transport);

} // namespace fumikura::smtp
