#include "Utf8.h"

#include <vector>

namespace fumikura::smtp::utf8 {

namespace {

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD"; // U+FFFD

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed sequence at `pos`, or 0 when the bytes there do not form one.
std::size_t wellFormedLength(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const std::size_t left = text.size() - pos;
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;  // allowed range of the second byte (RFC 3629, table 3-7 of
    unsigned char high = 0xBF; // Unicode): it rules out over-long forms and surrogates
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (left < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!isContinuation(byte(i)))
            return 0;
    }
    return length;
}

} // namespace

std::string sanitized(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t length = wellFormedLength(text, pos);
        if (length == 0) {
            result += replacementCharacter;
            // Skip the lead byte and the continuation bytes that belong to the broken sequence,
            // so that one broken character gives one replacement.
            ++pos;
            while (pos < text.size() && isContinuation(static_cast<unsigned char>(text[pos])) &&
                   wellFormedLength(text, pos) == 0)
                ++pos;
        } else {
            result.append(text.substr(pos, length));
            pos += length;
        }
    }
    return result;
}

std::size_t characterLength(std::string_view text, std::size_t pos) {
    const std::size_t length = wellFormedLength(text, pos);
    return length == 0 ? 1 : length;
}

bool isAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

std::string visible(std::string_view text) {
    const std::string clean = sanitized(text);
    std::string result;
    result.reserve(clean.size());
    for (const char c : clean) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            // The Control Pictures block: U+2400 + the control's value, U+2421 for DEL.
            const unsigned int picture = byte == 0x7F ? 0x2421 : 0x2400 + byte;
            result += static_cast<char>(0xE0 | (picture >> 12));
            result += static_cast<char>(0x80 | ((picture >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (picture & 0x3F));
        } else {
            result += c;
        }
    }
    return result;
}

std::string quoted(std::string_view text) {
    const std::string shown = visible(text);
    // Where each character starts; visible() gives well-formed UTF-8.
    std::vector<std::size_t> starts;
    for (std::size_t pos = 0; pos < shown.size(); ++pos)
        if (!isContinuation(static_cast<unsigned char>(shown[pos])))
            starts.push_back(pos);
    if (starts.size() <= kQuotedLimit)
        return "「" + shown + "」";
    return "「" + shown.substr(0, starts[kQuotedHead]) + "…" +
           shown.substr(starts[starts.size() - kQuotedTail]) + "」";
}

} // namespace fumikura::smtp::utf8
