#pragma once

#include "Delivery.h"
#include "MessageSource.h"
#include "Secret.h"
#include "SendMail.h"
#include "ServerAddress.h"

#include <string>

// One connection to the server through libcurl: TLS, the envelope, the sign-in when it has a
// password, the message, and the waits of Conversation.h on its own clock. Which connections to
// make, and with which password, is deliver()'s (Delivery.h).
//
// TLS: smtps is TLS from the first byte. Otherwise STARTTLS is used whenever the server offers
// it; once STARTTLS is under way, a failed handshake or certificate stops the send. TLS is
// required on a submission server (isSubmission() in Delivery.h: smtps, 587 and 465), where the
// user expects the connection to be encrypted, and on every connection with a password: when the
// server does not offer STARTTLS (or a network device strips it from the EHLO reply) or refuses
// it, the send stops before AUTH and MAIL FROM, so that neither the password nor the message
// crosses the network in the clear. Any other server that does not offer STARTTLS gets the
// message in the clear, as mail between servers does. The certificate and the host name are always
// verified (against Transport::caFile instead of the system's authorities when that is set), at
// TLS 1.2 or later. libcurl's TLS library is OpenSSL (Debian's libcurl4-openssl-dev).
namespace fumikura::smtp {

// How one connection ended.
struct Attempt {
    enum class Result {
        Delivered,
        NeedsPassword,   // the server wants a sign-in that this connection did not make
        PasswordRefused, // the server refused the password as wrong (535)
        Failed,
    };
    Result result = Result::Failed;
    // Failed: the text for the user (FailureTexts.h). NeedsPassword and PasswordRefused: the
    // server's reply as quotedReply() gives it ("535 5.7.8 …"), or empty when the connection
    // itself stopped before the message.
    std::string error;
    bool tls = false;      // the connection was inside TLS when it ended
    bool signedIn = false; // the server accepted the password
};

// Makes one connection to `server` and hands it `message` (the bytes after DATA, CR LF line ends,
// not dot-stuffed), read from where it stands as libcurl takes it, for `envelope`'s recipients,
// within `transport`'s waits. Blocking; safe from any thread, each call with its own connection
// and message. Nothing is kept after it returns.
//
// The name this host gives in EHLO (GreetingName.h) is looked up before the connection, on a
// thread of its own: the look-up counts against the connect wait and gives way to the cancel, and
// one that does not end is left behind.
//
// A message that fails to read (MessageSource::read(): an attached file that changed) cuts the
// connection at once, before the end of data, so that the server keeps nothing; the attempt fails
// with the message's text.
//
// `password` (not owned; nullptr for none) signs in as `account.login` before MAIL FROM, by PLAIN
// or LOGIN, once the server offers AUTH. With `stopWhenAuthOffered`, a connection without a
// password ends with NeedsPassword as soon as the server offers AUTH inside TLS: it is cut from
// inside libcurl's reading of that EHLO reply, so that not even MAIL FROM goes.
//
// The TCP connection to each address of the server gets Transport::tcpConnectTimeout for its
// answer; one that gets none is shut, and libcurl tries the next address, or the attempt fails
// with the time-out of Limit::TcpConnect. Each address libcurl connects to is put to
// Transport::isLocalAddress: when one lies outside the local network and the server's port is
// Transport::relayPort, the texts of a refused or unanswered connection and of a refused relay
// add the advice for a blocked port 25 (FailureTexts.h).
//
// Progress and cancel (Transport::progress, Transport::cancel): reports Stage::Sending from the
// first byte of the message and Stage::Waiting once the end of data may go; looks at the cancel
// between libcurl's steps, at least every 100 ms. Once the last byte of the message has gone, the
// transfer pauses before the end of data for one last look: a cancel seen up to then cuts the
// connection before the final ".", so that the server keeps nothing, and the attempt fails with
// cancelledText(); after it the send goes on to the server's answer.
Attempt sendOnConnection(const ServerAddress& server, const Envelope& envelope,
                         MessageSource& message, const Transport& transport, const Account& account,
                         const Secret* password, bool stopWhenAuthOffered);

} // namespace fumikura::smtp
