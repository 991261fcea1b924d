#pragma once

#include "Outcome.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace fumikura::smtp {

// The text of a send the user took back (the cancel of the send or of the question for the
// password, or a read stopped because of it): exactly "送信を取り消しました".
inline std::string cancelledText() {
    return "送信を取り消しました";
}

// The message that goes after SMTP's DATA (CR LF line ends, not dot-stuffed), handed out piece by
// piece as the connection takes it, so that a large attachment is never held whole: the
// connection (CurlSession.h) pulls the bytes from read() as it sends them. MimeBuilder.h builds
// one (BuiltMessage).
class MessageSource {
public:
    virtual ~MessageSource() = default;

    // The number of bytes of the whole message, known before the first byte is read: the total of
    // Progress and the size checked against the server's SIZE.
    virtual std::uint64_t size() const = 0;

    // Copies the next bytes of the message to `buffer`, at most `max` of them, and returns how
    // many: as many as are left up to `max`, so 0 only once every byte has been read. Fails with a
    // Japanese text (UTF-8) that names what went wrong when the next bytes cannot be had as they
    // were when the message was built (an attached file that changed or can no longer be read);
    // the message must not be completed then.
    virtual Outcome<std::size_t> read(char* buffer, std::size_t max) = 0;

    // Starts again from the first byte, for a new connection.
    virtual void rewind() = 0;
};

} // namespace fumikura::smtp
