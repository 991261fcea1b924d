/*
 * Checks and shapes ASCII mail syntax: lowering case, digit runs, RFC 5322 atext characters, and
 * host names as dot-separated DNS labels within length limits.
 */
#include "MailSyntax.h"

#include <algorithm>

namespace fumikura::smtp {

namespace {

constexpr std::size_t maxDnsNameLength = 253;
constexpr std::size_t maxDnsLabelLength = 63;

bool isDnsLabel(std::string_view label) {
    // A label needs 1 to 63 letters, digits or hyphens, with no hyphen at either end.
    return !label.empty() && label.size() <= maxDnsLabelLength && label.front() != '-' &&
           label.back() != '-' && std::all_of(label.begin(), label.end(), [](char c) {
               return isAsciiAlnum(c) || c == '-';
           });
}

} // namespace

std::string asciiLowered(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), asciiLower);
    return result;
}

bool isAsciiDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), isAsciiDigit);
}

bool isAtext(char c) {
    return isAsciiAlnum(c) ||
           std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

bool isDnsName(std::string_view name) {
    if (name.size() > maxDnsNameLength)
        return false;
    std::size_t start = 0;
    while (true) {
        // The last label has no dot after it, so npos is clamped to the size. "a.b" checks "a",
        // then "b". An empty name, "a." or "a..b" yields an empty label and is refused.
        const std::size_t end = std::min(name.find('.', start), name.size());
        if (!isDnsLabel(name.substr(start, end - start)))
            return false;
        if (end == name.size())
            return true;
        start = end + 1;
    }
}

std::string bracketedHost(std::string_view host) {
    // "::1" becomes "[::1]"; a host without a colon passes unchanged.
    if (host.find(':') != std::string_view::npos)
        return "[" + std::string(host) + "]";
    return std::string(host);
}

} // namespace fumikura::smtp
