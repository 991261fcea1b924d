#pragma once

#include <string_view>

// Telling the charset of a text file from its bytes, so that a text attachment is labelled with
// the charset its reader needs to show it. Pure: no locale, no library state.
namespace fumikura::smtp {

// The charsets a text attachment is sent in. The labels (charsetLabel()) are the ones Python's
// email package, GMime (and so the readers on glibc's iconv: mutt, Claws, Sylpheed), Perl's Encode
// and Thunderbird (the WHATWG labels) all decode alike.
enum class TextCharset {
    Unknown,    // none of these: the file goes as application/octet-stream, as it is
    Utf8,       // well-formed UTF-8, ASCII included
    ShiftJis,   // Shift_JIS within JIS X 0201 and JIS X 0208, which every reader decodes
    Windows932, // Windows' code page 932: Shift_JIS with the NEC and IBM extensions (①, Ⅲ, ㈱,
                // 髙, 﨑, …), which strict Shift_JIS decoders lose
};

// The charset parameter for `charset`: "UTF-8", "Shift_JIS" or "MS932" ("Windows-31J", its
// registered name, is unknown to Python and GMime; "CP932" to Thunderbird); empty for Unknown.
std::string_view charsetLabel(TextCharset charset);

// Tells the charset of a file fed to it piece by piece, in pieces of any size (a character may
// be split between two pieces), without keeping any of them: UTF-8 and Shift_JIS are each checked
// in full by a small state machine.
//
// - A file that is well-formed UTF-8 is UTF-8: ASCII is too, and long Japanese text in Shift_JIS is
//   practically never well-formed UTF-8.
// - Otherwise, a file that is well-formed Shift_JIS is ShiftJis, or Windows932 when it holds a
//   character of code page 932's extensions or of its user-defined area; the cells are exactly
//   those glibc's SHIFT_JIS and CP932 converters (and Python's shift_jis and cp932 codecs) decode.
//   Code page 932's single bytes 0x80, 0xA0 and 0xFD–0xFF, which stand for no character, are not.
// - A control character other than TAB, LF, FF and CR (NUL above all, as in UTF-16, which MIME
//   does not allow for text; ESC, as in ISO-2022-JP, which neither label would describe) makes the
//   file Unknown, and so does a character cut off at the end.
class TextCharsetDetector {
public:
    // Looks at the next bytes of the file.
    void feed(std::string_view bytes);

    // True once no further bytes can make the file one of the charsets: feeding more is useless.
    bool ruledOut() const { return control_ || (!utf8_ && !shiftJis_); }

    // The charset of the bytes fed so far, taken as the whole file.
    TextCharset charset() const;

private:
    void stepUtf8(unsigned char byte);
    void stepShiftJis(unsigned char byte);

    bool control_ = false;

    bool utf8_ = true;
    int utf8Pending_ = 0;          // continuation bytes the character still needs
    unsigned char utf8Low_ = 0x80; // the range of the next continuation byte
    unsigned char utf8High_ = 0xBF;

    bool shiftJis_ = true;
    bool extended_ = false; // a character that only code page 932 has
    int shiftJisLead_ = -1; // the first byte of a character of two, until the second comes
};

// The charset of a whole file's `bytes` (see TextCharsetDetector).
TextCharset detectTextCharset(std::string_view bytes);

} // namespace fumikura::smtp
