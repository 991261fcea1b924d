#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct sockaddr;

// The name this host gives in EHLO and HELO. RFC 5321 (4.1.1.1, 4.1.3) wants the host's fully
// qualified domain name or, where it has none, an address literal; strict relays refuse anything
// else (Postfix's reject_non_fqdn_helo_hostname). Left to itself, libcurl sends the bare host name
// ("vm"); it sends the path of its SMTP URL instead when there is one (smtp://host:port/name), and
// reads that before it connects, so the name is chosen before the connection.
namespace fumikura::smtp {

// True for a fully qualified DNS host name: two or more labels separated by dots, each of 1 to 63
// letters, digits and hyphens, neither starting nor ending with a hyphen; at most 253 characters;
// the last label not all digits (that is an IPv4 address). Names that only mean this host
// ("localhost", "….localhost", "….localdomain") are not.
bool isFullyQualifiedName(std::string_view name);

// The RFC 5321 address literal of an IPv4 or IPv6 socket address: "[192.0.2.7]",
// "[IPv6:2001:db8::7]" (an IPv4-mapped IPv6 address as IPv4); empty for any other family or
// nullptr.
std::string addressLiteral(const sockaddr* address);

// The name to give: `hostName` when it is fully qualified, otherwise the address literal of
// `localAddress` (the local end of the connection; may be nullptr), otherwise empty.
std::string greetingName(std::string_view hostName, const sockaddr* localAddress);

// The name for a connection to `host` (a name or an address, IPv6 without brackets) at `port`:
// this host's canonical name (getaddrinfo() with AI_CANONNAME on gethostname()), or gethostname()
// itself, when one is fully qualified; otherwise the address literal of the local address the
// kernel picks for the server (a UDP socket connected to the server's first address, which sends
// nothing); empty when neither can be had. Looks names up, so it may wait for DNS, without bound:
// see awaitLookup().
std::string greetingNameFor(const std::string& host, int port);

// Runs `lookup` on a thread of its own and waits for its answer, asking `giveUp` before it starts
// and then every `interval` while it lasts. Returns the answer (or throws what `lookup` threw); or
// nothing, at once, as soon as `giveUp` returns true, leaving `lookup` to end on its own whenever
// it does: it must hold copies of everything it uses (its answer is then thrown away). For a name
// look-up, which glibc offers no way to stop, so that the user's cancel and the connect wait still
// end the send on time.
std::optional<std::string> awaitLookup(std::function<std::string()> lookup,
                                       const std::function<bool()>& giveUp,
                                       std::chrono::milliseconds interval);

// The path of libcurl's SMTP URL that makes it give `name`: "/" and the name, percent-encoded but
// for letters, digits, "-" and "." (libcurl decodes it); empty for an empty name, which leaves
// libcurl to its own.
std::string greetingUrlPath(std::string_view name);

} // namespace fumikura::smtp
