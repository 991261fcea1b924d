#pragma once

#include "Outcome.h"
#include "TextCharset.h"

#include <string>
#include <string_view>

// The file to attach: reading it and naming its content type. The message builder (MimeBuilder.h)
// takes the Attachment as it is.
namespace fumikura::smtp {

// A file to attach, already read. Owns its bytes.
struct Attachment {
    std::string fileName;    // the name the recipient sees (UTF-8), without folders
    std::string contentType; // "type/subtype"; anything else is sent as application/octet-stream
    std::string data;        // the file's bytes
    // For a "text/…" type, the charset its bytes are in: the part's charset parameter. A text type
    // with Unknown is sent as application/octet-stream, so that no reader decodes it wrongly.
    TextCharset charset = TextCharset::Unknown;
};

// Reads the file at `path` (UTF-8) for attaching: its bytes, its name without folders, and its
// content type guessed by GIO from the name and the first bytes (shared-mime-info's database),
// e.g. "image/jpeg"; "application/octet-stream" when nothing fits. For a "text/…" type the charset
// is told from all the bytes as they are read (TextCharset.h); a text file in none of its charsets
// becomes "application/octet-stream". The bytes are never changed. Fails with a Japanese text that
// names the file when it does not exist, is a folder or not a regular file (a named pipe would
// block), or cannot be read.
Outcome<Attachment> loadAttachment(const std::string& path);

// True for a content type "type/subtype" whose two halves are RFC 2045 tokens.
bool isContentType(std::string_view type);

// True for a content type of the top-level type "text", in any letter case.
bool isTextType(std::string_view type);

// The content type GIO guesses for a file of this name that starts with `data`;
// "application/octet-stream" when it cannot tell.
std::string guessContentType(std::string_view fileName, std::string_view data);

} // namespace fumikura::smtp
