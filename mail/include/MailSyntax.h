#pragma once

#include <string>
#include <string_view>

// ASCII classification and the small pieces of mail and host-name syntax that the parsers, the
// message builder and the session share. Pure and locale-free: std::isalnum and its kin follow
// the C locale, and a single-byte locale such as ISO-8859-1 counts bytes like 0xE9 ("é") as
// letters, which no address, host name or header token may hold.
namespace fumikura::smtp {

constexpr bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr bool isAsciiAlnum(char c) {
    return isAsciiLetter(c) || isAsciiDigit(c);
}

// `c` in upper or lower case when it is an ASCII letter; any other byte as it is.
constexpr char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `text` with its ASCII letters in lower case; every other byte stays.
std::string asciiLowered(std::string_view text);

// True for a non-empty run of ASCII digits.
bool isAsciiDigits(std::string_view text);

// RFC 5322 atext: what a local part, a Message-ID or an unquoted display name is made of
// (letters, digits and !#$%&'*+-/=?^_`{|}~), ASCII only.
bool isAtext(char c);

// Whether every dot-separated label of `name` is a DNS label (RFC 1123): 1..63 ASCII letters,
// digits and "-", not starting or ending with "-". The whole name is at most 253 characters.
// False for the empty name, a leading, trailing or doubled dot.
bool isDnsName(std::string_view name);

// `host` as a URL or the user sees it next to a port: an IPv6 address (any host with a ":") in
// brackets, anything else as it is.
std::string bracketedHost(std::string_view host);

} // namespace fumikura::smtp
