/*
 * Reads whole regular files, or just their first line, into memory within limits, and turns each
 * refusal into a ReadRefusal with a Japanese reason. openRegularFile checks the name with stat,
 * opens it, then checks the open descriptor again with fstat. readRegularFile and readFirstLine
 * both start there and hold the descriptor in a Descriptor, so each of their returns closes it.
 * failedWith, notRegular and tooLarge build the refusals, using kindText for the kind of file and
 * sizeText for sizes, which divided rounds up, down or to the nearest.
 */
#include "RegularFiles.h"

#include "DurableFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace fumikura {
namespace {

std::string named(const std::string& path) {
    return "「" + path + "」";
}

// Only ENOENT gets its own problem, missing, and a sentence without a reason; any other errno is a
// general failure worded for reading.
ReadRefusal failedWith(const std::string& path, int error) {
    ReadRefusal refusal;
    refusal.error = error;
    if (error == ENOENT) {
        refusal.problem = ReadProblem::missing;
        refusal.reason = named(path) + "がありません。";
    } else {
        refusal.problem = ReadProblem::failed;
        refusal.reason =
            named(path) + "を読み込めませんでした" + reasonText(error, FileAccess::read) + "。";
    }
    return refusal;
}

ReadRefusal notRegular(const std::string& path, mode_t mode) {
    ReadRefusal refusal;
    refusal.problem = ReadProblem::notRegular;
    refusal.kind = fileKind(mode);
    refusal.reason = named(path) + "は" + kindText(refusal.kind) +
                     "で、通常のファイルではないため読み込みません。";
    return refusal;
}

// The size is rounded up and the cap down, so the shown size stays above the shown cap: 1 048 577
// bytes against a 1 048 576-byte cap read "1.1 MB" against "1.0 MB".
ReadRefusal tooLarge(const std::string& path, std::uint64_t size, std::uint64_t cap) {
    ReadRefusal refusal;
    refusal.problem = ReadProblem::tooLarge;
    refusal.size = size;
    refusal.limit = cap;
    refusal.reason = named(path) + "は大きすぎるため読み込みません（" +
                     sizeText(size, SizeRounding::up) + "あります。読み込むのは" +
                     sizeText(cap, SizeRounding::down) + "までです）。";
    return refusal;
}

// Reads into `buffer` from `have` on until the end of the file or until the buffer is full;
// returns 0 or the errno value of the read that failed.
int readInto(int fd, std::string& buffer, std::size_t& have) {
    // Stops only when the buffer is full, the file ends (read returns 0) or a read fails with an
    // error other than EINTR. `have` counts what arrived, including bytes read before a failure.
    while (have < buffer.size()) {
        const ssize_t count = ::read(fd, buffer.data() + have, buffer.size() - have);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return errno;
        if (count == 0)
            break;
        have += static_cast<std::size_t>(count);
    }
    return 0;
}

// Closes the descriptor on every return from the readers below; -1, for a file that failed to
// open, is left alone.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

// Character and block devices share one kind; any mode that none of the tests match becomes other.
FileKind fileKind(mode_t mode) {
    if (S_ISREG(mode))
        return FileKind::regular;
    if (S_ISDIR(mode))
        return FileKind::folder;
    if (S_ISFIFO(mode))
        return FileKind::namedPipe;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileKind::device;
    if (S_ISSOCK(mode))
        return FileKind::socket;
    return FileKind::other;
}

std::string kindText(FileKind kind) {
    switch (kind) {
    case FileKind::regular:
        return "通常のファイル";
    case FileKind::folder:
        return "フォルダー";
    case FileKind::namedPipe:
        return "名前付きパイプ（FIFO）";
    case FileKind::device:
        return "デバイス";
    case FileKind::socket:
        return "ソケット";
    case FileKind::other:
        break;
    }
    return "特殊なファイル";
}

namespace {

// `numerator` / `denominator` rounded as `rounding` says.
std::uint64_t divided(std::uint64_t numerator, std::uint64_t denominator, SizeRounding rounding) {
    // nearest rounds a half up: 5 / 2 gives 3, and 4 / 3 gives 1.
    const std::uint64_t whole = numerator / denominator;
    const std::uint64_t rest = numerator % denominator;
    switch (rounding) {
    case SizeRounding::up:
        return whole + (rest != 0 ? 1 : 0);
    case SizeRounding::down:
        return whole;
    case SizeRounding::nearest:
        break;
    }
    return whole + (rest >= denominator - rest ? 1 : 0);
}

} // namespace

// Below 1024 bytes the count is exact. Otherwise each unit is tried in turn: one decimal while the
// value stays under 100 of the unit, whole numbers up to 1023, else the next unit, and TB takes
// any size. 1536 bytes give "1.5 KB"; 1 047 552 bytes make 10230 tenths and so give "1023 KB"; 1
// 048 575 rounded up gives 1024 KB, which is too many, so the MB turn gives "1.0 MB".
std::string sizeText(std::uint64_t bytes, SizeRounding rounding) {
    if (bytes < 1024)
        return std::to_string(bytes) + " バイト";
    const char* const units[] = {"KB", "MB", "GB", "TB"};
    std::uint64_t scale = 1024;
    for (std::size_t unit = 0;; ++unit, scale *= 1024) {
        const bool last = unit + 1 == std::size(units);
        // Tenths of the unit, without overflow: the whole units and the tenths of the rest.
        const std::uint64_t whole = bytes / scale;
        // (bytes % scale) * 10 stays below 10 × 2^40, and whole * 10 stays below the 64-bit range,
        // even for the largest sizes.
        const std::uint64_t tenths = whole * 10 + divided((bytes % scale) * 10, scale, rounding);
        if (tenths < 1000)
            return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " +
                   units[unit];
        const std::uint64_t shown = divided(bytes, scale, rounding);
        if (shown < 1024 || last)
            return std::to_string(shown) + " " + units[unit];
    }
}

// Returns an open descriptor that the caller must close, or -1 with `refusal` filled; `status`
// ends up describing the open file. O_NONBLOCK keeps the open from waiting on a FIFO that took the
// name after stat, and O_NOCTTY keeps a terminal from becoming the controlling one.
int openRegularFile(const std::string& path, struct stat& status, ReadRefusal& refusal) {
    if (::stat(path.c_str(), &status) != 0) {
        refusal = failedWith(path, errno);
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        refusal = notRegular(path, status.st_mode);
        return -1;
    }
    int fd = -1;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        refusal = failedWith(path, errno);
        return -1;
    }
    // The open file is what counts: something else may have taken the name since stat().
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        // The refusal is built before close() so that errno is still fstat's. If fstat itself
        // failed, `status` still holds stat's regular mode, so the refusal names the error.
        refusal =
            S_ISREG(status.st_mode) ? failedWith(path, errno) : notRegular(path, status.st_mode);
        ::close(fd);
        return -1;
    }
    return fd;
}

FileRead readRegularFile(const std::string& path, std::uint64_t cap) {
    FileRead read;
    struct stat status {};
    const Descriptor file{openRegularFile(path, status, read.refusal)};
    if (file.fd < 0)
        return read;
    // A negative st_size counts as 0.
    const auto size = static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0));
    // A file already over the cap is refused before anything is read.
    if (size > cap) {
        read.refusal = tooLarge(path, size, cap);
        return read;
    }
    // Room for the size the file has now and one byte more, to see whether it has grown; a file
    // whose size says nothing (as in /proc) grows the buffer as it goes, up to cap + 1.
    std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
    std::size_t have = 0;
    for (;;) {
        if (const int error = readInto(file.fd, bytes, have)) {
            read.refusal = failedWith(path, error);
            return read;
        }
        // A buffer that was not filled means the file ended. A full one means more may follow,
        // even when stat said the file was exactly `size` bytes.
        if (have < bytes.size())
            break; // the end of the file
        // Reaching cap + 1 bytes proves the file is over the cap, and the size reported is the
        // larger of stat's and the amount read. For example, with cap 10 and st_size 0, the buffer
        // grows from 1 to 11 bytes, and 11 bytes read refuse the file as 11 bytes.
        if (have > cap) {
            read.refusal = tooLarge(path, std::max<std::uint64_t>(size, have), cap);
            return read;
        }
        // The buffer doubles, with 4096 as the least and cap + 1 as the most, so a later fill
        // either reaches the end of the file or trips the check above.
        bytes.resize(static_cast<std::size_t>(
            std::min<std::uint64_t>(std::max<std::uint64_t>(bytes.size() * 2, 4096), cap + 1)));
    }
    bytes.resize(have);
    read.bytes = std::move(bytes);
    return read;
}

// Makes a single fill of at most limit + 1 bytes and keeps what comes before the first `end`,
// without `end` itself. With limit 4 and '\n', "ab\ncdef" gives "ab", "abcd" gives "abcd" as a
// line that ends with the file, and "abcdef" is refused as lineTooLong.
FileRead readFirstLine(const std::string& path, std::size_t limit, char end) {
    FileRead read;
    struct stat status {};
    const Descriptor file{openRegularFile(path, status, read.refusal)};
    if (file.fd < 0)
        return read;
    // One byte past the limit tells a line that ends with the file from one that runs on.
    std::string bytes(limit + 1, '\0');
    std::size_t have = 0;
    if (const int error = readInto(file.fd, bytes, have)) {
        read.refusal = failedWith(path, error);
        return read;
    }
    bytes.resize(have);
    const std::size_t at = bytes.find(end);
    // A separator anywhere in the limit + 1 bytes wins, even as the last of them, so a line of
    // exactly `limit` bytes followed by its end is accepted: with limit 4, "abcd\n" gives "abcd".
    if (at == std::string::npos && have > limit) {
        read.refusal.problem = ReadProblem::lineTooLong;
        read.refusal.limit = limit;
        read.refusal.reason = named(path) + "は壊れています（1行目が" + std::to_string(limit) +
                              "バイトを超えています）。";
        return read;
    }
    if (at != std::string::npos)
        bytes.resize(at);
    read.bytes = std::move(bytes);
    return read;
}

} // namespace fumikura
