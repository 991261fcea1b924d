#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Small UTF-8 helpers that the header encoders and the error texts share.
namespace fumikura::smtp::utf8 {

// `text` with every byte sequence that is not well-formed UTF-8 (stray continuation bytes, cut
// sequences, over-long forms, UTF-16 surrogates, values above U+10FFFF) replaced by U+FFFD. Text
// that is already well-formed comes back unchanged.
std::string sanitized(std::string_view text);

// The length in bytes of the character that starts at `text[pos]`, for well-formed UTF-8 (see
// sanitized()); 1 for a byte that cannot start a character.
std::size_t characterLength(std::string_view text, std::size_t pos);

// True when every byte is below 0x80.
bool isAscii(std::string_view text);

// `text` made fit to quote inside a message to the user: well-formed UTF-8, and each control
// character shown as its visible picture (CR as U+240D "␍", LF as U+240A "␊", …) so that the user
// can see what is wrong with a name.
std::string visible(std::string_view text);

// The most characters a quote shows whole; a longer text is shown by its first kQuotedHead and last
// kQuotedTail characters around "…", so that an absurd value (a settings file without a line end,
// a pasted page) cannot swell a message beyond the screen.
inline constexpr std::size_t kQuotedLimit = 120;
inline constexpr std::size_t kQuotedHead = 80;
inline constexpr std::size_t kQuotedTail = 30;

// `text` as the error texts quote what the user typed: visible(), shortened past kQuotedLimit
// characters, in Japanese corner brackets ("「…」").
std::string quoted(std::string_view text);

} // namespace fumikura::smtp::utf8
