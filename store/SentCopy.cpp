#include "SentCopy.h"

#include "DurableFiles.h"
#include "Utf8.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fumikura::smtp {

namespace {

// The host part of a Maildir name: "/" and ":" may not appear in it (":" starts a file's flags).
std::string hostPart() {
    std::array<char, 256> host{};
    if (::gethostname(host.data(), host.size() - 1) != 0 || host[0] == '\0')
        return "localhost";
    std::string part;
    for (const char c : std::string_view(host.data())) {
        if (c == '/')
            part += "\\057";
        else if (c == ':')
            part += "\\072";
        else
            part += c;
    }
    return part;
}

// "seconds.MmicrosecondsPpidRrandom.host": the time, the process and 64 random bits make the
// name unique among deliveries on this host, and the host among hosts sharing the folder.
std::string uniqueName() {
    using namespace std::chrono;
    const auto now = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    std::uint64_t random = 0;
    for (std::size_t got = 0; got < sizeof random;) {
        const ssize_t count =
            ::getrandom(reinterpret_cast<char*>(&random) + got, sizeof random - got, 0);
        if (count > 0)
            got += static_cast<std::size_t>(count);
        else if (errno != EINTR)
            break; // the time and the process still tell deliveries apart
    }
    std::array<char, 17> hex{};
    std::snprintf(hex.data(), hex.size(), "%016llx", static_cast<unsigned long long>(random));
    return std::to_string(now / 1000000) + ".M" + std::to_string(now % 1000000) + "P" +
           std::to_string(::getpid()) + "R" + hex.data() + "." + hostPart();
}

// The process that wrote the file of the Maildir name `name` when it is a delivery of this host
// ("seconds.MmicrosecondsPpidRrandom.host"); 0 for any other name.
pid_t writerOf(std::string_view name, std::string_view host) {
    const auto digits = [&](std::size_t& at) {
        const std::size_t start = at;
        while (at < name.size() && name[at] >= '0' && name[at] <= '9')
            ++at;
        return name.substr(start, at - start);
    };
    std::size_t at = 0;
    if (digits(at).empty() || name.substr(at, 2) != ".M")
        return 0;
    at += 2;
    if (digits(at).empty() || name.substr(at, 1) != "P")
        return 0;
    ++at;
    const std::string_view pid = digits(at);
    if (pid.empty() || pid.size() > 9 || name.substr(at, 1) != "R")
        return 0;
    const std::size_t dot = name.find('.', at);
    if (dot == std::string_view::npos || name.substr(dot + 1) != host)
        return 0;
    return static_cast<pid_t>(std::stol(std::string(pid)));
}

} // namespace

std::size_t removeSentLeftovers(const std::string& folder) {
    std::string tmp = folder;
    while (tmp.size() > 1 && tmp.back() == '/')
        tmp.pop_back();
    tmp += "/tmp";
    DIR* dir = ::opendir(tmp.c_str());
    if (dir == nullptr)
        return 0;
    const std::string host = hostPart();
    const std::time_t now = std::time(nullptr);
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        struct stat status {};
        if (::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode))
            continue;
        // A writer that is gone (its process no longer runs, as after a kill or a power cut), or
        // a file older than the 36 hours the Maildir convention gives a delivery.
        const pid_t writer = writerOf(name, host);
        const bool orphaned = writer > 0 && ::kill(writer, 0) != 0 && errno == ESRCH;
        const bool stale = now - status.st_mtime > kSentLeftoverSeconds;
        if ((orphaned || stale) && ::unlinkat(::dirfd(dir), entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    if (removed > 0)
        syncFolder(tmp);
    return removed;
}

SentCopy::SentCopy(MessageSource& message, std::string folder)
    : message_(message), folder_(std::move(folder)) {
    while (folder_.size() > 1 && folder_.back() == '/')
        folder_.pop_back();
    for (const char* sub : {"/tmp", "/new", "/cur"}) {
        std::string failed;
        if (const int error = makeFolders(folder_ + sub, failed)) {
            fail("フォルダー" + utf8::quoted(failed) + "を作れませんでした", error);
            return;
        }
    }
    name_ = uniqueName();
    tmpPath_ = folder_ + "/tmp/" + name_;
    fd_ = ::open(tmpPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0)
        fail("フォルダー" + utf8::quoted(folder_) + "に控えのファイルを作れませんでした", errno);
}

SentCopy::~SentCopy() {
    discard();
}

std::uint64_t SentCopy::size() const {
    return message_.size();
}

Outcome<std::size_t> SentCopy::read(char* buffer, std::size_t max) {
    Outcome<std::size_t> got = message_.read(buffer, max);
    if (!got || fd_ < 0)
        return got;
    if (const int error = writeAll(fd_, buffer, got.value()); error != 0)
        fail("フォルダー" + utf8::quoted(folder_) + "に控えを書き込めませんでした", error);
    else
        written_ += got.value();
    return got;
}

void SentCopy::rewind() {
    message_.rewind();
    if (fd_ < 0)
        return;
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0)
        fail("フォルダー" + utf8::quoted(folder_) + "の控えを書き直せませんでした", errno);
    else
        written_ = 0;
}

std::string SentCopy::keep() {
    if (fd_ >= 0 && written_ != message_.size())
        fail("フォルダー" + utf8::quoted(folder_) + "の控えにメールの一部しか書けませんでした",
             EIO);
    if (fd_ >= 0 && ::fsync(fd_) != 0)
        fail("フォルダー" + utf8::quoted(folder_) + "の控えをディスクに書き出せませんでした",
             errno);
    if (fd_ >= 0) {
        // close() reports what a file system that writes late (NFS) could not write.
        const int closed = ::close(std::exchange(fd_, -1));
        if (closed != 0)
            fail("フォルダー" + utf8::quoted(folder_) + "の控えを書き終えられませんでした", errno);
    }
    if (!problem_.empty()) {
        discard();
        return problem_;
    }
    const std::string newPath = folder_ + "/new/" + name_;
    if (::rename(tmpPath_.c_str(), newPath.c_str()) != 0) {
        fail("控えをフォルダー" + utf8::quoted(folder_ + "/new") + "に移せませんでした", errno);
        discard();
        return problem_;
    }
    tmpPath_.clear();
    if (const int error = syncFolder(folder_ + "/new")) {
        fail("フォルダー" + utf8::quoted(folder_ + "/new") + "をディスクに書き出せませんでした",
             error);
        return problem_;
    }
    return {};
}

void SentCopy::fail(const std::string& what, int error) {
    if (!problem_.empty())
        return;
    problem_ = "メールは送信しましたが、その控えを保存できませんでした。" + what +
               reasonText(error) + "。";
    // Nothing more is written: a full disk gets back the space the copy took.
    discard();
}

void SentCopy::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tmpPath_.empty()) {
        ::unlink(tmpPath_.c_str());
        tmpPath_.clear();
    }
}

} // namespace fumikura::smtp
