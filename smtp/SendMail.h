#pragma once

#include <chrono>
#include <string>

namespace fumikura::smtp {

// One message as the send hands it over: six texts in UTF-8.
struct Message {
    // "host", "host:port", "smtp://host[:port]" or "smtps://host[:port]"; a bare host means
    // port 25, smtps means TLS from the first byte.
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

// How the component talks to servers. The defaults are the user's; tests shorten the waits and
// name their own certificate authority here, never through the message.
struct Transport {
    // A PEM file of certificate authorities to trust instead of the system's; empty for the
    // system's.
    std::string caFile;
    std::chrono::seconds connectTimeout{30};  // connection, greeting and STARTTLS
    std::chrono::seconds replyTimeout{60};    // each reply of the server
    std::chrono::seconds dataEndTimeout{120}; // the reply to the end of the message data
};

// Sends `message` through its server. Returns the empty text when the server has accepted the
// message, otherwise a Japanese description of the failure (UTF-8) that names what failed.
// Blocking; safe to call from any thread.
//
// Every field is checked and the whole message built before a connection is made, so that a
// refused field or an attachment that cannot be read leaves nothing at the server. The pieces:
// ServerAddress.h (the server text), Recipients.h (recipients and sender; the text after the
// recipient's TAB adds nothing to the message, which always gets its own unique Message-ID),
// MimeBuilder.h (the message), SmtpSession.h (the conversation, TLS and the waits).
std::string sendMail(const Message& message, const Transport& transport = {});

} // namespace fumikura::smtp
