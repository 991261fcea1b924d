// Reading the file to attach, and guessing its content type with GIO.

#include "Attachment.h"

#include "MailSyntax.h"
#include "Memory.h"
#include "Utf8.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <gio/gio.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace fumikura::smtp {

namespace {

constexpr std::string_view fallbackType = "application/octet-stream";
// How much of the file GIO looks at; its magic rules look at the start of a file only.
constexpr std::size_t sniffLength = 4096;

struct GFreeDeleter {
    void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFreeDeleter>;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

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
        why = "を読み込めませんでした（エラー番号 " + std::to_string(error) + "）。";
        break;
    }
    return name + why + "メールは送信していません。";
}

} // namespace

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

Outcome<Attachment> loadAttachment(const std::string& path) {
    // O_NONBLOCK so that opening a named pipe does not wait for a writer; it is refused below.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0)
        return Outcome<Attachment>::failure(failureText(path, errno));
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return Outcome<Attachment>::failure(failureText(path, errno));
    if (S_ISDIR(status.st_mode))
        return Outcome<Attachment>::failure(failureText(path, EISDIR));
    if (!S_ISREG(status.st_mode)) {
        return Outcome<Attachment>::failure("添付ファイル" + utf8::quoted(path) +
                                            "は通常のファイルではないため添付できません。メール"
                                            "は送信していません。");
    }

    Attachment attachment;
    reserveLarge(attachment.data, static_cast<std::size_t>(status.st_size));
    // The charset is told piece by piece as the file is read, so that a large text file is not
    // gone through a second time (and a picture is given up on at its first bytes).
    TextCharsetDetector charset;
    char chunk[1 << 16];
    while (true) {
        const ssize_t count = ::read(file.get(), chunk, sizeof chunk);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return Outcome<Attachment>::failure(failureText(path, errno));
        }
        if (count == 0)
            break;
        attachment.data.append(chunk, static_cast<std::size_t>(count));
        if (!charset.ruledOut())
            charset.feed(std::string_view(chunk, static_cast<std::size_t>(count)));
    }

    const std::size_t slash = path.rfind('/');
    attachment.fileName =
        utf8::sanitized(slash == std::string::npos ? path : path.substr(slash + 1));
    attachment.contentType = guessContentType(attachment.fileName, attachment.data);
    if (isTextType(attachment.contentType)) {
        attachment.charset = charset.charset();
        if (attachment.charset == TextCharset::Unknown)
            attachment.contentType = std::string(fallbackType);
    }
    return attachment;
}

} // namespace fumikura::smtp
