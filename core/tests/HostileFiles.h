#pragma once

// What the tests of the readers share to put hostile things where the program's files belong, on
// the real file system: a named pipe, a socket, a folder whose permissions refuse even root, and a
// guard that turns a read that would block for ever into a failure.

#include <csignal>
#include <cstdlib>
#include <functional>
#include <linux/capability.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace fumikura::testing {

// Ends the test program with a failure when the guarded code has not returned within `seconds`:
// a reader that blocks on a named pipe would otherwise hang the test for good.
class HangGuard {
public:
    explicit HangGuard(unsigned seconds = 10) {
        std::signal(SIGALRM, [](int) {
            static const char text[] = "\nFAILED: still blocked after the hang guard's time\n";
            [[maybe_unused]] const ssize_t written = ::write(2, text, sizeof text - 1);
            std::_Exit(3);
        });
        ::alarm(seconds);
    }
    ~HangGuard() { ::alarm(0); }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;
};

// Runs `work` on a thread of its own that has none of the capabilities that let root past file
// permissions (capabilities belong to a thread on Linux), so that a file or folder with mode 0
// refuses it as it refuses any user. For an ordinary user it only runs `work` on another thread.
inline void withoutRootPowers(const std::function<void()>& work) {
    std::thread thread([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &header, data) == 0) {
            for (__user_cap_data_struct& set : data)
                set.effective = 0;
            ::syscall(SYS_capset, &header, data);
        }
        work();
    });
    thread.join();
}

// A device for a test that writes where a device may stand: a node of /dev/zero's kind made at
// `path` (root may make one), or else /dev/zero itself, which an ordinary user cannot replace.
// Code that wrongly writes beside a link's target then writes into the test's own folder, never
// into /dev. Returns the device's path.
inline std::string privateZeroDevice(const std::string& path) {
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0)
        return path;
    return ::geteuid() == 0 ? std::string() : std::string("/dev/zero");
}

// A socket bound at `path` (kept while the object lives), as a program of the session might leave.
class BoundSocket {
public:
    explicit BoundSocket(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        bound_ = fd_ >= 0 &&
                 ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~BoundSocket() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;
    bool bound() const { return bound_; }

private:
    int fd_;
    bool bound_ = false;
};

} // namespace fumikura::testing
