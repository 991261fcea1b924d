// Fuzzes the message builder of the sending component (smtp/MimeBuilder.h) and the RFC 2047 /
// RFC 2231 encoders under it (smtp/HeaderEncoding.h), and reads every message it builds back with
// GMime's parser.
//
// The input is fields separated by 0x1F: subject, body, recipient text, sender text, then
// optionally the attachment's file name, its content type and its bytes (the rest of the input).
// The recipient and sender texts go through the parsers of smtp/Recipients.h as in a send; when
// one refuses its text, a fixed address takes its place (and a refused sender text becomes the
// display name, so that names with anything in them reach the encoder).
//
// Checked for every message built:
// - Only 7-bit bytes, no NUL, every line ended by CR LF, no line over 76 octets (the builder's
//   own limit, well under SMTP's 998) but for a line that holds one longer address, and no line
//   that starts with "From " (an mbox file would take it for the start of a message).
// - The header holds exactly Date, From, To, Subject, Message-ID, MIME-Version and the MIME
//   fields of the body, each once and in that order; the parts hold only their MIME fields.
// - A subject of ASCII goes as it is, folded only at single spaces, unless readers would decode a
//   part of it as an encoded-word or it cannot be folded so; a subject of short words between
//   single spaces always does.
// - GMime reads back exactly the fields: the subject and display name as given (control
//   characters as spaces, bytes that are not UTF-8 as U+FFFD; see trimmed() and check() for
//   where GMime's reading differs), the sender and every recipient with its display name (names
//   come from the recipient text, "name <address>"), the Message-ID, the body (line
//   breaks as CR LF, nothing added or lost at its end), the attachment's bytes, its file name from
//   both Content-Type's name (see nameParameter()) and Content-Disposition's filename, and its
//   content type (application/octet-stream for one that is not type/subtype or does not fit on a
//   header line, and for a text type whose bytes are in no charset the component tells), with the
//   charset parameter for a text type.
// - The attachment's charset, told as loadAttachment() tells it, is the one glibc's converters
//   read the bytes in (UTF-8 first, then SHIFT_JIS, then CP932), and does not change when the
//   bytes are fed in two pieces.

#include "FuzzCheck.h"
#include "HeaderEncoding.h"
#include "MimeBuilder.h"
#include "Recipients.h"
#include "TextCharset.h"
#include "Utf8.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <gmime/gmime.h>
#include <iconv.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace fumikura::smtp;
using fumikura::fuzz::escaped;

namespace {

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using Ref = std::unique_ptr<T, Unref>;

std::string text(const char* value) {
    return value ? std::string(value) : std::string();
}

// What a header field shows of `value`: control characters as spaces, then well-formed UTF-8.
std::string shown(std::string_view value) {
    std::string out(value);
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            c = ' ';
    }
    return utf8::sanitized(out);
}

// A display name as GMime gives it compared the way a reader shows it: GMime drops the white space
// at its ends (also inside quotes), and keeps the folds of a long name of plain words, which
// unfolding removes (RFC 5322, 2.2.3).
std::string trimmed(const std::string& folded) {
    std::string name;
    for (std::size_t i = 0; i < folded.size(); ++i) {
        if (folded.compare(i, 3, "\r\n ") == 0)
            i += 1;
        else
            name += folded[i];
    }
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

// The value of header field `name` of the message's header, unfolded, without the space after
// the colon.
std::string rawField(std::string_view message, std::string_view name) {
    const std::string start = "\r\n" + std::string(name) + ":";
    const std::size_t head = message.find("\r\n\r\n");
    std::size_t at = ("\r\n" + std::string(message.substr(0, head))).find(start);
    FUZZ_CHECK(at != std::string::npos, "no " + std::string(name) + " field");
    at += start.size() - 2; // in `message`, which lacks the CR LF put in front
    std::string value;
    for (std::size_t end = message.find("\r\n", at);;) {
        value += message.substr(at, end - at);
        if (message.compare(end + 2, 1, " ") != 0)
            break;
        at = end + 2;
        end = message.find("\r\n", at);
    }
    return value.empty() || value[0] != ' ' ? value : value.substr(1);
}

// The lines of header field `name` as written, from its name to its last CR LF (not included).
std::string rawFieldLines(std::string_view message, std::string_view name) {
    const std::string start = "\r\n" + std::string(name) + ":";
    const std::size_t at = message.find(start);
    FUZZ_CHECK(at != std::string_view::npos, "no " + std::string(name) + " field");
    std::size_t end = message.find("\r\n", at + 2);
    while (message.compare(end + 2, 1, " ") == 0)
        end = message.find("\r\n", end + 2);
    return std::string(message.substr(at + 2, end - at - 2));
}

// Whether Python's email package or GMime would decode part of `text` as an encoded-word: both
// take "=?", a charset, "?", B or Q, "?", anything and "?=" for one, also inside a word.
bool readersDecode(std::string_view text) {
    const std::size_t last = text.rfind("?=");
    if (last == std::string_view::npos)
        return false;
    for (std::size_t at = text.find("=?"); at < last; at = text.find("=?", at + 1)) {
        const std::size_t mark = text.find('?', at + 2); // ends the charset
        if (mark != std::string_view::npos && mark + 3 <= last &&
            std::string_view("bBqQ").find(text[mark + 1]) != std::string_view::npos &&
            text[mark + 2] == '?')
            return true;
    }
    return false;
}

// A subject that was never encoded: short printable ASCII words between single spaces, no "=?".
bool isPlainSubject(std::string_view text) {
    std::size_t word = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c < ' ' || c > '~' || (c == ' ' && (word == 0 || i + 1 == text.size())))
            return false;
        word = c == ' ' ? 0 : word + 1;
        if (word > 60)
            return false;
    }
    return !text.empty() && text.find("=?") == std::string_view::npos;
}

// The bytes of the payload of a "Q" encoded-word; nothing when it holds anything but letters,
// digits, "!*+-/", "_" and "=XX".
std::optional<std::string> qDecoded(std::string_view q) {
    std::string bytes;
    for (std::size_t i = 0; i < q.size(); ++i) {
        const char c = q[i];
        if (c == '_') {
            bytes += ' ';
        } else if (c == '=') {
            if (i + 2 >= q.size() || !std::isxdigit(static_cast<unsigned char>(q[i + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(q[i + 2])))
                return std::nullopt;
            bytes += static_cast<char>(std::stoi(std::string(q.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '!' || c == '*' ||
                   c == '+' || c == '-' || c == '/') {
            bytes += c;
        } else {
            return std::nullopt;
        }
    }
    return bytes;
}

// Reads `value` as a run of RFC 2047 "B" or "Q" encoded-words in UTF-8, each decoded on its own
// and the results joined, as RFC 2047 reads them; nothing when `value` is not such a run.
// `paddedWithin` tells whether a word before the last ends in base64 padding, which readers built
// on GMime (3.2) cannot read: they decode the words of a run as one base64 stream.
std::optional<std::string> decodedWords(std::string_view value, bool& paddedWithin) {
    std::vector<std::string_view> words;
    for (std::size_t pos = value.find_first_not_of(' '); pos != std::string_view::npos;) {
        const std::size_t end = std::min(value.find(' ', pos), value.size());
        words.push_back(value.substr(pos, end - pos));
        pos = value.find_first_not_of(' ', end);
    }
    if (words.empty())
        return std::nullopt;
    std::string decoded;
    paddedWithin = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (word.size() < 12 || word.substr(word.size() - 2) != "?=")
            return std::nullopt;
        if (word.substr(0, 10) == "=?UTF-8?Q?") {
            const std::optional<std::string> bytes = qDecoded(word.substr(10, word.size() - 12));
            if (!bytes)
                return std::nullopt;
            decoded += *bytes;
            continue;
        }
        if (word.substr(0, 10) != "=?UTF-8?B?")
            return std::nullopt;
        const std::string base64(word.substr(10, word.size() - 12));
        paddedWithin =
            paddedWithin || (i + 1 < words.size() && base64.find('=') != std::string::npos);
        gsize length = 0;
        guchar* bytes = g_base64_decode(base64.c_str(), &length);
        decoded.append(reinterpret_cast<const char*>(bytes), length);
        g_free(bytes);
    }
    return decoded;
}

// The body as it must decode: well-formed UTF-8 with every line break as CR LF.
std::string canonicalBody(std::string_view body) {
    const std::string clean = utf8::sanitized(body);
    std::string out;
    for (std::size_t i = 0; i < clean.size(); ++i) {
        if (clean[i] == '\r' || clean[i] == '\n') {
            if (clean[i] == '\r' && i + 1 < clean.size() && clean[i + 1] == '\n')
                ++i;
            out += "\r\n";
        } else {
            out += clean[i];
        }
    }
    return out;
}

// The address as GMime gives it back: a quoted local part without its quotes.
std::string unquoted(const std::string& address) {
    std::string out;
    for (const char c : address)
        if (c != '"')
            out += c;
    return out;
}

// Checks the bytes of the message: 7-bit, CR LF only, short lines.
void checkBytes(const std::string& message, const MessageFields& fields) {
    // An address cannot be folded: a line may hold one address that is longer than 76 octets.
    const auto isLongAddress = [&](std::string_view line) {
        std::string address(line.substr(line.find_first_not_of(' ')));
        if (!address.empty() && address.back() == ',')
            address.pop_back();
        if (address.size() > 2 && address.front() == '<' && address.back() == '>')
            address = address.substr(1, address.size() - 2);
        address = unquoted(address);
        return address == fields.from.address ||
               std::find(fields.to.begin(), fields.to.end(), address) != fields.to.end();
    };
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < message.size(); ++i) {
        const auto byte = static_cast<unsigned char>(message[i]);
        FUZZ_CHECK(byte != 0 && byte < 0x80, "byte " + std::to_string(byte) + " at " +
                                                 std::to_string(i) + " in\n" +
                                                 escaped(message.substr(lineStart, 200)));
        if (byte == '\r') {
            FUZZ_CHECK(i + 1 < message.size() && message[i + 1] == '\n',
                       "bare CR at " + std::to_string(i) + ": " +
                           escaped(message.substr(lineStart, 200)));
        } else if (byte == '\n') {
            FUZZ_CHECK(i > 0 && message[i - 1] == '\r',
                       "bare LF at " + std::to_string(i) + ": " +
                           escaped(message.substr(lineStart, 200)));
            const std::size_t length = i - 1 - lineStart;
            const std::string_view line = std::string_view(message).substr(lineStart, length);
            FUZZ_CHECK(length <= 998 && (length <= maxHeaderLineLength || isLongAddress(line)),
                       "line of " + std::to_string(length) + " octets: " + escaped(line));
            FUZZ_CHECK(!line.starts_with("From "),
                       "line an mbox file takes for a message's start: " + escaped(line));
            lineStart = i + 1;
        }
    }
    FUZZ_CHECK(lineStart == message.size(), "message does not end with CR LF");
}

// The names of the header fields of the block that starts `entity`, read from the raw bytes.
std::vector<std::string> headerNames(std::string_view entity) {
    std::vector<std::string> names;
    std::size_t pos = 0;
    while (pos < entity.size()) {
        const std::size_t end = entity.find("\r\n", pos);
        const std::string_view line = entity.substr(pos, end - pos);
        if (line.empty() || end == std::string_view::npos)
            break;
        if (line[0] != ' ' && line[0] != '\t')
            names.emplace_back(line.substr(0, line.find(':')));
        pos = end + 2;
    }
    return names;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names)
        out += name + ",";
    return out;
}

std::string contentOf(GMimePart* part) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    FUZZ_CHECK(content != nullptr, "part without content");
    const Ref<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, stream.get());
    const GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

std::string mimeType(GMimeObject* object) {
    gchar* type = g_mime_content_type_get_mime_type(g_mime_object_get_content_type(object));
    std::string out = text(type);
    g_free(type);
    return out;
}

// The mailboxes of an address list as (name, address) pairs.
std::vector<std::pair<std::string, std::string>> mailboxes(InternetAddressList* list) {
    std::vector<std::pair<std::string, std::string>> out;
    for (int i = 0; list && i < internet_address_list_length(list); ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        FUZZ_CHECK(INTERNET_ADDRESS_IS_MAILBOX(address), "an address group");
        // The address as written: GMime's addr shows a domain in "xn--" form in Unicode.
        out.emplace_back(
            text(internet_address_get_name(address)),
            text(internet_address_mailbox_get_idn_addr(INTERNET_ADDRESS_MAILBOX(address))));
    }
    return out;
}

bool hasPunycode(const std::string& address) {
    std::string lower = address;
    for (char& c : lower)
        c = char(g_ascii_tolower(c));
    return lower.find("xn--") != std::string::npos;
}

void checkTextPart(GMimeObject* object, const std::string& body, const std::string& message) {
    FUZZ_CHECK(GMIME_IS_PART(object), "text is not a part");
    GMimePart* part = GMIME_PART(object);
    FUZZ_CHECK(mimeType(object) == "text/plain", "text part is " + mimeType(object));
    FUZZ_CHECK(text(g_mime_object_get_content_type_parameter(object, "charset")) == "UTF-8",
               "charset");
    const GMimeContentEncoding encoding = g_mime_part_get_content_encoding(part);
    FUZZ_CHECK(encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE ||
                   encoding == GMIME_CONTENT_ENCODING_BASE64,
               "text encoding " + std::to_string(int(encoding)));
    const std::string expected = canonicalBody(body);
    std::string decoded = contentOf(part);
    FUZZ_CHECK(decoded == expected, "body " + escaped(body) + " decoded as " + escaped(decoded) +
                                        "\nmessage:\n" + escaped(message.substr(0, 3000)));
}

// Content-Type's name= of the part, read from the raw field: the quoted value, as it is or as
// the encoded-words it holds decoded and joined. The builder writes encoded-words inside the
// quotes, as common readers expect (Python's email reads them, see MimeBuilderTest), which RFC
// 2047 itself does not provide for; GMime reads only the first word of such a value and ends it
// at a '"' the decoded name holds, so the value is decoded here.
std::string nameParameter(GMimeObject* object) {
    GMimeHeader* header =
        g_mime_header_list_get_header(g_mime_object_get_header_list(object), "Content-Type");
    FUZZ_CHECK(header != nullptr, "attachment without Content-Type");
    const std::string raw = text(g_mime_header_get_raw_value(header));
    const std::size_t open = raw.find(" name=\"");
    FUZZ_CHECK(open != std::string::npos, "no name= in " + escaped(raw));
    const std::size_t from = open + 7;
    const std::size_t close = raw.find('"', from);
    FUZZ_CHECK(close != std::string::npos, "unclosed name= in " + escaped(raw));
    const std::string value = raw.substr(from, close - from);
    if (value.rfind("=?", 0) != 0)
        return value;
    std::string spaced = value;
    std::replace_if(
        spaced.begin(), spaced.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; },
        ' ');
    bool padded = false;
    const std::optional<std::string> decoded = decodedWords(spaced, padded);
    FUZZ_CHECK(decoded.has_value(), "not a run of encoded-words: " + escaped(value));
    return *decoded;
}

// Whether glibc's converter for `charset` reads all of `bytes`.
bool converts(const char* charset, const std::string& bytes) {
    const iconv_t converter = iconv_open("UTF-8", charset);
    FUZZ_CHECK(converter != reinterpret_cast<iconv_t>(-1), std::string("no converter ") + charset);
    std::string in = bytes;
    std::string out(bytes.size() * 4 + 4, '\0');
    char* inPointer = in.data();
    std::size_t inLeft = in.size();
    char* outPointer = out.data();
    std::size_t outLeft = out.size();
    const bool ok =
        iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) != std::size_t(-1) &&
        inLeft == 0;
    iconv_close(converter);
    return ok;
}

// The charset of the attachment's bytes as loadAttachment() tells it, checked against glibc's
// converters (what GMime and mutt decode with) and against the bytes fed in two pieces.
TextCharset toldCharset(const std::string& data) {
    const TextCharset whole = detectTextCharset(data);
    const std::size_t cut = data.empty() ? 0 : std::uint8_t(data[0]) % (data.size() + 1);
    TextCharsetDetector pieces;
    pieces.feed(std::string_view(data).substr(0, cut));
    pieces.feed(std::string_view(data).substr(cut));
    FUZZ_CHECK(pieces.charset() == whole, "charset changes when the bytes are cut after " +
                                              std::to_string(cut) + ": " + escaped(data));
    const bool control = std::any_of(data.begin(), data.end(), [](char c) {
        return (std::uint8_t(c) < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r') ||
               c == 0x7F;
    });
    const TextCharset expected = control ? TextCharset::Unknown
                                 : g_utf8_validate(data.data(), gssize(data.size()), nullptr)
                                     ? TextCharset::Utf8
                                 : converts("SHIFT_JIS", data) ? TextCharset::ShiftJis
                                 : converts("CP932", data)     ? TextCharset::Windows932
                                                               : TextCharset::Unknown;
    FUZZ_CHECK(whole == expected, "charset " + std::string(charsetLabel(whole)) + " for " +
                                      escaped(data) + ", glibc reads it as " +
                                      std::string(charsetLabel(expected)));
    return whole;
}

void checkAttachment(GMimeObject* object, const Attachment& attachment,
                     const std::string& message) {
    FUZZ_CHECK(GMIME_IS_PART(object), "attachment is not a part");
    GMimePart* part = GMIME_PART(object);
    // A type that is not type/subtype, or too long for a header line, goes as octet-stream; so
    // does a text type without a charset. A text type has its charset parameter.
    const bool usable = isContentType(attachment.contentType) &&
                        attachment.contentType.size() + 2 <= maxHeaderLineLength;
    const bool isText = usable && isTextType(attachment.contentType);
    const std::string_view charset = isText ? charsetLabel(attachment.charset) : "";
    const std::string type = usable && (!isText || !charset.empty()) ? attachment.contentType
                                                                     : "application/octet-stream";
    const std::string gotCharset =
        text(g_mime_object_get_content_type_parameter(object, "charset"));
    FUZZ_CHECK(gotCharset == charset, "charset " + escaped(gotCharset) + " for " +
                                          escaped(attachment.contentType) + " in " +
                                          std::string(charsetLabel(attachment.charset)));
    // GMime gives the type in lower case; the builder passes it as given.
    std::string lowerType = type;
    for (char& c : lowerType)
        c = char(g_ascii_tolower(c));
    std::string gotType = mimeType(object);
    for (char& c : gotType)
        c = char(g_ascii_tolower(c));
    FUZZ_CHECK(gotType == lowerType, "content type " + escaped(attachment.contentType) +
                                         " came back as " + escaped(gotType));
    FUZZ_CHECK(g_mime_part_get_content_encoding(part) == GMIME_CONTENT_ENCODING_BASE64,
               "attachment encoding");
    FUZZ_CHECK(contentOf(part) == attachment.data, "attachment bytes");

    const std::string name = utf8::sanitized(attachment.fileName);
    const std::string fromDisposition = text(g_mime_content_disposition_get_parameter(
        g_mime_object_get_content_disposition(object), "filename"));
    FUZZ_CHECK(fromDisposition == name,
               "file name " + escaped(attachment.fileName) + " came back from filename as " +
                   escaped(fromDisposition) + "\nmessage:\n" + escaped(message.substr(0, 3000)));
    const std::string fromType = nameParameter(object);
    FUZZ_CHECK(fromType == name, "file name " + escaped(attachment.fileName) +
                                     " came back from name as " + escaped(fromType) +
                                     "\nmessage:\n" + escaped(message.substr(0, 3000)));
}

// Every byte of the built message, as the connection reads it.
std::string drained(MessageSource& source) {
    std::string bytes;
    char buffer[4096];
    while (true) {
        const Outcome<std::size_t> read = source.read(buffer, sizeof buffer);
        FUZZ_CHECK(read.ok(), "unreadable: " + read.error());
        if (read.value() == 0)
            return bytes;
        bytes.append(buffer, read.value());
    }
}

void check(const MessageFields& fields) {
    Outcome<BuiltMessage> built = buildMessage(fields);
    FUZZ_CHECK(built.ok(), "refused: " + built.error());
    const std::string message = drained(built.value());
    FUZZ_CHECK(message.size() == built.value().size(),
               "size " + std::to_string(built.value().size()) + " for " +
                   std::to_string(message.size()) + " bytes");
    checkBytes(message, fields);

    const std::vector<std::string> expectedNames =
        fields.attachment
            ? std::vector<std::string>{"Date",       "From",         "To",          "Subject",
                                       "Message-ID", "MIME-Version", "Content-Type"}
            : std::vector<std::string>{
                  "Date",       "From",         "To",           "Subject",
                  "Message-ID", "MIME-Version", "Content-Type", "Content-Transfer-Encoding"};
    FUZZ_CHECK(headerNames(message) == expectedNames,
               "header fields " + joined(headerNames(message)) + "\nmessage:\n" +
                   escaped(message.substr(0, 3000)));

    const Ref<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(message.data(), message.size()));
    const Ref<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    const Ref<GMimeMessage> parsed(g_mime_parser_construct_message(parser.get(), nullptr));
    FUZZ_CHECK(parsed != nullptr, "GMime could not parse " + escaped(message.substr(0, 3000)));
    GMimeMessage* mail = parsed.get();

    // The subject word by word, as RFC 2047 reads it, and as GMime reads it. GMime 3.2 decodes
    // the adjacent encoded-words of one charset as one base64 stream and drops every word after
    // one that ends in padding, so no word but the last may.
    const std::string subjectField = rawField(message, "Subject");
    bool padded = false;
    const std::optional<std::string> words = decodedWords(subjectField, padded);
    const std::string expectedSubject = shown(fields.subject);
    FUZZ_CHECK(words.value_or(subjectField) == expectedSubject,
               "subject " + escaped(fields.subject) + " written as " + escaped(subjectField));
    FUZZ_CHECK(!padded, "padding inside the subject's words: " + escaped(subjectField));
    if (words) {
        FUZZ_CHECK(!isPlainSubject(expectedSubject),
                   "plain subject encoded: " + escaped(fields.subject));
    } else {
        // Written as it is: ASCII that no reader decodes, folded only at a single space between
        // two other characters (readers such as mutt unfold a fold and the white space around it
        // into one space).
        FUZZ_CHECK(utf8::isAscii(expectedSubject) && !readersDecode(expectedSubject),
                   "subject " + escaped(fields.subject) + " written as " + escaped(subjectField));
        const std::string folded = rawFieldLines(message, "Subject");
        for (std::size_t at = folded.find("\r\n"); at != std::string::npos;
             at = folded.find("\r\n", at + 2)) {
            FUZZ_CHECK(folded[at - 1] != ' ' && folded.compare(at + 2, 1, " ") == 0 &&
                           at + 3 < folded.size() && folded[at + 3] != ' ',
                       "subject folded at more than one space: " + escaped(folded));
        }
    }
    // GMime shows a plain subject without the spaces at its ends, as it shows any.
    const std::string subject = text(g_mime_message_get_subject(mail));
    FUZZ_CHECK(subject == (words ? expectedSubject : trimmed(expectedSubject)),
               "subject " + escaped(fields.subject) + " came back as " + escaped(subject) +
                   "\nmessage:\n" + escaped(message.substr(0, 3000)));
    FUZZ_CHECK(text(g_mime_message_get_message_id(mail)) == fields.messageId, "Message-ID");

    const std::string fromField = rawField(message, "From");
    const std::size_t angle = fromField.rfind(" <");
    bool paddedName = false;
    if (angle != std::string::npos) {
        const std::string nameField = fromField.substr(0, angle);
        if (const std::optional<std::string> name = decodedWords(nameField, paddedName)) {
            FUZZ_CHECK(*name == shown(fields.from.displayName),
                       "display name " + escaped(fields.from.displayName) + " written as " +
                           escaped(nameField));
            FUZZ_CHECK(!paddedName, "padding inside the name's words: " + escaped(nameField));
        }
    }
    const auto from = mailboxes(g_mime_message_get_from(mail));
    FUZZ_CHECK(
        from.size() == 1 &&
            (unquoted(from[0].second) == fields.from.address || hasPunycode(fields.from.address)) &&
            trimmed(from[0].first) == trimmed(shown(fields.from.displayName)),
        "sender " + escaped(fields.from.displayName) + " <" + fields.from.address +
            "> came back as " + (from.empty() ? "nothing" : escaped(from[0].first)) +
            "\nmessage:\n" + escaped(message.substr(0, 3000)));

    // The recipients as written, and as GMime reads them; GMime turns a domain label in "xn--"
    // form into Unicode and back, which changes a label that is not valid Punycode, so those are
    // compared as written only.
    std::vector<std::string> written;
    const std::string toField = rawField(message, "To");
    const bool named = std::any_of(fields.toNames.begin(), fields.toNames.end(),
                                   [](const std::string& name) { return !name.empty(); });
    for (std::size_t pos = 0; !named && pos < toField.size();) {
        const std::size_t end = std::min(toField.find(' ', pos), toField.size());
        std::string address = unquoted(toField.substr(pos, end - pos));
        if (!address.empty() && address.back() == ',')
            address.pop_back();
        written.push_back(address);
        pos = end + 1;
    }
    FUZZ_CHECK(named || written == fields.to, "To written as " + escaped(toField));
    const auto to = mailboxes(g_mime_message_get_to(mail));
    FUZZ_CHECK(to.size() == fields.to.size(), "recipients " + std::to_string(to.size()));
    for (std::size_t i = 0; i < to.size(); ++i) {
        const std::string name = i < fields.toNames.size() ? fields.toNames[i] : std::string();
        FUZZ_CHECK(trimmed(to[i].first) == trimmed(shown(name)) &&
                       (unquoted(to[i].second) == fields.to[i] || hasPunycode(fields.to[i])),
                   "recipient " + escaped(name) + " <" + fields.to[i] + "> came back as " +
                       escaped(to[i].first) + " <" + escaped(to[i].second) + ">\nmessage:\n" +
                       escaped(message.substr(0, 3000)));
    }
    FUZZ_CHECK(internet_address_list_length(g_mime_message_get_cc(mail)) == 0 &&
                   internet_address_list_length(g_mime_message_get_bcc(mail)) == 0 &&
                   internet_address_list_length(g_mime_message_get_reply_to(mail)) == 0,
               "Cc, Bcc or Reply-To");

    GMimeObject* root = g_mime_message_get_mime_part(mail);
    if (!fields.attachment) {
        checkTextPart(root, fields.body, message);
        return;
    }
    FUZZ_CHECK(GMIME_IS_MULTIPART(root) && mimeType(root) == "multipart/mixed",
               "root is " + mimeType(root));
    GMimeMultipart* mixed = GMIME_MULTIPART(root);
    FUZZ_CHECK(g_mime_multipart_get_count(mixed) == 2,
               "parts " + std::to_string(g_mime_multipart_get_count(mixed)));
    GMimeObject* first = g_mime_multipart_get_part(mixed, 0);
    GMimeObject* second = g_mime_multipart_get_part(mixed, 1);
    const auto partNames = [](GMimeObject* object) {
        std::vector<std::string> names;
        GMimeHeaderList* headers = g_mime_object_get_header_list(object);
        for (int i = 0; i < g_mime_header_list_get_count(headers); ++i)
            names.push_back(
                text(g_mime_header_get_name(g_mime_header_list_get_header_at(headers, i))));
        return names;
    };
    FUZZ_CHECK(partNames(first) ==
                   (std::vector<std::string>{"Content-Type", "Content-Transfer-Encoding"}),
               "text part fields " + joined(partNames(first)));
    FUZZ_CHECK(partNames(second) ==
                   (std::vector<std::string>{"Content-Type", "Content-Transfer-Encoding",
                                             "Content-Disposition"}),
               "attachment fields " + joined(partNames(second)));
    checkTextPart(first, fields.body, message);
    checkAttachment(second, *fields.attachment, message);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_mime_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> parts = fumikura::fuzz::fields(input, '\x1F', 7);

    MessageFields fields;
    fields.subject = std::string(parts[0]);
    fields.body = parts.size() > 1 ? std::string(parts[1]) : std::string();
    const std::string_view recipients = parts.size() > 2 ? parts[2] : std::string_view();
    if (const Outcome<RecipientList> list = parseRecipients(recipients)) {
        fields.to = list->addresses;
        fields.toNames = list->displayNames;
    } else
        fields.to = {"hanako@example.jp"};
    const std::string_view sender = parts.size() > 3 ? parts[3] : std::string_view();
    if (const Outcome<Mailbox> mailbox = parseSender(sender))
        fields.from = mailbox.value();
    else
        fields.from = {std::string(sender), "taro@example.jp"};
    if (parts.size() > 4) {
        Attachment attachment;
        // A file's name as loadAttachment() takes it from a path: never a NUL or a "/".
        for (const char c : parts[4])
            if (c != '\0' && c != '/')
                attachment.fileName += c;
        attachment.contentType = parts.size() > 5 ? std::string(parts[5]) : std::string();
        attachment.data = parts.size() > 6 ? std::string(parts[6]) : std::string();
        attachment.charset = toldCharset(attachment.data);
        fields.attachment = std::move(attachment);
    }
    fields.date = {1735689600, 540};
    fields.messageId = "0123456789abcdef0123456789abcdef@example.jp";
    check(fields);
    return 0;
}
