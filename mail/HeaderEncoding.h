#pragma once

#include "Base64.h" // base64(), which the "B" encoded-words are made of

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// How text that is not plain ASCII goes into header fields: RFC 2047 "B" encoded-words for the
// Subject and display names, RFC 2231 extended parameters for file names. Pure functions: no
// locale, no library state, the same bytes for the same input.
namespace fumikura::smtp {

// The longest an encoded-word may be (RFC 2047, section 2).
inline constexpr std::size_t maxEncodedWordLength = 75;

// The longest header line we write, without its CR LF: under the 78 columns that RFC 5322
// recommends, so that no reader has to wrap.
inline constexpr std::size_t maxHeaderLineLength = 76;

// Encodes UTF-8 `text` as RFC 2047 "B" encoded-words "=?UTF-8?B?…?=". The charset is always
// "UTF-8", whatever the locale.
// - Only the last word may end in base64 padding: readers built on GMime decode the words of a run
//   as one base64 stream and would lose the text after padding. A text that cannot be cut so
//   (one ASCII character and then more kanji than fit in one word) is encoded as "Q" words
//   "=?UTF-8?Q?…?=" instead, which have no padding.
// - The first word is at most `firstWordLength` characters (so that it fits behind a field name),
//   every other word at most `wordLength`; both are capped at maxEncodedWordLength. A length too
//   small for a character of four bytes counts as maxEncodedWordLength (so a caller whose first
//   line is nearly full has to start the words on a new line).
// - Words split only between whole characters, never inside a UTF-8 sequence, so each word
//   decodes to well-formed UTF-8 on its own (a reader that decodes word by word shows no broken
//   characters).
// - Bytes that are not well-formed UTF-8 are encoded as U+FFFD.
// - Empty text gives no words. Joining the decoded words gives the (well-formed) text back.
std::vector<std::string> encodeWords(std::string_view text,
                                     std::size_t firstWordLength = maxEncodedWordLength,
                                     std::size_t wordLength = maxEncodedWordLength);

// Folds a header field "name: token token …" into lines of at most maxHeaderLineLength
// characters joined by `newline` plus a space. Tokens are separated by one space; a token that is
// longer than a line gets a line of its own. Returns the field without a final line break.
std::string foldField(std::string_view name, const std::vector<std::string>& tokens,
                      std::string_view newline = "\r\n");

// The whole field for unstructured text such as the Subject, folded, without a final line break.
// Control characters (CR, LF, TAB, …) become spaces first, so nothing in `text` can end the field
// or start another one. Then ASCII text stays as it is, spaces and all, folded only where a single
// space stands between two other characters (that space starts the next line): unfolding gives
// every space back, also for readers that turn a fold and the white space around it into one
// space, and filters do not count an encoded subject of plain ASCII against the message. Readers
// show any plain subject without the spaces at its ends. Encoded-words are written instead for
// text that is not ASCII, that holds a run readers would decode as an encoded-word ("=?", a
// charset, "?B?" or "?Q?", anything, "?="; a "=?" without the rest is read as it is), or that
// cannot be folded so into lines of maxHeaderLineLength characters with its first piece behind
// "Name: " (a word too long for a line, a long run of spaces); so every character, spaces
// included, comes back exactly.
std::string unstructuredField(std::string_view name, std::string_view text,
                              std::string_view newline = "\r\n");

// The tokens of a display name for an address field (From): an atom or quoted-string for plain
// ASCII, encoded-words for anything else; `used` is the width taken on the line before the first
// token, its separating space included ("From: " is 6). Control characters become spaces. Empty
// names give no tokens.
std::vector<std::string> phraseTokens(std::string_view displayName, std::size_t used);

// The MIME parameter `name` with the UTF-8 `value` in RFC 2231 extended form, for
// Content-Disposition's filename: `name*=UTF-8''%E5%86%99…` when that fits on one line after a
// space and before ";", otherwise continuations `name*0*=UTF-8''…`, `name*1*=…`, … each of which
// fits on such a line. Continuations split only between whole characters, so each piece decodes
// to well-formed UTF-8 (for readers that decode the pieces one by one). Bytes that are not
// well-formed UTF-8 are encoded as U+FFFD. Returns the pieces; the caller joins them with ";", a
// line break and a space.
std::vector<std::string> extendedParameter(std::string_view name, std::string_view value);

} // namespace fumikura::smtp
