// Fuzzes the parser of the server text of the settings (smtp/ServerAddress.h). The first byte of
// the input says how the rest is used:
// - "T" (and any byte but "P" and "W"): the rest is the server text as it is.
// - "P": the rest is "scheme\nlogin\nhost\npassword", put together as
//   "scheme://login:password@host", so that the text surely carries a password. (Without a
//   scheme, "login:password@host" is ambiguous where the password starts with "//": "ab://x@host"
//   reads as the scheme "ab" and the login "x".)
// - "W": the rest is "flags\nscheme\nlogin\nhost\nport", put together as a well-formed text: the
//   scheme "smtp" or "smtps" in the letter case given (anything else: no scheme), the login
//   percent-encoded, the host as given (in brackets when it is an IPv6 address), the port as
//   given when it is a decimal number, else as a number made from its bytes. The bits of the
//   first byte of flags: 1 writes "@" even for an empty login, 2 encodes every byte of the login,
//   4 adds a trailing "/" to a URL, 8 adds 65536 to the port, 16 leaves "@" in the login as it is.
// Every text is parsed as it is and with spaces and tabs around it.
//
// Checked, for any text:
// - A text is refused with the text that says it is not set exactly when it is empty or only
//   spaces and tabs. Every other refusal is "送信サーバー名「…」", a reason, and
//   "「設定」で送信サーバー名を確かめてください。"; what it quotes is the text as it was typed,
//   shown with utf8::quoted(), with its password, if it carries one, replaced by "***". The
//   password is what lies between the first ":" and the last "@" of the login part (after the
//   scheme's "://", or after the leading blanks of a text that starts with no scheme).
// - The refusal of a text with a password is the same whatever the password's characters are:
//   each replaced by another of the same kind (control, non-ASCII, "/?#\", other printable; space,
//   ":" and "@" kept) gives the same text. So no form of the password (as typed, percent-decoded,
//   or shown visibly) can be in it, as the quote holds "***" where the password was.
// - Error texts are well-formed UTF-8 without control characters.
// - An accepted text is taken apart as the grammar says: scheme, login up to the last "@"
//   (percent-decoded, well-formed UTF-8 without control characters, no ":" in it as typed), host,
//   port; the port is the one given, else 465 for smtps and 25 otherwise; TLS from the first byte
//   for smtps and for a bare host on port 465. The host is non-empty, lower case, and an IPv6
//   address (from brackets), an IPv4 address, or a DNS name of letters, digits and "-" in labels
//   of 1 to 63 characters (not starting or ending with "-"), at most 253 in all, whose last label
//   is not all digits. The port is 1 to 65535.
// - url() parses back to the same host, port and TLS (it carries no login); display() parses back
//   to the same host and port.
// - Spaces and tabs around the text change nothing that is accepted.
// - A text with a password is never accepted.
// - A well-formed text ("W") is accepted with exactly its parts; it is refused exactly when the
//   login is empty, not well-formed UTF-8 or holds a control character, the host is neither an
//   IPv4 address nor such a DNS name (nor an IPv6 address, which goes in brackets), or the port is
//   0 or above 65535. Hosts with characters that would take the text apart (":", "@", "/", "[",
//   blanks, controls, non-ASCII) are left to the other two ways.

#include "FuzzCheck.h"
#include "ServerAddress.h"
#include "Utf8.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using namespace fumikura::smtp;
using fumikura::fuzz::escaped;

namespace {

constexpr std::string_view kNotSet =
    "送信サーバー名が設定されていません。「設定」で送信（SMTP）サーバー名を入力してください。";
constexpr std::string_view kStart = "送信サーバー名";
constexpr std::string_view kEnd = "「設定」で送信サーバー名を確かめてください。";

bool isControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

bool isCleanText(std::string_view text) {
    return utf8::sanitized(text) == text &&
           std::none_of(text.begin(), text.end(), [](char c) { return isControl(c); });
}

// An error text as it is when it is clean, so that the Japanese stays readable in a report.
std::string shownError(const std::string& error) {
    return isCleanText(error) ? error : escaped(error);
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return out;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// inet_pton reads a C string: a NUL would end the address early.
bool isIpv4(const std::string& text) {
    in_addr address{};
    return text.find('\0') == std::string::npos && inet_pton(AF_INET, text.c_str(), &address) == 1;
}

bool isIpv6(const std::string& text) {
    in6_addr address{};
    return text.find('\0') == std::string::npos && inet_pton(AF_INET6, text.c_str(), &address) == 1;
}

bool isDnsName(std::string_view host) {
    if (host.empty() || host.size() > 253)
        return false;
    std::string_view last;
    for (std::string_view rest = host;;) {
        const std::size_t dot = rest.find('.');
        const std::string_view label = rest.substr(0, dot);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (const char c : label) {
            if (!isDigit(c) && !(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && c != '-')
                return false;
        }
        last = label;
        if (dot == std::string_view::npos)
            break;
        rest.remove_prefix(dot + 1);
    }
    return !allDigits(last);
}

// A host the parser must accept outside brackets: an IPv4 address, or a DNS name.
bool isPlainHost(std::string_view host) {
    const bool numeric =
        std::all_of(host.begin(), host.end(), [](char c) { return isDigit(c) || c == '.'; });
    return numeric ? isIpv4(std::string(host)) : isDnsName(host);
}

int hexDigit(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
        } else if (i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
                   hexDigit(text[i + 2]) >= 0) {
            out += char(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Where the part after the scheme's "://" starts, when `text` (after its leading blanks) starts
// with a URL scheme: a letter followed by letters, digits, "+", "-" or ".", then "://".
std::optional<std::size_t> afterScheme(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    std::size_t name = start;
    const auto schemeChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '+' || c == '-' || c == '.';
    };
    while (name < text.size() && schemeChar(text[name]))
        ++name;
    const bool letterFirst = name > start && ((text[start] >= 'a' && text[start] <= 'z') ||
                                              (text[start] >= 'A' && text[start] <= 'Z'));
    if (letterFirst && text.substr(name, 3) == "://")
        return name + 3;
    return std::nullopt;
}

// Where the password of `text` lies (between the first ":" and the last "@" after the scheme, or
// in the whole text when it starts with no scheme), as [begin, end); nullopt when it carries none.
std::optional<std::pair<std::size_t, std::size_t>> passwordSpan(std::string_view text) {
    const std::size_t start = afterScheme(text).value_or(0);
    const std::size_t at = text.rfind('@');
    if (at == std::string_view::npos || at < start)
        return std::nullopt;
    const std::size_t colon = text.substr(start, at - start).find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    return std::pair(start + colon + 1, at);
}

std::string masked(std::string_view text) {
    const auto span = passwordSpan(text);
    if (!span)
        return std::string(text);
    return std::string(text.substr(0, span->first)) + "***" +
           std::string(text.substr(span->second));
}

// The next character of the same kind, as far as the parser tells characters apart before it
// finds the password: controls, non-ASCII bytes, the characters that start a path, query or
// fragment, and other printable ASCII; space, ":" and "@" have kinds of their own.
char sameKind(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == ' ' || c == ':' || c == '@')
        return c;
    if (isControl(byte))
        return char(byte == 0x7F ? 0x00 : byte == 0x1F ? 0x7F : byte + 1);
    if (byte >= 0x80)
        return char(byte == 0xFF ? 0x80 : byte + 1);
    constexpr std::string_view breakers = "/?#\\";
    if (const std::size_t at = breakers.find(c); at != std::string_view::npos)
        return breakers[(at + 1) % breakers.size()];
    char next = c;
    do
        next = char(next == '~' ? '!' : next + 1);
    while (next == ':' || next == '@' || breakers.find(next) != std::string_view::npos);
    return next;
}

// The parts of an accepted text, taken apart by the grammar of ServerAddress.h.
ServerAddress expectedParts(std::string_view original) {
    std::string_view text = trimmed(original);
    const std::string shown = escaped(original);
    ServerAddress expected;
    bool scheme = false;
    if (const std::size_t end = text.find("://"); end != std::string_view::npos) {
        const std::string name = lower(text.substr(0, end));
        FUZZ_CHECK(name == "smtp" || name == "smtps", "scheme of accepted " + shown);
        scheme = true;
        expected.implicitTls = name == "smtps";
        expected.port = expected.implicitTls ? 465 : 25;
        text.remove_prefix(end + 3);
        if (!text.empty() && text.back() == '/')
            text.remove_suffix(1);
    }
    FUZZ_CHECK(text.find_first_of("/?#\\") == std::string_view::npos,
               "path, query or fragment in accepted " + shown);
    if (const std::size_t at = text.rfind('@'); at != std::string_view::npos) {
        FUZZ_CHECK(scheme, "login without a scheme in accepted " + shown);
        const std::string_view login = text.substr(0, at);
        FUZZ_CHECK(!login.empty() && login.find(':') == std::string_view::npos,
                   "login of accepted " + shown);
        const std::optional<std::string> decoded = percentDecoded(login);
        FUZZ_CHECK(decoded && isCleanText(*decoded), "login of accepted " + shown);
        expected.login = *decoded;
        text.remove_prefix(at + 1);
    }
    std::string_view host = text, port;
    bool hasPort = false;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        FUZZ_CHECK(close != std::string_view::npos, "accepted " + shown);
        host = text.substr(1, close - 1);
        FUZZ_CHECK(isIpv6(std::string(host)), "bracketed host of accepted " + shown);
        if (close + 1 < text.size()) {
            FUZZ_CHECK(text[close + 1] == ':', "after the brackets of accepted " + shown);
            port = text.substr(close + 2);
            hasPort = true;
        }
    } else {
        if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
            host = text.substr(0, colon);
            port = text.substr(colon + 1);
            hasPort = true;
        }
        FUZZ_CHECK(isPlainHost(host), "host of accepted " + shown);
    }
    if (hasPort) {
        FUZZ_CHECK(allDigits(port), "port of accepted " + shown);
        const std::size_t zeros = std::min(port.find_first_not_of('0'), port.size());
        const std::string_view digits = port.substr(zeros);
        FUZZ_CHECK(digits.size() <= 5, "port of accepted " + shown);
        expected.port = digits.empty() ? 0 : std::stoi(std::string(digits));
        if (!scheme && expected.port == 465)
            expected.implicitTls = true;
    }
    expected.host = lower(host);
    return expected;
}

void checkAccepted(std::string_view text, const ServerAddress& address) {
    const std::string shown = escaped(text);
    FUZZ_CHECK(!passwordSpan(trimmed(text)), "text with a password accepted: " + shown);
    FUZZ_CHECK(address == expectedParts(text),
               "text " + shown + " gave host " + escaped(address.host) + ", port " +
                   std::to_string(address.port) + ", TLS " + std::to_string(address.implicitTls) +
                   ", login " + escaped(address.login));
    FUZZ_CHECK(address.port >= 1 && address.port <= 65535, "port of " + shown);
    FUZZ_CHECK(!address.host.empty() && address.host == lower(address.host) &&
                   std::all_of(address.host.begin(), address.host.end(),
                               [](char c) { return c > 0x20 && c < 0x7F; }),
               "host of " + shown);

    const Outcome<ServerAddress> url = parseServerAddress(address.url());
    FUZZ_CHECK(url.ok() && url->host == address.host && url->port == address.port &&
                   url->implicitTls == address.implicitTls && url->login.empty(),
               "url " + escaped(address.url()) + " of " + shown + " does not parse back");
    const Outcome<ServerAddress> display = parseServerAddress(address.display());
    FUZZ_CHECK(display.ok() && display->host == address.host && display->port == address.port,
               "display " + escaped(address.display()) + " of " + shown + " does not parse back");
}

void checkRefused(std::string_view text, const std::string& error) {
    const std::string shown = escaped(text);
    FUZZ_CHECK(isCleanText(error), "error text " + shownError(error) + " for " + shown);
    if (trimmed(text).empty()) {
        FUZZ_CHECK(error == kNotSet, "error text " + shownError(error) + " for " + shown);
        return;
    }
    const std::string start = std::string(kStart) + utf8::quoted(masked(text));
    FUZZ_CHECK(error.size() > start.size() + kEnd.size() &&
                   error.compare(0, start.size(), start) == 0 &&
                   error.compare(error.size() - kEnd.size(), kEnd.size(), kEnd) == 0,
               "error text " + shownError(error) + " for " + shown + " does not quote " +
                   escaped(masked(text)));

    // Without a scheme, a password that starts with "/", "?", "#" or "\\" can become "//" after
    // "name:", which makes the text a URL with another meaning: "ab://x@host" is the scheme "ab"
    // and the login "x". Such texts are ambiguous; the others must not depend on the password.
    const auto span = passwordSpan(text);
    const bool ambiguous =
        span && !afterScheme(text) && span->first < span->second &&
        std::string_view("/?#\\").find(text[span->first]) != std::string_view::npos;
    if (span && !ambiguous) {
        std::string other(text);
        for (std::size_t i = span->first; i < span->second; ++i)
            other[i] = sameKind(other[i]);
        const Outcome<ServerAddress> again = parseServerAddress(other);
        FUZZ_CHECK(!again.ok() && again.error() == error,
                   "the password's characters change the error: " + shown + " gives " +
                       shownError(error) + ", " + escaped(other) + " gives " +
                       (again.ok() ? std::string("acceptance") : shownError(again.error())));
    }
}

std::optional<ServerAddress> check(std::string_view text) {
    const Outcome<ServerAddress> parsed = parseServerAddress(text);
    if (!parsed.ok()) {
        checkRefused(text, parsed.error());
        return std::nullopt;
    }
    checkAccepted(text, parsed.value());
    return parsed.value();
}

// Parses `text` as it is and with blanks around it.
std::optional<ServerAddress> checkWithBlanks(std::string_view text) {
    const std::optional<ServerAddress> plain = check(text);
    const std::string padded = " \t" + std::string(text) + "\t ";
    const std::optional<ServerAddress> around = check(padded);
    FUZZ_CHECK(plain == around, "blanks around " + escaped(text) + " change the result");
    return plain;
}

std::string encodedLogin(std::string_view login, bool everyByte, bool rawAt) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : login) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           isDigit(c) ||
                           std::string_view("-._~!$&'()*+,;=").find(c) != std::string_view::npos;
        if ((plain && !everyByte) || (rawAt && c == '@')) {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

void checkWellFormed(std::uint8_t flags, std::string_view scheme, std::string_view login,
                     std::string_view host, std::string_view portBytes) {
    // Hosts that the text's own punctuation would take apart are left to the other modes.
    const bool bracketed = host.find(':') != std::string_view::npos && isIpv6(std::string(host));
    if (!bracketed && (host.find_first_of(":@/?#\\[] \t") != std::string_view::npos ||
                       std::any_of(host.begin(), host.end(), [](char c) {
                           return isControl(c) || static_cast<unsigned char>(c) >= 0x80;
                       })))
        return;

    const std::string name = lower(scheme);
    const bool hasScheme = name == "smtp" || name == "smtps";
    const bool withLogin = hasScheme && (!login.empty() || (flags & 1));
    const bool everyByte = flags & 2;
    const bool slash = hasScheme && (flags & 4);
    long port = 0;
    if (allDigits(portBytes) && portBytes.size() <= 9) {
        port = std::stol(std::string(portBytes));
    } else {
        for (const char c : portBytes)
            port = (port * 256 + static_cast<unsigned char>(c)) % 65536;
    }
    if (flags & 8)
        port += 65536; // one above the range
    const bool hasPort = !portBytes.empty();

    std::string text;
    if (hasScheme)
        text += std::string(scheme) + "://";
    if (withLogin)
        text += encodedLogin(login, everyByte, flags & 16) + "@";
    text += bracketed ? "[" + std::string(host) + "]" : std::string(host);
    if (hasPort)
        text += ":" + std::to_string(port);
    if (slash)
        text += "/";

    const bool goodLogin = !withLogin || (!login.empty() && isCleanText(login));
    const bool goodHost = bracketed || isPlainHost(host);
    const bool goodPort = !hasPort || (port >= 1 && port <= 65535);
    const Outcome<ServerAddress> parsed = parseServerAddress(text);
    FUZZ_CHECK(parsed.ok() == (goodLogin && goodHost && goodPort),
               "well-formed text " + escaped(text) +
                   (parsed.ok() ? " accepted" : " refused: " + shownError(parsed.error())));
    checkWithBlanks(text);
    if (!parsed.ok())
        return;
    ServerAddress expected;
    expected.host = lower(host);
    expected.implicitTls = name == "smtps" || (!hasScheme && port == 465);
    expected.port = hasPort ? int(port) : name == "smtps" ? 465 : 25;
    expected.login = withLogin ? std::string(login) : std::string();
    FUZZ_CHECK(parsed.value() == expected,
               "well-formed text " + escaped(text) + " gave host " + escaped(parsed->host) +
                   ", port " + std::to_string(parsed->port) + ", login " + escaped(parsed->login));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const char mode = char(data[0]);
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (mode == 'P') {
        const auto parts = fumikura::fuzz::fields(rest, '\n', 4);
        if (parts.size() < 4)
            return 0;
        const std::string text = std::string(parts[0]) + "://" + std::string(parts[1]) + ":" +
                                 std::string(parts[3]) + "@" + std::string(parts[2]);
        FUZZ_CHECK(!checkWithBlanks(text), "text with a password accepted: " + escaped(text));
    } else if (mode == 'W') {
        const auto parts = fumikura::fuzz::fields(rest, '\n', 5);
        if (parts.size() < 5)
            return 0;
        const std::uint8_t flags = parts[0].empty() ? 0 : std::uint8_t(parts[0][0]);
        checkWellFormed(flags, parts[1], parts[2], parts[3], parts[4]);
    } else {
        checkWithBlanks(rest);
    }
    return 0;
}
