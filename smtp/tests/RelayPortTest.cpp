// Port 25 towards other networks, which most providers in Japan block (OP25B): what the user is
// told when a connection to it is refused or never answered, or the server there refuses to relay.
// Everything runs on 127.0.0.1; Transport::isLocalAddress makes it count as a remote host, and
// Transport::relayPort makes the test's port count as port 25.

#include "NetworkAddress.h"
#include "SendMail.h"
#include "TestSupport.h"

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace fumikura::smtp {
namespace {

using namespace std::chrono_literals;
using test::MailServer;
using test::ServerOptions;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A TCP socket on 127.0.0.1 with a free port, closed with the object.
class Socket {
public:
    Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no socket on 127.0.0.1");
        port_ = ntohs(address.sin_port);
    }
    ~Socket() { ::close(fd_); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int fd() const { return fd_; }
    int port() const { return port_; }

    static sockaddr_in loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

private:
    int fd_;
    int port_ = 0;
};

// A port that is bound but does not listen: a connection to it is refused (RST).
class RefusingPort {
public:
    int port() const { return socket_.port(); }

private:
    Socket socket_;
};

// A port that listens but never accepts. With `backlog` 0 its queue is full after one connection,
// which this object makes itself: Linux then drops every further SYN without an answer, as a
// provider's block of port 25 does, and the client sees nothing until its own wait runs out. With
// a larger backlog the kernel completes the connection, and the server simply never greets.
class SilentPort {
public:
    explicit SilentPort(int backlog) {
        if (::listen(listener_.fd(), backlog) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        if (backlog == 0) {
            const sockaddr_in address = Socket::loopback(listener_.port());
            if (::connect(filler_.fd(), reinterpret_cast<const sockaddr*>(&address),
                          sizeof address) != 0)
                throw std::runtime_error("cannot fill the listening queue");
        }
    }
    int port() const { return listener_.port(); }

private:
    Socket listener_;
    Socket filler_; // the connection that fills the queue
};

const std::string kBlocked = "プロバイダーの多くは 25 番ポートでの送信をふさいでいます。設定の送信"
                             "サーバーを「127.0.0.1:587」にしてください。";

Message messageTo(int port) {
    Message message;
    message.server = "127.0.0.1:" + std::to_string(port);
    message.recipient = "hanako@example.com";
    message.sender = "taro@example.jp";
    message.subject = "テスト";
    message.body = "こんにちは。\n";
    return message;
}

TEST(RelayPort, aBlockedLookingPort25OfARemoteHostPointsToPort587) {
    // Each case makes its own server and says what the text must name besides the advice.
    const struct {
        const char* name;
        std::function<int(std::shared_ptr<void>&)> start; // keeps the server, returns its port
        const char* says;
    } cases[] = {
        {"refused",
         [](std::shared_ptr<void>& kept) {
             auto port = std::make_shared<RefusingPort>();
             kept = port;
             return port->port();
         },
         "に接続できませんでした（接続を拒否されました）"},
        // The SYN is dropped: only the wait for the TCP connection ends it, well before the
        // connect wait.
        {"SYN never answered",
         [](std::shared_ptr<void>& kept) {
             auto port = std::make_shared<SilentPort>(0);
             kept = port;
             return port->port();
         },
         "に接続できませんでした（1 秒待っても応答がありませんでした）"},
        // Connected, but no greeting: the connect wait ends it.
        {"never greets",
         [](std::shared_ptr<void>& kept) {
             auto port = std::make_shared<SilentPort>(5);
             kept = port;
             return port->port();
         },
         "に 3 秒以内に接続できませんでした（接続直後のあいさつで止まりました）"},
        {"relay refused",
         [](std::shared_ptr<void>& kept) {
             ServerOptions options;
             options.faults = {"--fault", "rcpt=554 5.7.1 <hanako@example.com>: Relay access "
                                          "denied"};
             auto server = std::make_shared<MailServer>(options);
             kept = server;
             return server->port();
         },
         "このサーバーはログインしないと外部に送れません。"},
    };
    const struct {
        const char* name;
        bool remote;
        bool relayPort; // the server's port counts as port 25
        bool advised;
    } where[] = {
        {"remote, port 25", true, true, true},
        {"local network, port 25", false, true, false},
        {"remote, another port", true, false, false},
    };
    for (const auto& c : cases) {
        for (const auto& w : where) {
            SCOPED_TRACE(std::string(c.name) + ", " + w.name);
            std::shared_ptr<void> server;
            const int port = c.start(server);
            Transport transport;
            transport.connectTimeout = 3s;
            transport.tcpConnectTimeout = 1s;
            if (w.relayPort)
                transport.relayPort = port;
            if (w.remote)
                transport.isLocalAddress = [](std::string_view) { return false; };
            const std::string error = sendMail(messageTo(port), transport);
            EXPECT_TRUE(contains(error, c.says)) << error;
            EXPECT_EQ(contains(error, kBlocked), w.advised) << error;
            EXPECT_FALSE(!w.advised && contains(error, "25 番ポート")) << error;
        }
    }
}

TEST(RelayPort, theAddressLibcurlConnectsToIsWhatCountsAsLocal) {
    // The component asks about the address it connects to, numeric, whatever the server text.
    RefusingPort port;
    std::vector<std::string> asked;
    Transport transport;
    transport.relayPort = port.port();
    transport.isLocalAddress = [&](std::string_view address) {
        asked.emplace_back(address);
        return false;
    };
    Message message = messageTo(port.port());
    message.server = "localhost:" + std::to_string(port.port());
    const std::string error = sendMail(message, transport);
    ASSERT_FALSE(asked.empty()) << error;
    for (const std::string& address : asked)
        EXPECT_TRUE(address == "127.0.0.1" || address == "::1") << address;
    EXPECT_TRUE(contains(error, "設定の送信サーバーを「localhost:587」にしてください")) << error;
}

TEST(NetworkAddress, tellsLocalNetworkAddressesFromRemoteOnes) {
    const struct {
        const char* address;
        bool local;
    } cases[] = {
        {"127.0.0.1", true},
        {"127.255.0.9", true},
        {"0.0.0.0", true},
        {"10.1.2.3", true},
        {"172.16.0.1", true},
        {"172.31.255.254", true},
        {"172.15.255.255", false},
        {"172.32.0.1", false},
        {"192.168.1.10", true},
        {"192.169.1.10", false},
        {"169.254.10.20", true},
        // Carrier-grade NAT: the provider's network, not the customer's.
        {"100.64.0.1", false},
        {"203.0.113.25", false},
        {"8.8.8.8", false},
        {"::1", true},
        {"::", true},
        {"fc00::1", true},
        {"fd12:3456::25", true},
        {"fe80::1", true},
        {"febf::1", true},
        {"fec0::1", false},
        {"2001:db8::25", false},
        {"::2", false},
        {"::ffff:192.168.1.10", true},
        {"::ffff:203.0.113.25", false},
        {"", false},
        {"mail.example.jp", false},
        {"192.168.1.10 ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(isLocalNetworkAddress(c.address), c.local);
    }
}

} // namespace
} // namespace fumikura::smtp
