#pragma once

#include <string_view>

// Where an address the connection reaches lies: on this computer or the local network, or out on
// the internet. The texts of a failed send need it for port 25, which most providers in Japan
// block towards other networks (OP25B) but not towards the customer's own network.
namespace fumikura::smtp {

// Whether `address` (numeric, as inet_ntop() writes it: "192.168.1.10", "fe80::1",
// "::ffff:10.0.0.1") lies on this computer or the local network: IPv4 loopback (127/8), "this
// network" (0/8), the private ranges of RFC 1918 (10/8, 172.16/12, 192.168/16) and link-local
// (169.254/16); IPv6 loopback (::1), the unspecified address (::), unique local (fc00::/7) and
// link-local (fe80::/10); an IPv4-mapped IPv6 address as its IPv4 address. Anything else counts as
// remote, the shared space of carrier-grade NAT (100.64/10) included: an address there belongs to
// the provider's network, not the customer's, and port 25 towards it may be blocked just the same.
// A text that is no address is not local.
bool isLocalNetworkAddress(std::string_view address);

} // namespace fumikura::smtp
