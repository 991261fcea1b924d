#pragma once

#include "Outcome.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fumikura::smtp {

// The recipient text taken apart.
struct RecipientList {
    // The addresses in the order given, each once (compared without regard to letter case).
    std::vector<std::string> addresses;
    // The display name given with each address ("山田花子" of "山田花子 <hanako@example.jp>"),
    // UTF-8 without control characters; empty for an address given on its own.
    std::vector<std::string> displayNames;
    // What followed the first TAB, as given. The message never carries it: every caller passes
    // the fixed ">Message-ID: 12345" here, which asked the old sending library to write a
    // Message-ID; the message always gets its own unique Message-ID instead (a fixed one would
    // make mail systems drop every message after the first as a duplicate), and no other header
    // may come from user input. It is kept only so that callers and tests can see what was cut.
    std::string extraHeaderText;
};

// The sender text taken apart: "address" or "display name <address>".
struct Mailbox {
    std::string displayName; // UTF-8, may be empty
    std::string address;
};

// Why `address` cannot be used as an envelope address, as a Japanese phrase that follows the
// quoted address ("…は" + reason), or nothing when it can be used.
//
// An address is accepted when it is printable ASCII of the form local@domain: the local part of
// RFC 5322 atext characters and dots (dots anywhere, because older Japanese mobile addresses such
// as "taro..yamada.@docomo.ne.jp" have them), at most 64 characters; the domain a DNS name of
// letters, digits, "-" and "."; at most 254 characters in all. Refused: CR, LF and other control
// characters, spaces, angle brackets, a missing "@", non-ASCII (full-width) characters, quoted
// local parts and address literals.
std::optional<std::string> addressProblem(std::string_view address);

// Parses the recipient text: one or more recipients separated by commas, semicolons or white
// space (the Japanese full-width comma "，", "、", semicolon "；" and ideographic space count as
// well), then optionally a TAB and extra header text (see RecipientList::extraHeaderText). A
// recipient is an address on its own, or a display name followed by the address in angle
// brackets, as mail programs copy it: "山田花子 <hanako@example.jp>", "\"Yamada, Taro\"
// <taro@example.jp>". The name is the words before "<" back to the last address given on its own
// or the last comma or semicolon, joined by single spaces; a part in double quotes (with \" and
// \\ inside) belongs to the name whatever it holds. Fails with a Japanese text when there is no
// address, an address is refused (the text names it), a name holds a control character, a "<" has
// no ">" or a double quote is not closed.
Outcome<RecipientList> parseRecipients(std::string_view text);

// Where a recipient of the recipient text lies: bytes [begin, end) of the text.
struct TextSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The recipient that byte `pos` of the recipient text belongs to, as parseRecipients() parts the
// list: from just after the comma or semicolon (ASCII or full-width) before `pos` to just before
// the next one, where separators inside double quotes or angle brackets do not count. White space
// at its ends is included; the TAB and what follows it belong to no recipient. A `pos` on a
// separator belongs to the recipient before it.
TextSpan recipientAt(std::string_view text, std::size_t pos);

// Parses the sender text: a bare address, or a display name followed by the address in angle
// brackets ("山田 太郎 <taro@example.jp>"; the name may be in double quotes). White space around
// it is ignored. Fails with a Japanese text when it is empty (the user is sent to 設定) or the
// address is refused (the text names it).
Outcome<Mailbox> parseSender(std::string_view text);

// The address a user meant, where a Japanese input method or a hurried hand left it in a form no
// server takes: typed in full-width mode ("ｈａｎａｋｏ＠ｅｘａｍｐｌｅ．ｊｐ"), with the input
// method's "。" or "ー" for a dot or a hyphen, or with a stray space around the "@" ("hanako @
// example.jp"). The program shows the corrected form and asks before it sends to it: an address is
// where the mail goes, and it is never changed behind the user's back.
//
// The recipient text with each address corrected, or nothing when the text parses as it stands or
// no correction makes it parse. Only addresses change: a word that is an address once corrected
// (it holds an "@" and addressProblem() finds nothing), the inside of angle brackets (full-width
// "＜＞" included), and spaces around an "@" that join words into one such address. Display names,
// quoted strings, separators and the text after a TAB stay as typed.
std::optional<std::string> correctedRecipientText(std::string_view text);

// The sender text corrected the same way, without white space of either width at its ends;
// nothing when it parses as it stands or no correction makes it parse.
std::optional<std::string> correctedSenderText(std::string_view text);

} // namespace fumikura::smtp
