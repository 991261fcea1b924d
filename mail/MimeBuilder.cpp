#include "MimeBuilder.h"

#include "Base64.h"
#include "HeaderEncoding.h"
#include "MailSyntax.h"
#include "Utf8.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <gmime/gmime.h>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <sys/random.h>

namespace fumikura::smtp {

namespace {

constexpr std::string_view crlf = "\r\n";

struct ObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using Ref = std::unique_ptr<T, ObjectDeleter>;

struct FormatOptionsDeleter {
    void operator()(GMimeFormatOptions* options) const { g_mime_format_options_free(options); }
};

void initGMime() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// RFC 5322 dot-atom-text: atext runs separated by single dots.
bool isDotAtom(std::string_view text) {
    if (text.empty() || text.front() == '.' || text.back() == '.' ||
        text.find("..") != std::string_view::npos)
        return false;
    for (const char c : text) {
        if (!isAtext(c) && c != '.')
            return false;
    }
    return true;
}

// The address as a header shows it: a local part that is not a dot-atom (as in the older
// Japanese mobile addresses "taro..yamada.@docomo.ne.jp") goes into quotes, so that readers parse
// the field; the envelope keeps the address as the user typed it.
std::string headerAddress(std::string_view address) {
    const std::size_t at = address.rfind('@');
    const std::string_view local = address.substr(0, at);
    if (isDotAtom(local))
        return std::string(address);
    return "\"" + std::string(local) + "\"" + std::string(address.substr(at));
}

bool isMessageId(std::string_view id) {
    const std::size_t at = id.find('@');
    return at != std::string_view::npos && id.size() <= 250 && isDotAtom(id.substr(0, at)) &&
           isDotAtom(id.substr(at + 1));
}

// The body in the form its encoding expects: well-formed UTF-8 with LF line breaks (the
// quoted-printable encoder writes each LF as a hard line break, CR LF on the wire), or with CR LF
// line breaks inside base64.
std::string bodyLines(std::string_view body, std::string_view lineBreak) {
    const std::string clean = utf8::sanitized(body);
    std::string result;
    result.reserve(clean.size() + clean.size() / 32);
    for (std::size_t i = 0; i < clean.size(); ++i) {
        if (clean[i] == '\r') {
            if (i + 1 < clean.size() && clean[i + 1] == '\n')
                ++i;
            result += lineBreak;
        } else if (clean[i] == '\n') {
            result += lineBreak;
        } else {
            result += clean[i];
        }
    }
    return result;
}

// Quoted-printable `content` as it goes on the wire: no line over 76 characters, and none that
// starts with "From ". GMime's encoder writes 77 where a full line ends in white space, which it
// encodes and follows with a line break or with a soft line break of its own; such a line is cut
// with soft line breaks, never inside an "=XX". A line starting with "From " would be taken for
// the start of the next message in an mbox file, and delivery would write it as ">From "; its
// "F" goes as "=46", also where the rest of a cut line starts with "From ".
std::string wireLines(std::string_view content) {
    constexpr std::size_t maxLine = 76;
    constexpr std::string_view mboxSeparator = "From ";
    constexpr std::string_view armouredF = "=46";
    std::string out;
    out.reserve(content.size() + content.size() / 64);
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t end = std::min(content.find('\n', start), content.size());
        std::string_view line = content.substr(start, end - start);
        while (true) {
            std::size_t used = 0;
            if (line.starts_with(mboxSeparator)) {
                out += armouredF;
                line.remove_prefix(1);
                used = armouredF.size();
            }
            if (used + line.size() <= maxLine)
                break;
            std::size_t cut = maxLine - used - 1; // room for the "=" of the soft line break
            if (line[cut - 1] == '=')
                cut -= 1;
            else if (line[cut - 2] == '=')
                cut -= 2;
            out += line.substr(0, cut);
            out += "=\n";
            line.remove_prefix(cut);
        }
        out += line;
        if (end < content.size())
            out += '\n';
        start = end + 1;
    }
    return out;
}

std::string encoded(std::string_view data, GMimeContentEncoding encoding) {
    GMimeEncoding state;
    g_mime_encoding_init_encode(&state, encoding);
    std::string out(g_mime_encoding_outlen(&state, data.size()), '\0');
    out.resize(g_mime_encoding_flush(&state, data.data(), data.size(), out.data()));
    return out;
}

Ref<GMimeStream> memoryStream(std::string_view bytes) {
    return Ref<GMimeStream>(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
}

Ref<GMimeObject> textPart(std::string_view body) {
    Ref<GMimePart> part(g_mime_part_new_with_type("text", "plain"));
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(part.get()), "charset", "UTF-8");

    // The content is handed over already encoded, so that GMime writes it as it is: its own
    // quoted-printable encoder cannot end on a soft line break, and a body without a final line
    // break would gain one.
    GMimeContentEncoding encoding;
    std::string content;
    if (utf8::isAscii(body)) {
        encoding = GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
        const std::string lines = bodyLines(body, "\n");
        content = encoded(lines, encoding);
        if (!lines.empty() && lines.back() != '\n') {
            // The last line has no line break of its own: it ends in a soft line break, which
            // GMime writes itself only after white space.
            if (!content.ends_with("=\n"))
                content += "=\n";
        }
        content = wireLines(content);
    } else {
        encoding = GMIME_CONTENT_ENCODING_BASE64;
        content = encoded(bodyLines(body, crlf), encoding);
    }
    const Ref<GMimeStream> stream = memoryStream(content);
    const Ref<GMimeDataWrapper> wrapper(
        g_mime_data_wrapper_new_with_stream(stream.get(), encoding));
    g_mime_part_set_content(part.get(), wrapper.get());
    g_mime_part_set_content_encoding(part.get(), encoding);
    return Ref<GMimeObject>(GMIME_OBJECT(part.release()));
}

bool isPlainFileName(std::string_view name, std::size_t room) {
    if (name.empty() || name.size() + 2 > room || name.find("=?") != std::string_view::npos)
        return false;
    for (const char c : name) {
        if (c < ' ' || c > '~' || c == '"' || c == '\\')
            return false;
    }
    return true;
}

// Sets a header of `object` to exactly `rawValue` (its continuation lines joined by LF and a
// space; GMime turns LF into CR LF on writing). The header must exist already.
void setRawHeader(GMimeObject* object, const char* name, const std::string& rawValue) {
    GMimeHeaderList* headers = g_mime_object_get_header_list(object);
    GMimeHeader* header = g_mime_header_list_get_header(headers, name);
    if (header == nullptr)
        throw std::logic_error("missing MIME header");
    g_mime_header_set_raw_value(header, rawValue.c_str());
}

// The attachment's part. Its content is `placeholder`, marked as base64 already, so that GMime
// writes it as it is; buildMessage() puts the file's base64 in its place (see there).
Ref<GMimeObject> attachmentPart(const Attachment& attachment, const std::string& placeholder) {
    // The type goes into the header as it is, so it has to be a plain "type/subtype" that fits on
    // a line of its own (with a space before it and ";" after it).
    // A text type goes only with the charset its bytes are in: readers decode text without one as
    // ASCII (mutt shows "????", others U+FFFD).
    const bool usable = isContentType(attachment.contentType) &&
                        attachment.contentType.size() + 2 <= maxHeaderLineLength;
    const bool text = usable && isTextType(attachment.contentType);
    const std::string_view charset = text ? charsetLabel(attachment.charset) : std::string_view();
    const std::string type =
        usable && (!text || !charset.empty()) ? attachment.contentType : "application/octet-stream";
    const std::size_t slash = type.find('/');
    Ref<GMimePart> part(
        g_mime_part_new_with_type(type.substr(0, slash).c_str(), type.substr(slash + 1).c_str()));
    GMimeObject* object = GMIME_OBJECT(part.get());
    const Ref<GMimeStream> stream = memoryStream(placeholder);
    const Ref<GMimeDataWrapper> wrapper(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_BASE64));
    g_mime_part_set_content(part.get(), wrapper.get());
    g_mime_part_set_content_encoding(part.get(), GMIME_CONTENT_ENCODING_BASE64);
    g_mime_object_set_disposition(object, "attachment");

    // GMime would encode these parameters itself, but it picks the charset from the text (and so
    // from the locale's idea of it) and splits RFC 2231 continuations inside UTF-8 sequences; so
    // both fields are written here, with the encoders of HeaderEncoding.h.
    const std::string& name = attachment.fileName;
    // A long type such as Word's "application/vnd.openxmlformats-officedocument.wordprocessingml.
    // document" does not fit behind "Content-Type:" and starts the next line.
    constexpr std::string_view contentTypeName = "Content-Type:";
    const bool typeFits = contentTypeName.size() + 1 + type.size() + 1 <= maxHeaderLineLength;
    std::string contentType = (typeFits ? " " : "\n ") + type + ";";
    if (!charset.empty()) {
        const std::string parameter = " charset=" + std::string(charset) + ";";
        const std::size_t used = (typeFits ? contentTypeName.size() : 0) + 1 + type.size() + 1;
        contentType += (used + parameter.size() <= maxHeaderLineLength ? "" : "\n") + parameter;
    }
    contentType += "\n";
    constexpr std::string_view nameStart = " name=\"";
    if (isPlainFileName(name, maxHeaderLineLength - nameStart.size())) {
        contentType += std::string(nameStart) + name + "\"\n";
    } else {
        // Each word sits on a line of its own after the opening quote or a space, with room for
        // the closing quote.
        const std::vector<std::string> words =
            encodeWords(name, maxHeaderLineLength - nameStart.size() - 1, maxHeaderLineLength - 2);
        contentType += nameStart;
        for (std::size_t i = 0; i < words.size(); ++i)
            contentType += (i == 0 ? "" : "\n ") + words[i];
        contentType += "\"\n";
    }
    setRawHeader(object, "Content-Type", contentType);

    std::string disposition = " attachment;\n";
    constexpr std::string_view fileNameStart = " filename=\"";
    if (isPlainFileName(name, maxHeaderLineLength - fileNameStart.size())) {
        disposition += std::string(fileNameStart) + name + "\"\n";
    } else {
        const std::vector<std::string> pieces = extendedParameter("filename", name);
        for (std::size_t i = 0; i < pieces.size(); ++i)
            disposition += " " + pieces[i] + (i + 1 < pieces.size() ? ";\n" : "\n");
    }
    setRawHeader(object, "Content-Disposition", disposition);
    return Ref<GMimeObject>(GMIME_OBJECT(part.release()));
}

std::string boundaryFor(std::string_view messageId) {
    // "=_" cannot occur in base64 or quoted-printable text, and no header line we write starts
    // with "--", so the boundary never appears inside a part. Taken from the Message-ID, it is
    // unique per message and the same for the same fields.
    std::string boundary = "=_";
    for (const char c : messageId) {
        if (isAsciiAlnum(c) && boundary.size() < 34)
            boundary += c;
    }
    return boundary;
}

// `entity` as GMime writes it, with CR LF line ends.
std::string serialized(GMimeObject* entity) {
    const std::unique_ptr<GMimeFormatOptions, FormatOptionsDeleter> options(
        g_mime_format_options_new());
    g_mime_format_options_set_newline_format(options.get(), GMIME_NEWLINE_FORMAT_DOS);
    const Ref<GMimeStream> stream(g_mime_stream_mem_new());
    if (g_mime_object_write_to_stream(entity, options.get(), stream.get()) < 0)
        throw std::runtime_error("GMime could not write the message");
    const GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

} // namespace

MailDate MailDate::now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return MailDate{static_cast<std::int64_t>(now), static_cast<int>(local.tm_gmtoff / 60)};
}

std::string formatDate(const MailDate& date) {
    static constexpr std::array<const char*, 7> days = {"Sun", "Mon", "Tue", "Wed",
                                                        "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> months = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t shifted =
        static_cast<std::time_t>(date.unixTime + std::int64_t{date.utcOffsetMinutes} * 60);
    std::tm fields{};
    gmtime_r(&shifted, &fields);
    const int offset = date.utcOffsetMinutes < 0 ? -date.utcOffsetMinutes : date.utcOffsetMinutes;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d %c%02d%02d",
                  days[static_cast<std::size_t>(fields.tm_wday)], fields.tm_mday,
                  months[static_cast<std::size_t>(fields.tm_mon)], fields.tm_year + 1900,
                  fields.tm_hour, fields.tm_min, fields.tm_sec,
                  date.utcOffsetMinutes < 0 ? '-' : '+', offset / 60 % 100, offset % 60);
    return text;
}

std::string newMessageId(std::string_view domain) {
    std::array<unsigned char, 16> random{};
    std::size_t filled = 0;
    while (filled < random.size()) {
        const ssize_t count = getrandom(random.data() + filled, random.size() - filled, 0);
        if (count > 0) {
            filled += static_cast<std::size_t>(count);
        } else if (count < 0 && errno != EINTR) {
            throw std::runtime_error("no random numbers from the kernel");
        }
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string id;
    for (const unsigned char byte : random) {
        id += hex[byte >> 4];
        id += hex[byte & 0x0F];
    }
    id += '@';
    id += asciiLowered(domain);
    return id;
}

Outcome<BuiltMessage> buildMessage(const MessageFields& fields) {
    if (const auto problem = addressProblem(fields.from.address)) {
        return Outcome<BuiltMessage>::failure("差出人のメールアドレス" +
                                              utf8::quoted(fields.from.address) + "は" + *problem);
    }
    if (fields.to.empty())
        return Outcome<BuiltMessage>::failure("宛先のメールアドレスが入力されていません。");
    for (const std::string& address : fields.to) {
        if (const auto problem = addressProblem(address))
            return Outcome<BuiltMessage>::failure("宛先" + utf8::quoted(address) + "は" + *problem);
    }
    if (!isMessageId(fields.messageId)) {
        return Outcome<BuiltMessage>::failure("メッセージ ID" + utf8::quoted(fields.messageId) +
                                              "の形が正しくありません。");
    }

    std::string head;
    head += "Date: " + formatDate(fields.date);
    head += crlf;

    std::vector<std::string> from = phraseTokens(fields.from.displayName, std::size("From: ") - 1);
    const std::string fromAddress = headerAddress(fields.from.address);
    from.push_back(from.empty() ? fromAddress : "<" + fromAddress + ">");
    head += foldField("From", from);
    head += crlf;

    std::vector<std::string> to;
    for (std::size_t i = 0; i < fields.to.size(); ++i) {
        const std::string address = headerAddress(fields.to[i]);
        const std::string comma = i + 1 < fields.to.size() ? "," : "";
        // A name's first word starts the field or, after a fold, a line of its own.
        std::vector<std::string> name;
        if (i < fields.toNames.size())
            name = phraseTokens(fields.toNames[i], to.empty() ? std::size("To: ") - 1 : 1);
        if (name.empty()) {
            to.push_back(address + comma);
        } else {
            to.insert(to.end(), name.begin(), name.end());
            to.push_back("<" + address + ">" + comma);
        }
    }
    head += foldField("To", to);
    head += crlf;

    head += unstructuredField("Subject", fields.subject);
    head += crlf;
    head += "Message-ID: <" + fields.messageId + ">";
    head += crlf;
    head += "MIME-Version: 1.0";
    head += crlf;

    initGMime();
    Ref<GMimeObject> entity = textPart(fields.body);
    std::string boundary;
    std::string placeholder;
    if (fields.attachment) {
        boundary = boundaryFor(fields.messageId);
        placeholder = boundary + "_attachment";
        Ref<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_set_boundary(mixed.get(), boundary.c_str());
        g_mime_multipart_add(mixed.get(), entity.get());
        g_mime_multipart_add(mixed.get(), attachmentPart(*fields.attachment, placeholder).get());
        entity.reset(GMIME_OBJECT(mixed.release()));
    }
    const std::string body = serialized(entity.get());

    BuiltMessage message;
    if (placeholder.empty()) {
        message.head_ = head + body;
        if (message.head_.size() < 2 ||
            message.head_.compare(message.head_.size() - 2, 2, crlf) != 0)
            message.head_ += crlf;
    } else {
        // GMime has written the structure with the placeholder as the attachment's content; the
        // file's base64 goes in its place as the message is read (BuiltMessage::read()). Through
        // GMime's stream filters a large file would be copied several times over, and held whole.
        std::string closing = "\r\n--" + boundary + "--\r\n";
        const std::size_t at = body.rfind(placeholder);
        if (at == std::string::npos ||
            body.compare(at + placeholder.size(), std::string::npos, closing) != 0)
            throw std::logic_error("GMime did not write the attachment's content last");
        message.head_ = head;
        message.head_.append(body, 0, at);
        message.attachment_ = *fields.attachment;
        message.encodedSize_ = base64LinesLength(attachmentSize(*fields.attachment));
        message.tail_ = std::move(closing);
    }
    return message;
}

std::uint64_t BuiltMessage::size() const {
    return head_.size() + encodedSize_ + tail_.size();
}

Outcome<std::size_t> BuiltMessage::read(char* buffer, std::size_t max) {
    const std::uint64_t encodedEnd = head_.size() + encodedSize_;
    std::size_t filled = 0;
    while (filled < max && position_ < size()) {
        std::string_view from;
        const bool inEncoded = position_ >= head_.size() && position_ < encodedEnd;
        if (position_ < head_.size()) {
            from = std::string_view(head_).substr(position_);
        } else if (inEncoded) {
            if (encodedRead_ == encoded_.size()) {
                if (auto problem = encodeNextPiece())
                    return Outcome<std::size_t>::failure(std::move(*problem));
            }
            from = std::string_view(encoded_).substr(encodedRead_);
        } else {
            if (position_ == encodedEnd && attachment_ && attachment_->file) {
                // The file is looked at once more before the last bytes go, so that even an empty
                // one is checked.
                if (auto problem = attachment_->file->read(0, nullptr, 0))
                    return Outcome<std::size_t>::failure(std::move(*problem));
            }
            from = std::string_view(tail_).substr(position_ - encodedEnd);
        }
        const std::size_t count = std::min(from.size(), max - filled);
        std::copy_n(from.data(), count, buffer + filled);
        filled += count;
        position_ += count;
        if (inEncoded)
            encodedRead_ += count;
    }
    return filled;
}

void BuiltMessage::rewind() {
    position_ = 0;
    consumed_ = 0;
    encoded_.clear();
    encodedRead_ = 0;
}

std::optional<std::string> BuiltMessage::encodeNextPiece() {
    const Attachment& attachment = *attachment_;
    const auto count = static_cast<std::size_t>(
        std::min<std::uint64_t>(attachmentSize(attachment) - consumed_, attachmentPiece));
    std::string_view piece;
    if (attachment.file) {
        raw_.resize(count);
        if (auto problem = attachment.file->read(consumed_, raw_.data(), count))
            return problem;
        piece = raw_;
    } else {
        piece = std::string_view(attachment.data).substr(consumed_, count);
    }
    // Every piece but the last is whole lines, so the pieces' lines joined by CR LF are the lines
    // of the whole attachment.
    encoded_.clear();
    encodedRead_ = 0;
    if (consumed_ > 0)
        encoded_ += crlf;
    appendBase64Lines(encoded_, piece);
    consumed_ += count;
    return std::nullopt;
}

} // namespace fumikura::smtp
