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

// The largest file read: the most that maxRecentAddresses entries of at most 1000 bytes take, with
// their line ends, and a little more. A larger file is not one the program wrote.
inline constexpr std::size_t maxRecentAddressBytes = 512 * 1024;

// The entries of the file at `path`, or why there are none.
struct RecentAddressList {
    std::vector<std::string> entries;
    // Empty when the file was read, or is missing. Otherwise a Japanese text that names the file,
    // says why it was not read (it is not a regular file, it is larger than
    // maxRecentAddressBytes, the system refused) and what to do about it.
    std::string problem;
};

// The entries of the file at `path`: UTF-8, one entry a line (LF, or CR LF), most recent first.
// Only a regular file is read (a symbolic link is followed and what it points to judged), and
// only when it holds at most maxRecentAddressBytes: a named pipe, a device, a folder or a larger
// file gives no entries and a problem, at once, without blocking. At most maxRecentAddresses
// entries are taken; empty lines, lines that are not well-formed UTF-8 or hold control characters,
// and lines over 1000 bytes are skipped.
RecentAddressList loadRecentAddresses(const std::string& path);

// loadRecentAddresses()'s entries alone: a missing or unreadable file gives none.
std::vector<std::string> readRecentAddresses(const std::string& path);

// Puts `entries` (recipientEntry()'s, the first the most recent) at the top of the file at `path`,
// each address once (an older entry for the same address, in any letter case, goes), keeping at
// most maxRecentAddresses. The file is replaced as a whole: written to a temporary file in the
// same folder (made where missing, mode 0700), flushed to the disk, renamed over the old one, and
// the folder flushed, so that a failure leaves the old file as it was. Returns the empty text, or
// a Japanese text that says what failed, where and why.
//
// The old entries are read as loadRecentAddresses() reads them, so a named pipe in the file's
// place never blocks the send's end. What holds no entries (a named pipe, a device, a socket, or a
// symbolic link to one) is replaced by the new file: the rename replaces the pipe or the link
// itself, never what a link points to. A symbolic link to a regular file stays, and the file it
// points to is replaced. A file that may hold entries but could not be read (too large, or
// refused by the system) is left as it is, and the text says why.
std::string rememberRecentAddresses(const std::string& path,
                                    const std::vector<std::string>& entries);

// The address of an entry: what is between the last "<" and ">" of it, or the whole entry.
std::string_view entryAddress(std::string_view entry);

} // namespace fumikura::smtp
