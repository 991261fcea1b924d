#include "Base64.h"

#include <algorithm>

namespace fumikura::smtp {

namespace {

constexpr std::string_view crlf = "\r\n";

// Encodes `count` bytes at `from` to `to`, with padding; returns the end of what it wrote.
char* encode(const unsigned char* from, std::size_t count, char* to) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        const unsigned int group = (from[i] << 16) | (from[i + 1] << 8) | from[i + 2];
        *to++ = alphabet[group >> 18];
        *to++ = alphabet[(group >> 12) & 0x3F];
        *to++ = alphabet[(group >> 6) & 0x3F];
        *to++ = alphabet[group & 0x3F];
    }
    if (i < count) {
        const bool two = count - i == 2;
        const unsigned int group = (from[i] << 16) | (two ? from[i + 1] << 8 : 0);
        *to++ = alphabet[group >> 18];
        *to++ = alphabet[(group >> 12) & 0x3F];
        *to++ = two ? alphabet[(group >> 6) & 0x3F] : '=';
        *to++ = '=';
    }
    return to;
}

} // namespace

std::string base64(std::string_view bytes) {
    std::string result(base64Length(bytes.size()), '\0');
    encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), result.data());
    return result;
}

std::size_t base64LinesLength(std::size_t bytes) {
    const std::size_t characters = base64Length(bytes);
    const std::size_t lines = (characters + base64LineLength - 1) / base64LineLength;
    return characters + (lines > 0 ? (lines - 1) * crlf.size() : 0);
}

void appendBase64Lines(std::string& out, std::string_view data) {
    // Whole lines are encoded into a small buffer and appended from there, so that the output is
    // written once: resizing `out` first would also fill it with zeros, which for a large
    // attachment costs as much as the encoding.
    constexpr std::size_t bytesPerLine = base64LineLength / 4 * 3;
    constexpr std::size_t linesPerChunk = 128;
    char chunk[linesPerChunk * (base64LineLength + crlf.size())];
    const auto* from = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t left = data.size();
    bool firstLine = true;
    while (left > 0) {
        char* to = chunk;
        for (std::size_t line = 0; line < linesPerChunk && left > 0; ++line) {
            if (!firstLine)
                to = std::copy(crlf.begin(), crlf.end(), to);
            firstLine = false;
            const std::size_t take = std::min(left, bytesPerLine);
            to = encode(from, take, to);
            from += take;
            left -= take;
        }
        out.append(chunk, static_cast<std::size_t>(to - chunk));
    }
}

} // namespace fumikura::smtp
