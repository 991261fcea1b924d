#include "Recipients.h"

#include "MailSyntax.h"
#include "Utf8.h"

#include <algorithm>
#include <array>

namespace fumikura::smtp {

namespace {

constexpr std::size_t maxAddressLength = 254; // RFC 5321 path of 256 less the angle brackets
constexpr std::size_t maxLocalPartLength = 64;
constexpr std::size_t maxDomainLength = 253;

// Separators between addresses besides ASCII commas, semicolons and white space: what a Japanese
// input method types in full-width mode.
constexpr std::array<std::string_view, 4> wideSeparators = {
    "\xEF\xBC\x8C", // U+FF0C FULLWIDTH COMMA
    "\xE3\x80\x81", // U+3001 IDEOGRAPHIC COMMA
    "\xEF\xBC\x9B", // U+FF1B FULLWIDTH SEMICOLON
    "\xE3\x80\x80", // U+3000 IDEOGRAPHIC SPACE
};

bool isAsciiSeparator(char c) {
    return c == ',' || c == ';' || c == ' ' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The length of the separator at `pos`, or 0.
std::size_t separatorAt(std::string_view text, std::size_t pos) {
    if (isAsciiSeparator(text[pos]))
        return 1;
    for (const std::string_view wide : wideSeparators) {
        if (text.substr(pos, wide.size()) == wide)
            return wide.size();
    }
    return 0;
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A separator that only parts words: white space, not a comma or a semicolon.
bool isSpaceSeparator(std::string_view separator) {
    return separator == "\xE3\x80\x80" ||
           (separator.size() == 1 && separator[0] != ',' && separator[0] != ';');
}

// `text` without the white space of either width at its ends.
std::string_view trimmedSpaces(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end) {
        const std::size_t length = separatorAt(text, begin);
        if (length == 0 || !isSpaceSeparator(text.substr(begin, length)))
            break;
        begin += length;
    }
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        const std::size_t length = separatorAt(text, start);
        if (length != end - start || !isSpaceSeparator(text.substr(start, length)))
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

// Just past the double-quoted string ("…", with \" and \\ inside) or the "<…>" that starts at
// `pos`, or npos when it is not closed.
std::size_t closingOf(std::string_view text, std::size_t pos) {
    if (text[pos] == '<') {
        const std::size_t close = text.find('>', pos + 1);
        return close == std::string_view::npos ? close : close + 1;
    }
    for (std::size_t i = pos + 1; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return std::string_view::npos;
}

// Where the next comma or semicolon (of either width) at or after `pos` starts, or text.size().
// One inside a closed quoted string or angle brackets parts nothing; an unclosed one runs to the
// end, where the parser refuses it.
std::size_t nextListSeparator(std::string_view text, std::size_t pos) {
    while (pos < text.size()) {
        if (text[pos] == '"' || text[pos] == '<') {
            pos = closingOf(text, pos);
            if (pos == std::string_view::npos)
                return text.size();
            continue;
        }
        if (const std::size_t length = separatorAt(text, pos); length > 0) {
            if (!isSpaceSeparator(text.substr(pos, length)))
                return pos;
            pos += length;
            continue;
        }
        pos += utf8::characterLength(text, pos);
    }
    return text.size();
}

bool hasControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// A word of the recipient text: a name's word, or an address on its own.
struct Word {
    std::string text;
    bool quoted = false; // in double quotes: always part of a name
};

// The quoted string that starts at `pos` ("…", with \" and \\ inside), without its quotes;
// nothing when it is not closed. Moves `pos` past it.
std::optional<Word> quotedWord(std::string_view text, std::size_t& pos) {
    Word word{{}, true};
    for (std::size_t i = pos + 1; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            word.text += text[++i];
        } else if (text[i] == '"') {
            pos = i + 1;
            return word;
        } else {
            word.text += text[i];
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> addressProblem(std::string_view address) {
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return "改行などの制御文字が含まれているため使えません。";
    }
    if (address.find_first_of(" ") != std::string_view::npos)
        return "空白が含まれているため使えません。";
    if (address.find_first_of("<>") != std::string_view::npos)
        return "「<」「>」が含まれているため使えません。アドレスだけを入力してください。";
    if (!utf8::isAscii(address)) {
        return "全角文字など半角英数字以外の文字が含まれているため使えません。半角で入力してくださ"
               "い。";
    }
    const std::size_t at = address.rfind('@');
    if (at == std::string_view::npos)
        return "「@」がないためメールアドレスとして使えません。";
    const std::string_view local = address.substr(0, at);
    const std::string_view domain = address.substr(at + 1);
    if (local.empty())
        return "「@」の前が空のためメールアドレスとして使えません。";
    if (domain.empty())
        return "「@」の後ろ（ドメイン名）が空のためメールアドレスとして使えません。";
    if (address.size() > maxAddressLength || local.size() > maxLocalPartLength)
        return "長すぎるためメールアドレスとして使えません。";
    for (const char c : local) {
        if (!isAtext(c) && c != '.') {
            if (c == '@')
                return "「@」が二つ以上あるためメールアドレスとして使えません。";
            return "「@」の前に使えない文字「" + std::string(1, c) + "」が含まれています。";
        }
    }
    if (domain.size() > maxDomainLength)
        return "ドメイン名が長すぎるためメールアドレスとして使えません。";
    if (!isDnsName(domain))
        return "「@」の後ろがドメイン名として正しくありません。";
    return std::nullopt;
}

Outcome<RecipientList> parseRecipients(std::string_view text) {
    RecipientList list;
    const std::size_t tab = text.find('\t');
    std::string_view boxes = text.substr(0, tab);
    if (tab != std::string_view::npos)
        list.extraHeaderText = std::string(text.substr(tab + 1));

    // Where the recipient being read began: a refused address is named with all of it, so that
    // the user recognises what they typed.
    std::size_t recipientBegin = 0;
    const auto refusal = [&](std::string_view address, const std::string& problem) {
        const std::string_view whole = trimmedSpaces(boxes.substr(
            recipientBegin, nextListSeparator(boxes, recipientBegin) - recipientBegin));
        if (whole == address)
            return "宛先" + utf8::quoted(address) + "は" + problem + "宛先を確かめてください。";
        return "宛先" + utf8::quoted(whole) + "を読み取れません。そのうち" + utf8::quoted(address) +
               "は" + problem + "宛先を確かめてください。";
    };

    std::vector<std::string> seen;
    const auto add = [&](std::string_view address, std::string name) -> std::optional<std::string> {
        if (const auto problem = addressProblem(address))
            return refusal(address, *problem);
        std::string key = asciiLowered(address);
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            return std::nullopt;
        seen.push_back(std::move(key));
        list.addresses.emplace_back(address);
        list.displayNames.push_back(std::move(name));
        return std::nullopt;
    };

    // The words since the last address, which name the next "<address>" or are addresses
    // themselves.
    std::vector<Word> words;
    // Words up to the last one that is an address on its own are addresses; the others name
    // `address`, or, with no address to name, are addresses too (and are refused as such).
    const auto place = [&](std::optional<std::string_view> address) -> std::optional<std::string> {
        std::size_t named = 0;
        if (address) {
            for (std::size_t i = 0; i < words.size(); ++i) {
                if (!words[i].quoted && !addressProblem(words[i].text))
                    named = i + 1;
            }
        } else {
            named = words.size();
        }
        for (std::size_t i = 0; i < named; ++i) {
            if (auto problem = add(words[i].text, {}))
                return problem;
        }
        if (address) {
            std::string name;
            for (std::size_t i = named; i < words.size(); ++i)
                name += (i == named ? "" : " ") + words[i].text;
            name = std::string(trimmed(name));
            if (hasControl(name)) {
                return "宛先" + utf8::quoted(std::string(*address)) +
                       "の名前に制御文字が含まれているため使えません。宛先を確かめてください。";
            }
            if (auto problem = add(*address, utf8::sanitized(name)))
                return problem;
        }
        words.clear();
        return std::nullopt;
    };

    std::size_t pos = 0;
    while (pos < boxes.size()) {
        if (const std::size_t separator = separatorAt(boxes, pos); separator > 0) {
            // A comma or a semicolon ends a recipient: a name never reaches across it.
            if (!isSpaceSeparator(boxes.substr(pos, separator))) {
                if (auto problem = place(std::nullopt))
                    return Outcome<RecipientList>::failure(*problem);
                recipientBegin = pos + separator;
            }
            pos += separator;
            continue;
        }
        if (boxes[pos] == '"') {
            std::optional<Word> quoted = quotedWord(boxes, pos);
            if (!quoted) {
                return Outcome<RecipientList>::failure(
                    "宛先の「\"」が閉じていません。名前を「\"」で囲むときは、前後の「\"」を"
                    "そろえてください。");
            }
            words.push_back(std::move(*quoted));
            continue;
        }
        if (boxes[pos] == '<') {
            const std::size_t close = boxes.find('>', pos + 1);
            if (close == std::string_view::npos) {
                return Outcome<RecipientList>::failure(
                    "宛先の「<」に対応する「>」がありません。「名前 <アドレス>」の形で入力して"
                    "ください。");
            }
            const std::string_view address = trimmed(boxes.substr(pos + 1, close - pos - 1));
            pos = close + 1;
            if (auto problem = place(address))
                return Outcome<RecipientList>::failure(*problem);
            continue;
        }
        std::size_t end = pos;
        while (end < boxes.size() && separatorAt(boxes, end) == 0 && boxes[end] != '"' &&
               boxes[end] != '<')
            ++end;
        words.push_back(Word{std::string(boxes.substr(pos, end - pos)), false});
        pos = end;
    }
    if (auto problem = place(std::nullopt))
        return Outcome<RecipientList>::failure(*problem);
    if (list.addresses.empty())
        return Outcome<RecipientList>::failure("宛先のメールアドレスが入力されていません。");
    return list;
}

TextSpan recipientAt(std::string_view text, std::size_t pos) {
    const std::string_view boxes = text.substr(0, text.find('\t'));
    pos = std::min(pos, boxes.size());
    std::size_t begin = 0;
    while (true) {
        const std::size_t separator = nextListSeparator(boxes, begin);
        if (separator >= pos || separator == boxes.size())
            return {begin, separator};
        begin = separator + separatorAt(boxes, separator);
    }
}

Outcome<Mailbox> parseSender(std::string_view text) {
    const std::string_view sender = trimmed(text);
    if (sender.empty()) {
        return Outcome<Mailbox>::failure("差出人のメールアドレスが設定されていません。「設定」で"
                                         "あなたのメールアドレスを入力してください。");
    }
    Mailbox mailbox;
    std::string_view address = sender;
    const std::size_t open = sender.rfind('<');
    if (open != std::string_view::npos && sender.back() == '>') {
        address = sender.substr(open + 1, sender.size() - open - 2);
        std::string_view name = trimmed(sender.substr(0, open));
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
            name = name.substr(1, name.size() - 2);
        for (const char c : name) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7F) {
                return Outcome<Mailbox>::failure(
                    "差出人" + utf8::quoted(sender) +
                    "の名前に改行などの制御文字が含まれています。「設定」で確かめてください。");
            }
        }
        mailbox.displayName = utf8::sanitized(name);
    }
    if (const auto problem = addressProblem(address)) {
        return Outcome<Mailbox>::failure("差出人のメールアドレス" + utf8::quoted(address) + "は" +
                                         *problem + "「設定」で確かめてください。");
    }
    mailbox.address = std::string(address);
    return mailbox;
}

} // namespace fumikura::smtp

namespace fumikura::smtp {

namespace {

// The character at `pos` (well-formed UTF-8; see utf8::characterLength()), as a code point.
char32_t codePointAt(std::string_view text, std::size_t pos, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    if (length == 1)
        return byte(0);
    char32_t point = byte(0) & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i)
        point = (point << 6) | (byte(i) & 0x3F);
    return point;
}

// The ASCII character that a character typed in an input method's full-width mode stands for in
// an address, or 0: full-width ASCII, the ideographic space, "。" and "｡" for the dot, "ー" and the
// Unicode hyphens and minus for the hyphen.
char asciiFor(char32_t c) {
    if (c >= 0xFF01 && c <= 0xFF5E)
        return static_cast<char>(c - 0xFEE0);
    switch (c) {
    case 0x3000:
        return ' ';
    case 0x3002:
    case 0xFF61:
        return '.';
    case 0x30FC:
    case 0x2010:
    case 0x2011:
    case 0x2212:
        return '-';
    default:
        return 0;
    }
}

// `text` with every such character in ASCII.
std::string folded(std::string_view text) {
    std::string ascii;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = utf8::characterLength(text, pos);
        const char replacement = length > 1 ? asciiFor(codePointAt(text, pos, length)) : 0;
        if (replacement != 0)
            ascii += replacement;
        else
            ascii.append(text.substr(pos, length));
        pos += length;
    }
    return ascii;
}

bool isCorrectAddress(std::string_view text) {
    return text.find('@') != std::string_view::npos && !addressProblem(text);
}

// The address inside angle brackets as meant: folded, without the spaces it cannot hold.
std::optional<std::string> correctedBracketed(std::string_view inside) {
    std::string address = folded(inside);
    address.erase(std::remove_if(address.begin(), address.end(),
                                 [](char c) { return c == ' ' || c == '\r' || c == '\n'; }),
                  address.end());
    if (!isCorrectAddress(address))
        return std::nullopt;
    return address;
}

// Text between separators, quotes and brackets: its words, with the white space between them as
// typed. A word that is an address once folded is folded; words that an "@" at the edge of one of
// them joins across white space ("hanako @ example.jp", "hanako@ example.jp") are joined when
// they then form an address.
std::string correctedWords(std::string_view text) {
    struct Piece {
        std::string_view text;
        bool space;
    };
    std::vector<Piece> pieces;
    for (std::size_t pos = 0; pos < text.size();) {
        const bool space = separatorAt(text, pos) > 0;
        std::size_t end = pos;
        while (end < text.size() && (separatorAt(text, end) > 0) == space)
            end += space ? separatorAt(text, end) : utf8::characterLength(text, end);
        pieces.push_back({text.substr(pos, end - pos), space});
        pos = end;
    }

    // At most three words: an address, an "@" on its own, and the domain.
    constexpr std::size_t maxJoined = 3;
    std::string corrected;
    for (std::size_t i = 0; i < pieces.size();) {
        if (pieces[i].space) {
            corrected += pieces[i].text;
            ++i;
            continue;
        }
        std::string joined = folded(pieces[i].text);
        std::optional<std::pair<std::size_t, std::string>> best;
        for (std::size_t j = i, words = 1; j < pieces.size() && words <= maxJoined;
             j += 2, ++words) {
            if (j > i) {
                const std::string next = folded(pieces[j].text);
                if (joined.back() != '@' && next.front() != '@')
                    break;
                joined += next;
            }
            if (isCorrectAddress(joined))
                best.emplace(j, joined);
        }
        if (best) {
            corrected += best->second;
            i = best->first + 1;
        } else {
            corrected += pieces[i].text;
            ++i;
        }
    }
    return corrected;
}

constexpr std::string_view wideOpen = "\xEF\xBC\x9C";  // U+FF1C FULLWIDTH LESS-THAN SIGN
constexpr std::string_view wideClose = "\xEF\xBC\x9E"; // U+FF1E FULLWIDTH GREATER-THAN SIGN

// One recipient (the text between two commas or semicolons) with its addresses corrected.
std::string correctedRecipient(std::string_view text) {
    std::string corrected;
    std::size_t plain = 0; // where the text not yet looked at starts
    std::size_t pos = 0;
    const auto flush = [&](std::size_t end) {
        corrected += correctedWords(text.substr(plain, end - plain));
    };
    while (pos < text.size()) {
        if (text[pos] == '"') {
            const std::size_t end = closingOf(text, pos);
            if (end == std::string_view::npos)
                break;
            flush(pos);
            corrected += text.substr(pos, end - pos);
            pos = plain = end;
            continue;
        }
        const bool open = text[pos] == '<';
        if (open || text.substr(pos, wideOpen.size()) == wideOpen) {
            const std::size_t insideBegin = pos + (open ? 1 : wideOpen.size());
            std::size_t close = insideBegin;
            while (close < text.size() && text[close] != '>' &&
                   text.substr(close, wideClose.size()) != wideClose)
                close += utf8::characterLength(text, close);
            if (close == text.size())
                break;
            const std::size_t end = close + (text[close] == '>' ? 1 : wideClose.size());
            if (const auto address =
                    correctedBracketed(text.substr(insideBegin, close - insideBegin))) {
                flush(pos);
                corrected += "<" + *address + ">";
                plain = end;
            }
            pos = end;
            continue;
        }
        pos += utf8::characterLength(text, pos);
    }
    flush(text.size());
    return corrected;
}

} // namespace

std::optional<std::string> correctedRecipientText(std::string_view text) {
    if (parseRecipients(text))
        return std::nullopt;
    const std::size_t tab = text.find('\t');
    const std::string_view boxes = text.substr(0, tab);
    std::string corrected;
    for (std::size_t begin = 0; begin <= boxes.size();) {
        const std::size_t separator = nextListSeparator(boxes, begin);
        corrected += correctedRecipient(boxes.substr(begin, separator - begin));
        if (separator == boxes.size())
            break;
        const std::size_t length = separatorAt(boxes, separator);
        corrected += boxes.substr(separator, length);
        begin = separator + length;
    }
    if (tab != std::string_view::npos)
        corrected += text.substr(tab);
    if (corrected == text || !parseRecipients(corrected))
        return std::nullopt;
    return corrected;
}

std::optional<std::string> correctedSenderText(std::string_view text) {
    if (parseSender(text))
        return std::nullopt;
    std::string corrected(trimmedSpaces(correctedRecipient(text)));
    if (corrected == text || !parseSender(corrected))
        return std::nullopt;
    return corrected;
}

} // namespace fumikura::smtp
