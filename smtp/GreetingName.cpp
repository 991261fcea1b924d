/*
 * Chooses the name this host gives in EHLO and HELO, and turns it into the path of libcurl's SMTP
 * URL. greetingNameFor() tries this host's own name, the resolver's canonical form first and then
 * the name gethostname() gives, through isFullyQualifiedName(). Failing that, greetingName() gives
 * the address literal of the local address that a UDP socket is routed from towards the server.
 * awaitLookup() runs such a blocking look-up on a detached thread so that the caller can stop
 * waiting, and greetingUrlPath() encodes the chosen name.
 */
#include "GreetingName.h"

#include "MailSyntax.h"

#include <arpa/inet.h>
#include <cstring>
#include <future>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fumikura::smtp {

namespace {

// One DNS label: 1 to 63 ASCII letters, digits or hyphens, with no hyphen at either end. "mail"
// passes; "", "-mx" and "mx_1" do not.
bool isHostLabel(std::string_view label) {
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
        return false;
    for (const char c : label) {
        if (!isAsciiAlnum(c) && c != '-')
            return false;
    }
    return true;
}

// The canonical name of this host's name `hostName`, as its resolver gives it; empty when none.
std::string canonicalHostName(const char* hostName) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (::getaddrinfo(hostName, nullptr, &hints, &found) != 0 || found == nullptr)
        return {};
    // The text is copied before freeaddrinfo(), because ai_canonname lives in the list that call
    // frees. With AI_CANONNAME the name is set on the first result only.
    std::string canonical = found->ai_canonname != nullptr ? found->ai_canonname : "";
    ::freeaddrinfo(found);
    return canonical;
}

// The local address the kernel picks to reach `host` at `port`: connecting a UDP socket chooses
// the route and the source address without sending anything. The server's addresses are tried in
// the resolver's order, as libcurl tries them, until one has a route. False when none has.
bool localAddressTowards(const std::string& host, int port, sockaddr_storage& local) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    bool known = false;
    for (const addrinfo* address = found; address != nullptr && !known;
         address = address->ai_next) {
        const int fd = ::socket(address->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        // The length is reset for each address, because getsockname() overwrites it with the size
        // it wrote.
        socklen_t length = sizeof local;
        // A connect() that finds no route fails, so known stays false and the loop goes on to the
        // next address.
        known = ::connect(fd, address->ai_addr, address->ai_addrlen) == 0 &&
                ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0;
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return known;
}

} // namespace

bool isFullyQualifiedName(std::string_view name) {
    // A name with no dot is a single label and is refused here. Empty labels from "a..b" or a
    // trailing dot are refused by isHostLabel() in the loop below.
    if (name.size() > 253 || name.find('.') == std::string_view::npos)
        return false;
    std::string_view last;
    for (std::string_view rest = name;;) {
        const std::size_t dot = rest.find('.');
        last = rest.substr(0, dot);
        if (!isHostLabel(last))
            return false;
        if (dot == std::string_view::npos)
            break;
        rest.remove_prefix(dot + 1);
    }
    if (last.find_first_not_of("0123456789") == std::string_view::npos)
        return false;
    // The comparison uses the lowered name, so "vm.LOCALDOMAIN" is refused like "vm.localdomain".
    const std::string lower = asciiLowered(name);
    return lower != "localhost" && !lower.ends_with(".localhost") &&
           !lower.ends_with(".localdomain");
}

std::string addressLiteral(const sockaddr* address) {
    // INET6_ADDRSTRLEN fits the longest IPv6 text, and so any IPv4 text as well.
    char text[INET6_ADDRSTRLEN] = {};
    if (address == nullptr)
        return {};
    if (address->sa_family == AF_INET) {
        sockaddr_in v4{};
        // The bytes are copied into a typed struct instead of being read through a cast pointer.
        std::memcpy(&v4, address, sizeof v4);
        if (::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text) == nullptr)
            return {};
        return "[" + std::string(text) + "]";
    }
    if (address->sa_family == AF_INET6) {
        sockaddr_in6 v6{};
        std::memcpy(&v6, address, sizeof v6);
        if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) {
            if (::inet_ntop(AF_INET, &v6.sin6_addr.s6_addr[12], text, sizeof text) == nullptr)
                return {};
            return "[" + std::string(text) + "]";
        }
        if (::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text) == nullptr)
            return {};
        return "[IPv6:" + std::string(text) + "]";
    }
    return {};
}

std::string greetingName(std::string_view hostName, const sockaddr* localAddress) {
    if (isFullyQualifiedName(hostName))
        return std::string(hostName);
    return addressLiteral(localAddress);
}

std::string greetingNameFor(const std::string& host, int port) {
    std::string name;
    char own[256] = {};
    // One byte less than the buffer is passed, so the zeroed last byte still ends the string if a
    // long name is cut.
    if (::gethostname(own, sizeof own - 1) == 0) {
        name = canonicalHostName(own);
        if (!isFullyQualifiedName(name))
            name = own;
    }
    if (isFullyQualifiedName(name))
        return name;
    sockaddr_storage local{};
    const bool known = localAddressTowards(host, port, local);
    // Without a route the literal is empty, and so is the name, since it was not fully qualified.
    return greetingName(name, known ? reinterpret_cast<const sockaddr*>(&local) : nullptr);
}

std::optional<std::string> awaitLookup(std::function<std::string()> lookup,
                                       const std::function<bool()>& giveUp,
                                       std::chrono::milliseconds interval) {
    // Checked first, so that no thread is started for a send that is already given up.
    if (giveUp())
        return std::nullopt;
    // The task owns the lookup and the state the answer goes to, and the detached thread owns the
    // task: a thread left behind frees them itself when its look-up ends at last.
    std::packaged_task<std::string()> task(std::move(lookup));
    std::future<std::string> answer = task.get_future();
    std::thread(std::move(task)).detach();
    // Each wait lasts at most one interval: with 100 ms, giveUp() is asked about ten times a
    // second.
    while (answer.wait_for(interval) != std::future_status::ready) {
        if (giveUp())
            return std::nullopt;
    }
    // get() rethrows whatever `lookup` threw, because packaged_task stored it in the shared state.
    return answer.get();
}

std::string greetingUrlPath(std::string_view name) {
    if (name.empty())
        return {};
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string path = "/";
    for (const char c : name) {
        if (isAsciiAlnum(c) || c == '-' || c == '.') {
            path += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            path += '%';
            path += hex[byte >> 4];
            path += hex[byte & 0x0F];
        }
    }
    return path;
}

} // namespace fumikura::smtp
