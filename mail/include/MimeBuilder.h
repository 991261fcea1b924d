#pragma once

#include "Attachment.h"
#include "MessageSource.h"
#include "Outcome.h"
#include "Recipients.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The message itself: header fields, body and attachment as the bytes that go after SMTP's DATA.
namespace fumikura::smtp {

// A moment with the offset from UTC that the Date field shows.
struct MailDate {
    std::int64_t unixTime = 0; // seconds since 1970-01-01 00:00 UTC
    int utcOffsetMinutes = 0;  // +540 for Japan

    // Now, with the offset of the local time zone.
    static MailDate now();
};

// RFC 5322 date-time: "Tue, 1 Jul 2025 09:05:03 +0900", with English day and month names
// whatever the locale.
std::string formatDate(const MailDate& date);

// Everything the message is made of.
struct MessageFields {
    Mailbox from;
    std::vector<std::string> to; // envelope addresses, also shown in To
    // The display names of `to`, by position, shown in To before their addresses; empty or
    // missing for none.
    std::vector<std::string> toNames;
    std::string subject; // UTF-8, one line
    std::string body;    // UTF-8, lines ended by LF, CR LF or CR
    std::optional<Attachment> attachment;
    MailDate date;
    std::string messageId; // "left@domain", without the angle brackets
};

// A new Message-ID "<32 hex digits>@domain" without the angle brackets: 128 bits from the
// kernel's random source (getrandom), so that no two messages share one. `domain` is the sender
// address's domain.
std::string newMessageId(std::string_view domain);

// How much of an attachment is read and encoded at a time: whole lines of base64 (57 bytes each),
// about 114 KiB.
inline constexpr std::size_t attachmentPiece = 57 * 2048;

// A message buildMessage() built, handed out piece by piece (MessageSource.h): its header, its
// text and the attachment's MIME header are held in memory, as they are small; the attachment's
// base64 is made from its bytes attachmentPiece at a time as the message is read, so that a file
// is never held whole. Its size is known from the start: base64's length follows from the file's.
// Reading the file (AttachmentFile::read()) fails the read when the file has changed since
// loadAttachment() opened it, always before the last byte of the message is handed out.
class BuiltMessage final : public MessageSource {
public:
    std::uint64_t size() const override;
    Outcome<std::size_t> read(char* buffer, std::size_t max) override;
    void rewind() override;

private:
    friend Outcome<BuiltMessage> buildMessage(const MessageFields& fields);
    BuiltMessage() = default;

    // Encodes the next piece of the attachment into encoded_.
    std::optional<std::string> encodeNextPiece();

    std::string head_; // everything before the attachment's base64 (the whole message without one)
    std::optional<Attachment> attachment_;
    std::uint64_t encodedSize_ = 0; // the length of the attachment's base64 lines
    std::string tail_;              // everything after them: the closing boundary

    std::uint64_t position_ = 0;  // the bytes of the message read so far
    std::uint64_t consumed_ = 0;  // the bytes of the attachment encoded so far
    std::string encoded_;         // the base64 lines of the last piece
    std::size_t encodedRead_ = 0; // how much of encoded_ has been read
    std::string raw_;             // the last piece of a file as it was read
};

// Builds the message that goes after DATA. Pure but for reading the attachment's file: the same
// fields give the same bytes (the multipart boundary comes from the Message-ID).
//
// - Header fields in this order: Date, From, To, Subject, Message-ID, MIME-Version; then the MIME
//   fields of the body. Nothing else, and nothing any field's text can add to: control characters
//   in the subject and display name become spaces, and addresses and the Message-ID are checked
//   (an address that addressProblem() refuses, or a malformed Message-ID, fails the build).
// - To lists each address, after its display name when it has one ("name <address>", the name
//   as From's).
// - A Subject of ASCII as it is, folded only at single spaces, unless readers would decode part
//   of it as an encoded-word or it cannot be folded so (unstructuredField()); any other Subject
//   and a non-ASCII display name as RFC 2047 encoded-words in UTF-8, "B" where no word but the
//   last needs padding, otherwise "Q" (encodeWords());
//   every header line is at most 76 characters, but for a line that holds a single address too
//   long for one (an address cannot be folded; it is at most 254 characters).
// - The body is text/plain; charset=UTF-8 in canonical form: every line break (LF, CR LF or a lone
//   CR) becomes CR LF, and bytes that are not UTF-8 become U+FFFD. A body of ASCII only is
//   quoted-printable (readable, and its lines starting with "." reach SMTP as they are, for
//   libcurl to dot-stuff; a line starting with "From " goes as "=46rom ", so that an mbox file
//   does not take it for the start of a message and write it as ">From "); any other body is
//   base64. A body without a final line break decodes without one. The message never carries
//   8-bit data: libcurl cannot announce 8BITMIME.
// - With an attachment: multipart/mixed, the text first, then the file in base64 (its bytes as
//   they are, in lines of 76 characters, read from the file as the message is read); a text type
//   with the charset parameter of Attachment::charset (a text type without a known charset goes as
//   application/octet-stream); Content-Type's name= (RFC 2047 encoded-words for a non-ASCII name,
//   as common readers expect) and Content-Disposition: attachment with filename*= (RFC 2231,
//   continuations split between whole characters; a plain filename="…" for short plain ASCII
//   names).
// - CR LF line ends only; no line over 998 octets (in fact none over 76 but for such an address).
Outcome<BuiltMessage> buildMessage(const MessageFields& fields);

} // namespace fumikura::smtp
