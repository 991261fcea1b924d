// Reading the user's files without trusting what stands at their paths: named pipes, devices,
// folders and sockets refused without blocking, oversized and growing files refused without being
// read whole, links followed to what they point at, and every refusal told with the path.

#include "RegularFiles.h"

#include "HostileFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fumikura {
namespace {

using testing::BoundSocket;
using testing::HangGuard;
using testing::withoutRootPowers;

// Gives each test a fresh folder of its own under the system's temporary folder, removed with
// everything in it afterwards, so the pipes, sockets and links one test makes never meet another.
class RegularFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in the buffer itself, so name then holds the folder actually
        // made.
        std::string name = (std::filesystem::temp_directory_path() / "regular-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        folder_ = name;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string at(const std::string& name) const { return folder_ + "/" + name; }
    // Writes the bytes in binary mode, replacing any earlier content of that name; the stream
    // closes at the end of the statement, before the path is returned.
    std::string put(const std::string& name, const std::string& bytes) const {
        std::ofstream(at(name), std::ios::binary) << bytes;
        return at(name);
    }

    std::string folder_;
};

TEST_F(RegularFilesTest, aRegularFileIsReadWholeUpToItsCapAndALinkToOneIsFollowed) {
    const std::string path = put("file", "0123456789");
    EXPECT_EQ(readRegularFile(path, 10).bytes, "0123456789");
    EXPECT_TRUE(readRegularFile(path, 10).ok());
    EXPECT_EQ(readRegularFile(put("empty", ""), 10).bytes, "");
    EXPECT_TRUE(readRegularFile(at("empty"), 10).ok());

    // A cap one byte below the size is refused by size alone: size 10, limit 9, no bytes, and a
    // reason giving both figures through sizeText, in bytes as both are below 1 KB.
    const FileRead over = readRegularFile(path, 9);
    EXPECT_EQ(over.refusal.problem, ReadProblem::tooLarge);
    EXPECT_EQ(over.refusal.size, 10u);
    EXPECT_EQ(over.refusal.limit, 9u);
    EXPECT_EQ(over.bytes, "");
    EXPECT_EQ(over.refusal.reason, "「" + path +
                                       "」は大きすぎるため読み込みません（10 バイトあります。読み込"
                                       "むのは9 バイトまでです）。");

    // The user may keep the file elsewhere and link it in.
    ASSERT_EQ(::symlink(path.c_str(), at("link").c_str()), 0);
    EXPECT_EQ(readRegularFile(at("link"), 100).bytes, "0123456789");
    // With '5' as the line end, the first line is the five bytes before it, read through the link.
    EXPECT_EQ(readFirstLine(at("link"), 100, '5').bytes, "01234");
}

TEST_F(RegularFilesTest, whatIsNotARegularFileIsRefusedAtOnceAndNamed) {
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(at("fifo-alone").c_str(), 0600), 0); // opening it would wait for a writer
    // The link leads to /dev/zero, and it is the target that is judged, so this case counts as a
    // device.
    ASSERT_EQ(::symlink("/dev/zero", at("zero").c_str()), 0);
    ASSERT_EQ(::symlink(at("fifo").c_str(), at("link-to-fifo").c_str()), 0);
    ASSERT_EQ(::mkdir(at("folder").c_str(), 0700), 0);
    const BoundSocket socket(at("socket"));
    ASSERT_TRUE(socket.bound());
    // A named pipe with a writer that never writes: a read would wait for it for ever.
    const int writer = ::open(at("fifo").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);

    const struct {
        const char* name;
        FileKind kind;
        const char* called;
    } cases[] = {
        {"fifo", FileKind::namedPipe, "名前付きパイプ（FIFO）"},
        {"fifo-alone", FileKind::namedPipe, "名前付きパイプ（FIFO）"},
        {"zero", FileKind::device, "デバイス"},
        {"link-to-fifo", FileKind::namedPipe, "名前付きパイプ（FIFO）"},
        {"folder", FileKind::folder, "フォルダー"},
        {"socket", FileKind::socket, "ソケット"},
    };
    // Armed only around the reads: if any reader blocks on a pipe, the program ends after 10
    // seconds instead of hanging.
    const HangGuard guard;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both readers must refuse each kind in the same way, without giving a byte.
        for (const FileRead& read :
             {readRegularFile(at(c.name), 1 << 20), readFirstLine(at(c.name), 4096, '\n')}) {
            EXPECT_EQ(read.refusal.problem, ReadProblem::notRegular);
            EXPECT_EQ(read.refusal.kind, c.kind);
            EXPECT_EQ(read.bytes, "");
            EXPECT_EQ(read.refusal.reason, "「" + at(c.name) + "」は" + c.called +
                                               "で、通常のファイルではないため読み込みません。");
        }
    }
    ::close(writer);
}

TEST_F(RegularFilesTest, aHugeFileIsRefusedByItsSizeAndOneThatGrowsIsNeverReadWhole) {
    // 200 MB that take no disk space: refused from its size alone, at once.
    const std::string huge = at("huge");
    // ftruncate extends the empty file to 200 MB of holes, so it takes no disk space while stat
    // reports the full size.
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 200LL << 20), 0);
    ::close(fd);
    // A cap of 8 MB: 209715200 bytes is 200 MB, shown whole since it is 100 or more, and the cap
    // reads 8.0 MB with one decimal.
    const FileRead read = readRegularFile(huge, 8 << 20);
    EXPECT_EQ(read.refusal.problem, ReadProblem::tooLarge);
    EXPECT_EQ(read.refusal.size, 200u << 20);
    EXPECT_NE(read.refusal.reason.find("200 MB"), std::string::npos) << read.refusal.reason;
    EXPECT_NE(read.refusal.reason.find("8.0 MB"), std::string::npos) << read.refusal.reason;

    // A file whose size says less than it gives (the kernel's files say 0, as one that grows
    // after stat() would): the read stops one byte past the cap.
    const std::string status = "/proc/self/status";
    // Its stat size is 0, so the size check passes; the read then stops at cap + 1 = 17 bytes, and
    // size reports those 17 bytes seen.
    const FileRead small = readRegularFile(status, 16);
    EXPECT_EQ(small.refusal.problem, ReadProblem::tooLarge);
    EXPECT_EQ(small.refusal.size, 17u);
    const FileRead whole = readRegularFile(status, 1 << 20);
    ASSERT_TRUE(whole.ok()) << whole.refusal.reason;
    // rfind from position 0 can match only at the start, so this checks that the bytes begin with
    // the file's first field.
    EXPECT_EQ(whole.bytes.rfind("Name:", 0), 0u);
    EXPECT_GT(whole.bytes.size(), 200u);
}

TEST_F(RegularFilesTest, missingAndUnreadableFilesTellWhy) {
    const FileRead missing = readRegularFile(at("none"), 10);
    EXPECT_EQ(missing.refusal.problem, ReadProblem::missing);
    EXPECT_EQ(missing.refusal.error, ENOENT);
    // A link to nothing is followed like any other and reports missing.
    ASSERT_EQ(::symlink(at("none").c_str(), at("dangling").c_str()), 0);
    EXPECT_EQ(readFirstLine(at("dangling"), 10, '\n').refusal.problem, ReadProblem::missing);

    const std::string locked = put("locked", "secret");
    // Mode 0 refuses only a reader without root's capabilities, so the read runs on a thread that
    // has dropped them; the reason uses the reading wording for EACCES.
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    withoutRootPowers([&] {
        const FileRead read = readRegularFile(locked, 100);
        EXPECT_EQ(read.refusal.problem, ReadProblem::failed);
        EXPECT_EQ(read.refusal.error, EACCES);
        EXPECT_EQ(read.refusal.reason,
                  "「" + locked + "」を読み込めませんでした（読み込む権限がありません）。");
    });
}

// Limit 16 and '\r' as the end throughout: a line of exactly 16 bytes passes with or without its
// end, 17 bytes with no end are refused, and a short line before 3 MB of other bytes is read
// without the rest.
TEST_F(RegularFilesTest, theFirstLineIsReadUpToItsLimitWhateverTheFileSize) {
    const struct {
        const char* name;
        std::string bytes;
        ReadProblem problem;
        std::string line;
    } cases[] = {
        {"a line and more", "smtp.example.jp\r\nrest", ReadProblem::none, "smtp.example.jp"},
        {"no end", "smtp.example.jp", ReadProblem::none, "smtp.example.jp"},
        {"empty", "", ReadProblem::none, ""},
        {"the longest line", std::string(16, 'a') + "\r", ReadProblem::none, std::string(16, 'a')},
        {"the longest without an end", std::string(16, 'a'), ReadProblem::none,
         std::string(16, 'a')},
        {"a byte too long", std::string(17, 'a'), ReadProblem::lineTooLong, ""},
        {"a line followed by megabytes", "host\r" + std::string(3 << 20, 'x'), ReadProblem::none,
         "host"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, which the ofstream truncates first.
        const std::string path = put("line", c.bytes);
        const FileRead read = readFirstLine(path, 16, '\r');
        EXPECT_EQ(read.refusal.problem, c.problem);
        EXPECT_EQ(read.bytes, c.line);
        if (c.problem == ReadProblem::lineTooLong) {
            EXPECT_EQ(read.refusal.reason,
                      "「" + path + "」は壊れています（1行目が16バイトを超えています）。");
        }
    }
}

// Worked: 3584 / 1024 = 3.5 KB; 102399 bytes is 99.999 KB, which rounds to 100 and is then shown
// whole; 1048575 bytes is 1023.999 KB, which rounds to 1024 KB and so reads 1.0 MB; the largest
// 64-bit size is 2^64 / 2^40 = 16777216 TB, TB being the last unit.
TEST(SizeText, countsAsFileManagersDoWithOneDecimalBelowAHundred) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 バイト"},
        {1023, "1023 バイト"},
        {1024, "1.0 KB"},
        {3584, "3.5 KB"},
        {102399, "100 KB"},
        {256 * 1024, "256 KB"},
        {358400, "350 KB"},
        {1048575, "1.0 MB"},
        {1258291, "1.2 MB"},
        {1536 * 1024, "1.5 MB"},
        {3565158, "3.4 MB"},
        {8 << 20, "8.0 MB"},
        {157286400, "150 MB"},
        {2147483648, "2.0 GB"},
        {5ULL << 30, "5.0 GB"},
        {5000ULL << 40, "5000 TB"},
        {~std::uint64_t{0}, "16777216 TB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(sizeText(bytes), text) << bytes;
}

TEST(SizeText, roundsALimitDownAndWhatExceedsItUp) {
    // One byte over 10 MB must not read as 10.0 MB beside a limit of 10.0 MB.
    const std::uint64_t limit = 10 << 20;
    EXPECT_EQ(sizeText(limit, SizeRounding::down), "10.0 MB");
    EXPECT_EQ(sizeText(limit + 1, SizeRounding::up), "10.1 MB");
    EXPECT_EQ(sizeText(limit + 1), "10.0 MB");
    EXPECT_EQ(sizeText(limit - 1, SizeRounding::down), "9.9 MB");
    EXPECT_EQ(sizeText((128 << 20) + 1, SizeRounding::up), "129 MB");
    EXPECT_EQ(sizeText(1023 * 1024 + 1, SizeRounding::up), "1.0 MB");
}

} // namespace
} // namespace fumikura
