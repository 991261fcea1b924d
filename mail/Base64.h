#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Standard base64 (RFC 4648, with padding), in the two forms a message needs: one run for
// encoded-words, and lines of 76 characters for a MIME part's body. Pure; no locale.
namespace fumikura::smtp {

// The length of the line form's lines, without their CR LF (RFC 2045's limit).
inline constexpr std::size_t base64LineLength = 76;

// The characters of base64 for `bytes` bytes, padding included.
constexpr std::size_t base64Length(std::size_t bytes) {
    return (bytes + 2) / 3 * 4;
}

// `bytes` in base64, without line breaks.
std::string base64(std::string_view bytes);

// The size of appendBase64Lines()'s output for `bytes` bytes, so that a caller can reserve it.
std::size_t base64LinesLength(std::size_t bytes);

// Appends `data` in base64 to `out`: the text base64() gives, cut into lines of
// base64LineLength characters separated by CR LF, with none after the last line. Appends nothing
// for no data.
void appendBase64Lines(std::string& out, std::string_view data);

} // namespace fumikura::smtp
