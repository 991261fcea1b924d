/*
 * Sorts a numeric address as local or remote. It parses the text as IPv4 first, then as IPv6, and
 * tests the raw bytes against fixed prefixes. An IPv4-mapped IPv6 address goes through the IPv4
 * rules.
 */
#include "NetworkAddress.h"

#include <arpa/inet.h>
#include <array>
#include <cstdint>
#include <string>

namespace fumikura::smtp {

namespace {

bool isLocalIpv4(const std::array<std::uint8_t, 4>& a) {
    return a[0] == 127 || a[0] == 0 || a[0] == 10 || (a[0] == 172 && (a[1] & 0xF0) == 16) ||
           (a[0] == 192 && a[1] == 168) || (a[0] == 169 && a[1] == 254);
}

} // namespace

bool isLocalNetworkAddress(std::string_view address) {
    const std::string text(address); // inet_pton() wants a terminated string
    std::array<std::uint8_t, 4> v4{};
    if (::inet_pton(AF_INET, text.c_str(), v4.data()) == 1)
        return isLocalIpv4(v4);
    std::array<std::uint8_t, 16> v6{};
    if (::inet_pton(AF_INET6, text.c_str(), v6.data()) != 1)
        return false;
    const auto zeroesUpTo = [&](std::size_t end) {
        for (std::size_t i = 0; i < end; ++i) {
            if (v6[i] != 0)
                return false;
        }
        return true;
    };
    if (zeroesUpTo(10) && v6[10] == 0xFF && v6[11] == 0xFF) // ::ffff:a.b.c.d
        return isLocalIpv4({v6[12], v6[13], v6[14], v6[15]});
    if (zeroesUpTo(15) && (v6[15] == 0 || v6[15] == 1)) // :: and ::1
        return true;
    // Masking with 0xFE ignores the low bit, so first bytes 0xFC and 0xFD both match. Masking the
    // second byte with 0xC0 against 0x80 covers fe80 through febf.
    return (v6[0] & 0xFE) == 0xFC ||                  // fc00::/7
           (v6[0] == 0xFE && (v6[1] & 0xC0) == 0x80); // fe80::/10
}

} // namespace fumikura::smtp
