// Reading the file to attach, and guessing its content type with GIO.

#include "Attachment.h"

#include "DurableFiles.h"
#include "MailSyntax.h"
#include "MessageSource.h"
#include "RegularFiles.h"
#include "Utf8.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <gio/gio.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fumikura::smtp {

namespace {

constexpr std::string_view fallbackType = "application/octet-stream";
// How much of the file GIO looks at; its magic rules look at the start of a file only.
constexpr std::size_t sniffLength = 4096;
// The pieces in which a text file is read through for its charset.
constexpr std::size_t charsetPiece = std::size_t{1} << 16;

struct GFreeDeleter {
    void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFreeDeleter>;

std::string mimeTypeGuess(const std::string& fileName, std::string_view data) {
    gboolean uncertain = FALSE;
    const GText contentType(
        g_content_type_guess(fileName.empty() ? nullptr : fileName.c_str(),
                             data.empty() ? nullptr : reinterpret_cast<const guchar*>(data.data()),
                             std::min(data.size(), sniffLength), &uncertain));
    if (!contentType)
        return {};
    const GText mimeType(g_content_type_get_mime_type(contentType.get()));
    return mimeType ? std::string(mimeType.get()) : std::string();
}

std::string failureText(const std::string& path, int error) {
    const std::string name = "添付ファイル" + utf8::quoted(path);
    std::string why;
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        why = "が見つかりません。ファイルが移動・削除されていないか確かめてください。";
        break;
    case EACCES:
    case EPERM:
        why = "を読み込む権限がありません。";
        break;
    case EISDIR:
        why = "はフォルダーです。添付できるのはファイルだけです。";
        break;
    case ENAMETOOLONG:
        why = "は名前が長すぎるため開けません。";
        break;
    default:
        why = "を読み込めませんでした" + reasonText(error, FileAccess::read) + "。";
        break;
    }
    return name + why + "メールは送信していません。";
}

std::string changedText(const std::string& path) {
    return "添付ファイル" + utf8::quoted(path) +
           "が、送信を始めた後に変更されました。変更の途中のファイルを送らないよう、送信を中止し"
           "ました。メールは送信していません。ファイルを保存し終えてから、もう一度送信してくださ"
           "い。";
}

bool sameTime(const std::timespec& a, const std::timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Closes a descriptor that no AttachmentFile has taken over yet.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

} // namespace

AttachmentFile::AttachmentFile(int fd, std::string path, std::uint64_t size, std::timespec modified)
    : fd_(fd), path_(std::move(path)), size_(size), modified_(modified) {}

AttachmentFile::~AttachmentFile() {
    ::close(fd_);
}

std::optional<std::string> AttachmentFile::read(std::uint64_t offset, char* buffer,
                                                std::size_t count) const {
    // pread(), so that the file has no position of its own: a message read again from its start
    // for a second connection, or two messages with the same file, each keep their own.
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got =
            ::pread(fd_, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return failureText(path_, errno);
        }
        if (got == 0)
            return changedText(path_); // shorter than it was
        done += static_cast<std::size_t>(got);
    }
    // Looked at after the bytes were read, so that a change made while they were read counts.
    struct stat status {};
    if (::fstat(fd_, &status) != 0)
        return failureText(path_, errno);
    if (static_cast<std::uint64_t>(status.st_size) != size_ || !sameTime(status.st_mtim, modified_))
        return changedText(path_);
    return std::nullopt;
}

std::uint64_t attachmentSize(const Attachment& attachment) {
    return attachment.file ? attachment.file->size() : attachment.data.size();
}

bool isContentType(std::string_view type) {
    // RFC 2045 token characters: what a type or subtype may hold.
    const auto isToken = [](std::string_view text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
            return c > ' ' && c < 0x7F &&
                   std::string_view("()<>@,;:\\\"/[]?=").find(c) == std::string_view::npos;
        });
    };
    const std::size_t slash = type.find('/');
    return slash != std::string_view::npos && isToken(type.substr(0, slash)) &&
           isToken(type.substr(slash + 1));
}

bool isTextType(std::string_view type) {
    constexpr std::string_view text = "text/";
    return type.size() > text.size() && asciiLowered(type.substr(0, text.size())) == text;
}

std::string guessContentType(std::string_view fileName, std::string_view data) {
    const std::string name(fileName);
    std::string type = mimeTypeGuess(name, data);
    // GIO calls every empty file "application/x-zerosize", which says nothing useful to the
    // recipient's program; the name alone says more.
    if (type == "application/x-zerosize" || type.empty())
        type = mimeTypeGuess(name, {});
    if (!isContentType(type) || type == "application/x-zerosize")
        return std::string(fallbackType);
    return type;
}

Outcome<Attachment> loadAttachment(const std::string& path, const std::atomic<bool>* cancel) {
    // Only a regular file: a named pipe would block the send, a device never end. The helper
    // opens nothing else at all, and judges the open file itself (see RegularFiles.h).
    struct stat status {};
    ReadRefusal refusal;
    Descriptor fd{openRegularFile(path, status, refusal)};
    switch (refusal.problem) {
    case ReadProblem::none:
        break;
    case ReadProblem::notRegular:
        if (refusal.kind == FileKind::folder)
            return Outcome<Attachment>::failure(failureText(path, EISDIR));
        return Outcome<Attachment>::failure("添付ファイル" + utf8::quoted(path) + "は" +
                                            kindText(refusal.kind) +
                                            "で、通常のファイルではないため添付できません。メール"
                                            "は送信していません。");
    default:
        return Outcome<Attachment>::failure(failureText(path, refusal.error));
    }
    const auto file = std::make_shared<const AttachmentFile>(
        fd.release(), path, static_cast<std::uint64_t>(status.st_size), status.st_mtim);

    Attachment attachment;
    const std::size_t slash = path.rfind('/');
    attachment.fileName =
        utf8::sanitized(slash == std::string::npos ? path : path.substr(slash + 1));
    std::string start(static_cast<std::size_t>(std::min<std::uint64_t>(file->size(), sniffLength)),
                      '\0');
    if (const auto problem = file->read(0, start.data(), start.size()))
        return Outcome<Attachment>::failure(*problem);
    attachment.contentType = guessContentType(attachment.fileName, start);

    if (isTextType(attachment.contentType)) {
        // The charset parameter goes in the part's header, before the first byte of the file: the
        // whole file is read through once before the message goes, piece by piece, and given up
        // on as soon as no charset can fit (at a picture's first bytes, say).
        TextCharsetDetector charset;
        std::vector<char> piece(charsetPiece);
        for (std::uint64_t offset = 0; offset < file->size() && !charset.ruledOut();) {
            if (cancel != nullptr && cancel->load())
                return Outcome<Attachment>::failure(cancelledText());
            const auto count = static_cast<std::size_t>(
                std::min<std::uint64_t>(file->size() - offset, piece.size()));
            if (const auto problem = file->read(offset, piece.data(), count))
                return Outcome<Attachment>::failure(*problem);
            charset.feed(std::string_view(piece.data(), count));
            offset += count;
        }
        attachment.charset = charset.charset();
        if (attachment.charset == TextCharset::Unknown)
            attachment.contentType = std::string(fallbackType);
    }
    attachment.file = file;
    return attachment;
}

} // namespace fumikura::smtp
