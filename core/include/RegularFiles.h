#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>

// Reading the files the program keeps in the user's folders (the draft, the recipients sent to,
// the settings, the dictionary choice) without trusting what stands at their paths: only a regular
// file is read, and never more than a cap fit for its kind. Whatever else is there (a named pipe
// would block the read until someone writes to it, a device such as /dev/zero never ends, a folder
// or a socket has no bytes to give) and a file larger than the cap are refused without reading,
// with a Japanese reason that names the path. A symbolic link is followed: the user may keep a
// file elsewhere and link it in, and it is the target that is judged. POSIX; no Qt.
namespace fumikura {

// What a path leads to, once symbolic links are followed.
enum class FileKind { regular, folder, namedPipe, device, socket, other };

// The kind of a file with the mode `mode` (stat's st_mode).
FileKind fileKind(mode_t mode);

// How a kind of file is called in a Japanese sentence: "フォルダー", "名前付きパイプ（FIFO）", …
std::string kindText(FileKind kind);

// How a size that falls between two figures is shown: to the nearer, or up for a size that must
// not look smaller than it is (a message over a server's limit), or down for the limit itself.
enum class SizeRounding { nearest, up, down };

// A size as the program shows every size, in units of 1024 as file managers count them: bytes
// below 1 KB ("512 バイト"), then KB, MB, GB or TB with one decimal below 100 ("3.5 KB", "1.0 MB")
// and whole from 100 on ("350 KB", "200 MB"); a figure rounded to 1024 of a unit is 1.0 of the
// next.
std::string sizeText(std::uint64_t bytes, SizeRounding rounding = SizeRounding::nearest);

// Why a file was not read.
enum class ReadProblem {
    none,
    missing,     // nothing at the path (ENOENT)
    notRegular,  // a folder, a named pipe, a device, a socket: see ReadRefusal::kind
    tooLarge,    // more bytes than the cap: see ReadRefusal::size and ReadRefusal::limit
    lineTooLong, // readFirstLine(): no line end within the limit, and more bytes after it
    failed,      // the system refused (no permission, an I/O error, …): see ReadRefusal::error
};

struct ReadRefusal {
    ReadProblem problem = ReadProblem::none;
    FileKind kind = FileKind::regular; // notRegular: what is at the path instead
    std::uint64_t size = 0;  // tooLarge: the file's size, or for one that grew while it was read,
                             // the bytes seen (more than `limit`)
    std::uint64_t limit = 0; // tooLarge, lineTooLong: the cap
    int error = 0;           // failed: the errno value; missing: ENOENT
    // For the user, in Japanese, naming the path, as a sentence ending in "。":
    // "「/…/draft.json」は名前付きパイプ（FIFO）で、通常のファイルではないため読み込みません。"
    // Empty for ReadProblem::none.
    std::string reason;
};

struct FileRead {
    std::string bytes; // what was read; empty when refused
    ReadRefusal refusal;
    bool ok() const { return refusal.problem == ReadProblem::none; }
};

// Opens the regular file at `path` for reading: looked at with stat() first, so that a device is
// never opened at all (opening one can have effects of its own); then opened with O_RDONLY |
// O_NONBLOCK | O_CLOEXEC | O_NOCTTY (a named pipe put there meanwhile opens at once instead of
// waiting for a writer, and never becomes the controlling terminal) and judged again by fstat()
// on the open descriptor, which is what counts. Returns the descriptor, with `status` its fstat(),
// or -1 with `refusal` telling why (missing, notRegular or failed). The caller closes it.
int openRegularFile(const std::string& path, struct stat& status, ReadRefusal& refusal);

// The whole of the regular file at `path` when it holds at most `cap` bytes. A larger file is
// refused by its size without reading; one that grows while it is read is read no further than
// cap + 1 bytes and refused then. Reads are repeated through interruptions (EINTR).
FileRead readRegularFile(const std::string& path, std::uint64_t cap);

// The first line of the regular file at `path`: its bytes up to, not including, the first `end`
// byte, or all of its bytes when it ends within `limit` bytes without one. At most `limit` + 1
// bytes are read, whatever the file's size: a line that runs past `limit` bytes is refused
// (lineTooLong). An empty file gives an empty line.
FileRead readFirstLine(const std::string& path, std::size_t limit, char end);

} // namespace fumikura
