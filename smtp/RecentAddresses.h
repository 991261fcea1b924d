#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The recipients the user has sent to, most recent first, kept in a small file of their own so
// that the recipient box can offer them. No Qt, no libcurl: the windows read the file, the mail
// module writes it after each accepted send.
namespace fumikura::smtp {

// One recipient as the recipient box takes it back: the address alone, or the display name and
// the address in angle brackets ("山田花子 <hanako@example.jp>"). A name that the recipient text
// would take apart (commas, semicolons, quotes, angle brackets, "@", backslashes, full-width
// separators, runs of spaces) is put in double quotes with \" and \\ inside, so that
// parseRecipients() gives the same name and address back. Control characters in the name become
// spaces; spaces at its ends go.
std::string recipientEntry(std::string_view displayName, std::string_view address);

// The most entries the file keeps; older ones fall off the end.
inline constexpr std::size_t maxRecentAddresses = 500;

// The entries of the file at `path`: UTF-8, one entry a line (LF, or CR LF), most recent first.
// At most maxRecentAddresses entries and the first 256 KiB are read; empty lines, lines that are
// not well-formed UTF-8 or hold control characters, and lines over 1000 bytes are skipped. A
// missing or unreadable file gives no entries.
std::vector<std::string> readRecentAddresses(const std::string& path);

// Puts `entries` (recipientEntry()'s, the first the most recent) at the top of the file at `path`,
// each address once (an older entry for the same address, in any letter case, goes), keeping at
// most maxRecentAddresses. The file is replaced as a whole: written to a temporary file in the
// same folder (made where missing, mode 0700), flushed to the disk, renamed over the old one, and
// the folder flushed, so that a failure leaves the old file as it was. Returns the empty text, or
// a Japanese text that says what failed, where and why.
std::string rememberRecentAddresses(const std::string& path,
                                    const std::vector<std::string>& entries);

// The address of an entry: what is between the last "<" and ">" of it, or the whole entry.
std::string_view entryAddress(std::string_view entry);

} // namespace fumikura::smtp
