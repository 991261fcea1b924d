// Fuzzes the rule layer of the reading conversion (reading/ReadingRules.h and the number rules
// under it), without MeCab: the words a dictionary would find are made from the input.
//
// The input is a text in UTF-8, then optionally 0x1F and the words: four bytes each, for the gap
// to the word before (or, with the top bit, a step back into it, so that words overlap), the
// length (0 and lengths past the end included), the number class, and the reading (katakana
// made from the byte). Without words, the text is cut into runs of one kind of character (kanji,
// katakana, hiragana, digits, other), as MeCab cuts unknown text, and digit and kanji-numeral
// runs are numerals.
//
// Checked, for any text and words:
// - fold(): one entry of `origin` per unit and one more, rising, from 0 to the text's length,
//   each unit from one original unit (two for a half-width kana with its voiced mark); no
//   full-width ASCII letter or digit and no half-width katakana is left; other units unchanged.
// - toHiragana(): the same length; only the katakana ァ…ヶ, ヽ and ヾ change, each to its
//   hiragana; doing it twice changes nothing more.
// - assemble() with no words gives the text back as it is.
// - assemble() never reads outside the text or the words (AddressSanitizer), and ASCII outside the
//   digits, "." and "," (the only ASCII a number reading may replace) comes out exactly, in order,
//   when no word puts such ASCII together with kanji in one word.
// - For a text without kanji and digits, where no number rule can apply, the result is exactly the
//   text with every word's kana in hiragana (from the folded text) and everything else as the
//   user wrote it.

#include "FuzzCheck.h"
#include "ReadingRules.h"

#include <QString>
#include <cstdint>
#include <string_view>
#include <vector>

using namespace fumikura::reading;
using fumikura::fuzz::escaped;

namespace {

bool isFullWidthAscii(char16_t u) {
    return (u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF3A) ||
           (u >= 0xFF41 && u <= 0xFF5A);
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isKanjiNumeral(QChar c) {
    return QStringView(u"〇一二三四五六七八九十百千万億兆何").contains(c);
}

// A character a number reading may stand for: digits and their separators.
bool isNumberAscii(QChar c) {
    return isDigit(c) || c == u'.' || c == u',';
}

QString keptAscii(QStringView text) {
    QString out;
    for (const QChar c : text)
        if (c.unicode() < 0x80 && !isNumberAscii(c))
            out += c;
    return out;
}

// A kanji, by code point: the unified ideographs with extension A, the compatibility ideographs
// and the supplementary planes' ideographs (𠮷). Variant kanji fold to a unified one.
bool isIdeograph(char32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF);
}

char32_t codePointAt(const QString& text, qsizetype i) {
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[i], text[i + 1]);
    return text[i].unicode();
}

void checkFold(const QString& original, const FoldedText& folded) {
    FUZZ_CHECK(folded.origin.size() == std::size_t(folded.text.size()) + 1,
               "origin of " + escaped(original));
    FUZZ_CHECK(folded.origin.front() == 0 && folded.origin.back() == original.size(),
               "origin ends of " + escaped(original));
    for (qsizetype i = 0; i < folded.text.size(); ++i) {
        const qsizetype from = folded.origin[std::size_t(i)];
        const qsizetype span = folded.origin[std::size_t(i) + 1] - from;
        const char16_t u = folded.text[i].unicode();
        const char16_t o = original[from].unicode();
        const char32_t code = codePointAt(original, from);
        // A variant kanji folds to a unified one, which may take one unit where it took two.
        const bool variant = u != o && isIdeograph(code) && isIdeograph(u);
        FUZZ_CHECK(span == 1 ||
                       (span == 2 && o >= 0xFF61 && o <= 0xFF9F &&
                        (original[from + 1] == u'\xFF9E' || original[from + 1] == u'\xFF9F')) ||
                       (span == 2 && variant && code > 0xFFFF),
                   "span " + std::to_string(span) + " at " + std::to_string(i) + " of " +
                       escaped(original));
        FUZZ_CHECK(!isFullWidthAscii(u) && !(u >= 0xFF61 && u <= 0xFF9F),
                   "unit " + std::to_string(i) + " left unfolded in " + escaped(folded.text));
        if (isFullWidthAscii(o))
            FUZZ_CHECK(u == o - 0xFEE0, "full-width " + escaped(original));
        else if (!(o >= 0xFF61 && o <= 0xFF9F))
            FUZZ_CHECK(u == o || variant,
                       "unit " + std::to_string(i) + " changed in " + escaped(original));
    }
}

void checkHiragana(const QString& text) {
    const QString hiragana = toHiragana(text);
    FUZZ_CHECK(hiragana.size() == text.size(), "length of " + escaped(text));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        const bool katakana = (u >= 0x30A1 && u <= 0x30F6) || u == 0x30FD || u == 0x30FE;
        FUZZ_CHECK(hiragana[i].unicode() == (katakana ? u - 0x60 : u),
                   "unit " + std::to_string(i) + " of " + escaped(text) + " became " +
                       escaped(hiragana));
    }
    FUZZ_CHECK(toHiragana(hiragana) == hiragana, "twice: " + escaped(text));
}

enum class Kind { Kanji, Katakana, Hiragana, Digit, Other };

Kind kindOf(QChar c) {
    if (isKanji(c))
        return Kind::Kanji;
    if (isDigit(c))
        return Kind::Digit;
    if (isKana(c))
        return c.unicode() >= 0x30A0 ? Kind::Katakana : Kind::Hiragana;
    return Kind::Other;
}

std::vector<Morpheme> runs(const QString& folded) {
    std::vector<Morpheme> words;
    for (qsizetype i = 0; i < folded.size();) {
        const Kind kind = kindOf(folded[i]);
        qsizetype end = i + 1;
        while (end < folded.size() && kindOf(folded[end]) == kind)
            ++end;
        Morpheme m{i, end, {}, kind == Kind::Digit};
        if (kind == Kind::Kanji) {
            bool numeral = true;
            for (qsizetype j = i; j < end; ++j)
                numeral = numeral && isKanjiNumeral(folded[j]);
            m.numeral = numeral;
            m.reading = QStringLiteral("カンジ");
        }
        words.push_back(m);
        i = end;
    }
    return words;
}

std::vector<Morpheme> wordsFrom(std::string_view bytes) {
    std::vector<Morpheme> words;
    qsizetype end = 0;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        const auto b = [&](std::size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
        Morpheme m;
        const qsizetype step = b(0) & 0x07;
        m.begin = b(0) & 0x80 ? end - step : end + step;
        m.end = m.begin + (b(1) & 0x0F);
        m.numeral = b(2) & 1;
        for (int k = 0; k < (b(2) >> 1 & 0x07); ++k)
            m.reading += QChar(char16_t(0x30A1 + (b(3) + 7 * k) % 0x5C));
        words.push_back(m);
        end = m.end;
    }
    return words;
}

// The words the assembler uses, as it picks them: in order, inside the text, not empty.
std::vector<Morpheme> usable(const std::vector<Morpheme>& words, qsizetype length) {
    std::vector<Morpheme> out;
    qsizetype pos = 0;
    for (const Morpheme& m : words) {
        if (m.begin < pos || m.end <= m.begin || m.end > length)
            continue;
        out.push_back(m);
        pos = m.end;
    }
    return out;
}

// The reading of a text in which no number rule applies.
QString plainReading(const QString& original, const FoldedText& folded,
                     const std::vector<Morpheme>& words) {
    const auto originalOf = [&](qsizetype b, qsizetype e) {
        return original.mid(folded.origin[std::size_t(b)],
                            folded.origin[std::size_t(e)] - folded.origin[std::size_t(b)]);
    };
    QString out;
    qsizetype pos = 0;
    for (const Morpheme& m : usable(words, folded.text.size())) {
        out += originalOf(pos, m.begin);
        for (qsizetype i = m.begin; i < m.end; ++i)
            out += isKana(folded.text[i]) ? toHiragana(QStringView(folded.text).mid(i, 1))
                                          : originalOf(i, i + 1);
        pos = m.end;
    }
    return out + originalOf(pos, folded.text.size());
}

void checkAssemble(const QString& original, const FoldedText& folded,
                   const std::vector<Morpheme>& words) {
    const QString reading = assemble(original, folded, words);

    bool mixed = false;
    for (const Morpheme& m : usable(words, folded.text.size())) {
        bool kanji = false, ascii = false;
        for (qsizetype i = m.begin; i < m.end; ++i) {
            kanji = kanji || isKanji(folded.text[i]);
            ascii = ascii || (folded.text[i].unicode() < 0x80 && !isNumberAscii(folded.text[i]));
        }
        mixed = mixed || (kanji && ascii);
    }
    if (!mixed) {
        FUZZ_CHECK(keptAscii(reading) == keptAscii(original),
                   "ASCII of " + escaped(original) + " not kept in " + escaped(reading));
    }

    bool numbers = false;
    for (const QChar c : folded.text)
        numbers = numbers || isKanji(c) || isDigit(c);
    if (!numbers) {
        const QString expected = plainReading(original, folded, words);
        FUZZ_CHECK(reading == expected, "text " + escaped(original) + " read as " +
                                            escaped(reading) + ", expected " + escaped(expected));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> parts = fumikura::fuzz::fields(input, '\x1F', 2);
    const QString original = QString::fromUtf8(parts[0].data(), qsizetype(parts[0].size()));

    const FoldedText folded = fold(original);
    checkFold(original, folded);
    checkHiragana(original);
    checkHiragana(folded.text);
    FUZZ_CHECK(assemble(original, folded, {}) == original, "no words: " + escaped(original));

    checkAssemble(original, folded, runs(folded.text));
    if (parts.size() > 1)
        checkAssemble(original, folded, wordsFrom(parts[1]));
    return 0;
}
