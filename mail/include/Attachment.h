#pragma once

#include "Outcome.h"
#include "TextCharset.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The file to attach: opening it, naming its content type, and reading it while the message goes.
// The message builder (MimeBuilder.h) takes the Attachment as it is.
namespace fumikura::smtp {

// An attachment's file, opened for the send: read piece by piece while the message goes (never
// whole), and checked at every piece to be still the file the user picked. The file stays open
// for the whole send, so that a file moved or deleted meanwhile still goes whole and as it was;
// one changed in place is caught. Reading is safe from several threads at once.
class AttachmentFile {
public:
    // Takes over the open file `fd` at `path` (UTF-8, for the texts) with the size and the
    // modification time it had when it was opened.
    AttachmentFile(int fd, std::string path, std::uint64_t size, std::timespec modified);
    ~AttachmentFile();
    AttachmentFile(const AttachmentFile&) = delete;
    AttachmentFile& operator=(const AttachmentFile&) = delete;

    const std::string& path() const { return path_; }
    // The file's size when it was opened: the number of bytes that go.
    std::uint64_t size() const { return size_; }

    // Reads exactly `count` bytes from `offset` into `buffer` (offset + count at most size()),
    // then checks that the file is still the one opened: its size and its modification time as
    // they were. Nothing when all is well; otherwise a Japanese text that names the file and says
    // that nothing was sent: the file changed (another size or time, or it ended early), or it can
    // no longer be read (a removed medium, a network folder gone). With `count` 0, only checks.
    std::optional<std::string> read(std::uint64_t offset, char* buffer, std::size_t count) const;

private:
    int fd_;
    std::string path_;
    std::uint64_t size_;
    std::timespec modified_;
};

// A file to attach.
struct Attachment {
    std::string fileName;    // the name the recipient sees (UTF-8), without folders
    std::string contentType; // "type/subtype"; anything else is sent as application/octet-stream
    // The file's bytes, for an attachment made from bytes in memory; empty when `file` is set.
    std::string data;
    // For a "text/…" type, the charset its bytes are in: the part's charset parameter. A text type
    // with Unknown is sent as application/octet-stream, so that no reader decodes it wrongly.
    TextCharset charset = TextCharset::Unknown;
    // The opened file the bytes are read from as the message goes (loadAttachment()); nullptr
    // when `data` holds them.
    std::shared_ptr<const AttachmentFile> file = nullptr;
};

// The number of bytes `attachment` sends: its file's size, or its data's.
std::uint64_t attachmentSize(const Attachment& attachment);

// Opens the file at `path` (UTF-8) for attaching, keeping its size and modification time (see
// AttachmentFile), and reads of it only what the headers need: its name without folders, and its
// content type guessed by GIO from the name and the first bytes (shared-mime-info's database),
// e.g. "image/jpeg"; "application/octet-stream" when nothing fits. For a "text/…" type the whole
// file is read through once, in pieces that are not kept, to tell its charset (TextCharset.h); a
// text file in none of its charsets becomes "application/octet-stream". The bytes are never
// changed. Fails with a Japanese text that names the file when it does not exist, is a folder or
// not a regular file (a named pipe would block), or cannot be read; with cancelledText() when
// `cancel` (may be nullptr) is set while the text file is read through.
Outcome<Attachment> loadAttachment(const std::string& path,
                                   const std::atomic<bool>* cancel = nullptr);

// True for a content type "type/subtype" whose two halves are RFC 2045 tokens.
bool isContentType(std::string_view type);

// True for a content type of the top-level type "text", in any letter case.
bool isTextType(std::string_view type);

// The content type GIO guesses for a file of this name that starts with `data`;
// "application/octet-stream" when it cannot tell.
std::string guessContentType(std::string_view fileName, std::string_view data);

} // namespace fumikura::smtp
