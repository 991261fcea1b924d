#include "TextCharset.h"

#include <array>
#include <cstdint>

namespace fumikura::smtp {

namespace {

enum Cell : std::uint8_t { NoCharacter, Jis, Extension };

// The two-byte characters of Shift_JIS and code page 932: for each run of first bytes, a run of
// second bytes that all hold characters. JIS X 0208 has gaps in its rows of symbols (first bytes
// 0x81–0x84) and after its last kanji (0x98 0x72, 0xEA 0xA4); code page 932 adds the NEC special
// characters (0x87), the NEC-selected IBM extensions (0xED, 0xEE), the user-defined area
// (0xF0–0xF9) and the IBM extensions (0xFA–0xFC).
struct Cells {
    std::uint8_t firstLead, lastLead, firstTrail, lastTrail;
    Cell cell;
};
constexpr Cells cellRuns[] = {
    {0x81, 0x81, 0x40, 0x7E, Jis},       {0x81, 0x81, 0x80, 0xAC, Jis},
    {0x81, 0x81, 0xB8, 0xBF, Jis},       {0x81, 0x81, 0xC8, 0xCE, Jis},
    {0x81, 0x81, 0xDA, 0xE8, Jis},       {0x81, 0x81, 0xF0, 0xF7, Jis},
    {0x81, 0x81, 0xFC, 0xFC, Jis},       {0x82, 0x82, 0x4F, 0x58, Jis},
    {0x82, 0x82, 0x60, 0x79, Jis},       {0x82, 0x82, 0x81, 0x9A, Jis},
    {0x82, 0x82, 0x9F, 0xF1, Jis},       {0x83, 0x83, 0x40, 0x7E, Jis},
    {0x83, 0x83, 0x80, 0x96, Jis},       {0x83, 0x83, 0x9F, 0xB6, Jis},
    {0x83, 0x83, 0xBF, 0xD6, Jis},       {0x84, 0x84, 0x40, 0x60, Jis},
    {0x84, 0x84, 0x70, 0x7E, Jis},       {0x84, 0x84, 0x80, 0x91, Jis},
    {0x84, 0x84, 0x9F, 0xBE, Jis},       {0x88, 0x88, 0x9F, 0xFC, Jis},
    {0x89, 0x97, 0x40, 0x7E, Jis},       {0x89, 0x97, 0x80, 0xFC, Jis},
    {0x98, 0x98, 0x40, 0x72, Jis},       {0x98, 0x98, 0x9F, 0xFC, Jis},
    {0x99, 0x9F, 0x40, 0x7E, Jis},       {0x99, 0x9F, 0x80, 0xFC, Jis},
    {0xE0, 0xE9, 0x40, 0x7E, Jis},       {0xE0, 0xE9, 0x80, 0xFC, Jis},
    {0xEA, 0xEA, 0x40, 0x7E, Jis},       {0xEA, 0xEA, 0x80, 0xA4, Jis},
    {0x87, 0x87, 0x40, 0x5D, Extension}, {0x87, 0x87, 0x5F, 0x75, Extension},
    {0x87, 0x87, 0x7E, 0x7E, Extension}, {0x87, 0x87, 0x80, 0x9C, Extension},
    {0xED, 0xED, 0x40, 0x7E, Extension}, {0xED, 0xED, 0x80, 0xFC, Extension},
    {0xEE, 0xEE, 0x40, 0x7E, Extension}, {0xEE, 0xEE, 0x80, 0xEC, Extension},
    {0xEE, 0xEE, 0xEF, 0xFC, Extension}, {0xF0, 0xFB, 0x40, 0x7E, Extension},
    {0xF0, 0xFB, 0x80, 0xFC, Extension}, {0xFC, 0xFC, 0x40, 0x4B, Extension},
};

// The same as a table indexed by (first byte - 0x80) * 0xC0 + (second byte - 0x40).
constexpr std::size_t trailCount = 0xC0;
constexpr auto cellTable = [] {
    std::array<Cell, 0x80 * trailCount> table{};
    for (const Cells& run : cellRuns) {
        for (unsigned lead = run.firstLead; lead <= run.lastLead; ++lead) {
            for (unsigned trail = run.firstTrail; trail <= run.lastTrail; ++trail)
                table[(lead - 0x80) * trailCount + (trail - 0x40)] = run.cell;
        }
    }
    return table;
}();

Cell cellOf(unsigned char lead, unsigned char trail) {
    if (lead < 0x80 || trail < 0x40)
        return NoCharacter;
    return cellTable[static_cast<std::size_t>(lead - 0x80) * trailCount + (trail - 0x40)];
}

// The control characters a text file may hold: TAB, LF, FF and CR.
bool isTextControl(unsigned char byte) {
    return byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r';
}

} // namespace

std::string_view charsetLabel(TextCharset charset) {
    switch (charset) {
    case TextCharset::Utf8:
        return "UTF-8";
    case TextCharset::ShiftJis:
        return "Shift_JIS";
    case TextCharset::Windows932:
        return "MS932";
    case TextCharset::Unknown:
        break;
    }
    return {};
}

void TextCharsetDetector::feed(std::string_view bytes) {
    for (const char c : bytes) {
        if (ruledOut())
            return;
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && !isTextControl(byte)) || byte == 0x7F) {
            control_ = true;
            return;
        }
        if (utf8_)
            stepUtf8(byte);
        if (shiftJis_)
            stepShiftJis(byte);
    }
}

// UTF-8 as Unicode's table of well-formed byte sequences has it: no over-long forms, no
// surrogates, nothing above U+10FFFF.
void TextCharsetDetector::stepUtf8(unsigned char byte) {
    if (utf8Pending_ > 0) {
        utf8_ = byte >= utf8Low_ && byte <= utf8High_;
        --utf8Pending_;
        utf8Low_ = 0x80;
        utf8High_ = 0xBF;
    } else if (byte >= 0xC2 && byte <= 0xDF) {
        utf8Pending_ = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        utf8Pending_ = 2;
        if (byte == 0xE0)
            utf8Low_ = 0xA0;
        else if (byte == 0xED)
            utf8High_ = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        utf8Pending_ = 3;
        if (byte == 0xF0)
            utf8Low_ = 0x90;
        else if (byte == 0xF4)
            utf8High_ = 0x8F;
    } else {
        utf8_ = byte < 0x80;
    }
}

// Shift_JIS: ASCII, half-width katakana (0xA1–0xDF), or a first byte (0x81–0x9F, 0xE0–0xFC) and a
// second that together name a character.
void TextCharsetDetector::stepShiftJis(unsigned char byte) {
    if (shiftJisLead_ >= 0) {
        const Cell cell = cellOf(static_cast<unsigned char>(shiftJisLead_), byte);
        shiftJis_ = cell != NoCharacter;
        extended_ = extended_ || cell == Extension;
        shiftJisLead_ = -1;
    } else if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) {
        shiftJisLead_ = byte;
    } else {
        shiftJis_ = byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF);
    }
}

TextCharset TextCharsetDetector::charset() const {
    if (control_)
        return TextCharset::Unknown;
    if (utf8_ && utf8Pending_ == 0)
        return TextCharset::Utf8;
    if (shiftJis_ && shiftJisLead_ < 0)
        return extended_ ? TextCharset::Windows932 : TextCharset::ShiftJis;
    return TextCharset::Unknown;
}

TextCharset detectTextCharset(std::string_view bytes) {
    TextCharsetDetector detector;
    detector.feed(bytes);
    return detector.charset();
}

} // namespace fumikura::smtp
