#include "HeaderEncoding.h"

#include "Base64.h"
#include "MailSyntax.h"
#include "Utf8.h"

#include <algorithm>
#include <optional>

namespace fumikura::smtp {

namespace {

constexpr std::string_view wordStart = "=?UTF-8?B?";
constexpr std::string_view wordEnd = "?=";
constexpr std::size_t wordOverhead = wordStart.size() + wordEnd.size();

// The length of an encoded-word that holds `bytes` bytes of text.
constexpr std::size_t encodedWordLength(std::size_t bytes) {
    return wordOverhead + base64Length(bytes);
}

// The room for one character of the longest kind (four bytes of UTF-8).
constexpr std::size_t smallestUsefulWord = encodedWordLength(4);

std::string encodedWord(std::string_view bytes) {
    std::string word(wordStart);
    word += base64(bytes);
    word += wordEnd;
    return word;
}

constexpr std::string_view qWordStart = "=?UTF-8?Q?";

// Whether the "Q" encoding writes `c` as it is: letters, digits and the few marks that RFC 2047
// allows in every place an encoded-word may stand (a phrase is the strictest).
bool isQLiteral(char c) {
    return isAsciiAlnum(c) || c == '!' || c == '*' || c == '+' || c == '-' || c == '/';
}

// Characters of "Q" encoding for `bytes`: a space is "_", a literal itself, anything else "=XX".
std::size_t qLength(std::string_view bytes) {
    std::size_t length = 0;
    for (const char c : bytes)
        length += c == ' ' || isQLiteral(c) ? 1 : 3;
    return length;
}

std::string qEncodedWord(std::string_view bytes) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string word(qWordStart);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == ' ') {
            word += '_';
        } else if (isQLiteral(c)) {
            word += c;
        } else {
            word += '=';
            word += hex[byte >> 4];
            word += hex[byte & 0x0F];
        }
    }
    word += wordEnd;
    return word;
}

// "B" words of at most `firstLimit`, then `limit` characters in which every word but the last
// holds a multiple of three bytes, so that only the last one ends in base64 padding; nothing when
// the text cannot be cut so. Readers built on GMime (3.2) decode the words that follow one
// another as one base64 stream and lose everything after padding inside it.
std::optional<std::vector<std::string>>
paddingFreeWords(const std::string& text, std::size_t firstLimit, std::size_t limit) {
    std::vector<std::string> words;
    std::size_t start = 0;
    std::size_t wordLimit = firstLimit;
    while (start < text.size()) {
        std::size_t end = start;
        std::size_t lastWhole = std::string::npos; // the furthest end after a multiple of three
        while (end < text.size()) {
            const std::size_t next = end + utf8::characterLength(text, end);
            if (encodedWordLength(next - start) > wordLimit && end > start)
                break;
            end = next;
            if ((end - start) % 3 == 0)
                lastWhole = end;
        }
        if (end == text.size()) {
            words.push_back(encodedWord(std::string_view(text).substr(start)));
            break;
        }
        if (lastWhole == std::string::npos)
            return std::nullopt;
        words.push_back(encodedWord(std::string_view(text).substr(start, lastWhole - start)));
        start = lastWhole;
        wordLimit = limit;
    }
    return words;
}

// "Q" words of at most `firstLimit`, then `limit` characters: longer than "B" for Japanese, but
// free of padding wherever the text is cut.
std::vector<std::string> qWords(const std::string& text, std::size_t firstLimit,
                                std::size_t limit) {
    const std::size_t overhead = qWordStart.size() + wordEnd.size();
    std::vector<std::string> words;
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t length = overhead;
    std::size_t wordLimit = firstLimit;
    while (end < text.size()) {
        const std::size_t next = end + utf8::characterLength(text, end);
        const std::size_t more = qLength(std::string_view(text).substr(end, next - end));
        if (length + more > wordLimit && end > start) {
            words.push_back(qEncodedWord(std::string_view(text).substr(start, end - start)));
            start = end;
            length = overhead;
            wordLimit = limit;
            continue; // the character goes into the next word
        }
        length += more;
        end = next;
    }
    if (end > start)
        words.push_back(qEncodedWord(std::string_view(text).substr(start, end - start)));
    return words;
}

// `text` with each control character replaced by a space. A header field cannot carry them, and a
// CR or LF would end the field.
std::string withoutControls(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            c = ' ';
    }
    return result;
}

bool isPlainWord(std::string_view word) {
    if (word.empty() || word.size() + 1 > maxHeaderLineLength - 1)
        return false;
    for (const char c : word) {
        if (c <= ' ' || c > '~')
            return false;
    }
    return word.find("=?") == std::string_view::npos;
}

// Whether a reader would decode part of `text` as an encoded-word: "=?", a charset, "?", "B" or
// "Q", "?", anything, "?=". Python's email package and GMime decode such a run also inside a word
// or with spaces in it, where RFC 2047 would not see an encoded-word; a "=?" without the rest is
// read as it is.
bool looksEncoded(std::string_view text) {
    for (std::size_t start = text.find("=?"); start != std::string_view::npos;
         start = text.find("=?", start + 1)) {
        const std::size_t mark = text.find('?', start + 2); // ends the charset
        if (mark == std::string_view::npos)
            return false;
        if (mark + 2 < text.size() &&
            std::string_view("BbQq").find(text[mark + 1]) != std::string_view::npos &&
            text[mark + 2] == '?' && text.find("?=", mark + 3) != std::string_view::npos)
            return true;
    }
    return false;
}

// The field "Name: text" for printable ASCII `text`, folded into lines of at most
// maxHeaderLineLength characters only where a single space stands between two other characters:
// the space starts the next line, so unfolding gives the text back exactly, also for readers that
// turn a line break and the white space around it into one space (mutt), and no line is white
// space only. The first piece of text stays behind "Name: ", where readers look for it. Nothing
// when the text cannot be folded so.
std::optional<std::string> plainField(std::string_view name, std::string_view text,
                                      std::string_view newline) {
    std::string field(name);
    field += ": ";
    std::size_t lineLength = field.size();
    std::size_t start = 0;
    bool first = true;
    while (start <= text.size()) {
        std::size_t end = start;
        while (end < text.size() && !(text[end] == ' ' && end > 0 && text[end - 1] != ' ' &&
                                      end + 1 < text.size() && text[end + 1] != ' '))
            ++end;
        const std::string_view piece = text.substr(start, end - start);
        if (first) {
            first = false;
        } else if (lineLength + 1 + piece.size() <= maxHeaderLineLength) {
            field += ' ';
            lineLength += 1;
        } else {
            field += newline;
            field += ' ';
            lineLength = 1;
        }
        if (lineLength + piece.size() > maxHeaderLineLength)
            return std::nullopt;
        field += piece;
        lineLength += piece.size();
        start = end + 1;
    }
    return field;
}

// Splits at single spaces; empty when the text is not words separated by single spaces.
std::vector<std::string> plainWords(std::string_view text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        const std::string_view word = text.substr(start, end - start);
        if (!isPlainWord(word))
            return {};
        words.emplace_back(word);
        start = end + 1;
    }
    return words;
}

// RFC 2231 attribute-char: what a parameter value may hold without percent-encoding.
bool isAttributeChar(char c) {
    return isAsciiAlnum(c) || std::string_view("!#$&+-.^_`|~").find(c) != std::string_view::npos;
}

std::string percentEncoded(std::string_view character) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string result;
    for (const char c : character) {
        if (isAttributeChar(c)) {
            result += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            result += '%';
            result += hex[byte >> 4];
            result += hex[byte & 0x0F];
        }
    }
    return result;
}

} // namespace

std::vector<std::string> encodeWords(std::string_view text, std::size_t firstWordLength,
                                     std::size_t wordLength) {
    const auto usable = [](std::size_t length) {
        return length < smallestUsefulWord || length > maxEncodedWordLength ? maxEncodedWordLength
                                                                            : length;
    };
    const std::string clean = utf8::sanitized(text);
    if (std::optional<std::vector<std::string>> words =
            paddingFreeWords(clean, usable(firstWordLength), usable(wordLength)))
        return std::move(*words);
    // A text whose every cut leaves a word of other than a multiple of three bytes (one ASCII
    // character before a run of kanji, say) goes as "Q" words.
    const auto usableQ = [](std::size_t length) {
        const std::size_t smallest = qWordStart.size() + wordEnd.size() + 12; // four bytes as =XX
        return length < smallest || length > maxEncodedWordLength ? maxEncodedWordLength : length;
    };
    return qWords(clean, usableQ(firstWordLength), usableQ(wordLength));
}

std::string foldField(std::string_view name, const std::vector<std::string>& tokens,
                      std::string_view newline) {
    std::string field(name);
    field += ':';
    std::size_t lineLength = field.size();
    for (const std::string& token : tokens) {
        // A token goes on the current line when it fits, otherwise it starts the next one (so a
        // token longer than a line gets a line of its own, and no line is white space only).
        if (lineLength + 1 + token.size() > maxHeaderLineLength) {
            field += newline;
            lineLength = 0;
        }
        field += ' ';
        field += token;
        lineLength += 1 + token.size();
    }
    return field;
}

std::string unstructuredField(std::string_view name, std::string_view text,
                              std::string_view newline) {
    const std::string clean = withoutControls(text);
    if (clean.empty())
        return foldField(name, {}, newline);
    if (utf8::isAscii(clean) && !looksEncoded(clean)) {
        if (std::optional<std::string> field = plainField(name, clean, newline))
            return std::move(*field);
    }
    const std::size_t used = name.size() + 2; // "Name: " before the first word
    return foldField(
        name, encodeWords(clean, used < maxHeaderLineLength ? maxHeaderLineLength - used : 0),
        newline);
}

std::vector<std::string> phraseTokens(std::string_view displayName, std::size_t used) {
    const std::string clean = withoutControls(displayName);
    if (clean.empty())
        return {};
    if (utf8::isAscii(clean)) {
        std::vector<std::string> atoms = plainWords(clean);
        bool allAtoms = !atoms.empty();
        for (const std::string& atom : atoms) {
            for (const char c : atom)
                allAtoms = allAtoms && isAtext(c);
        }
        if (allAtoms)
            return atoms;
        std::string quoted = "\"";
        for (const char c : clean) {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        quoted += '"';
        if (used + quoted.size() <= maxHeaderLineLength && clean.find("=?") == std::string::npos)
            return {quoted};
    }
    return encodeWords(clean, used < maxHeaderLineLength ? maxHeaderLineLength - used : 0);
}

std::vector<std::string> extendedParameter(std::string_view name, std::string_view value) {
    const std::string clean = utf8::sanitized(value);
    const std::string charset = "UTF-8''";
    // Room on a line: one leading space and a trailing ";".
    const std::size_t room = maxHeaderLineLength - 2;

    std::string whole = std::string(name) + "*=" + charset;
    for (std::size_t pos = 0; pos < clean.size();) {
        const std::size_t length = utf8::characterLength(clean, pos);
        whole += percentEncoded(std::string_view(clean).substr(pos, length));
        pos += length;
    }
    if (whole.size() <= room)
        return {whole};

    std::vector<std::string> pieces;
    std::string piece;
    const auto startPiece = [&] {
        piece = std::string(name) + '*' + std::to_string(pieces.size()) + "*=";
        if (pieces.empty())
            piece += charset;
    };
    startPiece();
    std::size_t piecePrefix = piece.size();
    for (std::size_t pos = 0; pos < clean.size();) {
        const std::size_t length = utf8::characterLength(clean, pos);
        const std::string encoded = percentEncoded(std::string_view(clean).substr(pos, length));
        if (piece.size() + encoded.size() > room && piece.size() > piecePrefix) {
            pieces.push_back(piece);
            startPiece();
            piecePrefix = piece.size();
        }
        piece += encoded;
        pos += length;
    }
    pieces.push_back(piece);
    return pieces;
}

} // namespace fumikura::smtp
