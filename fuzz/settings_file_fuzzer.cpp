// Fuzzes the settings-file line rule and the code page 932 codec (settings/SettingsFile.h,
// settings/ShiftJis.h). The input is the bytes of a settings file; read as UTF-16 (little end
// first) the same bytes are also a value that the settings window could be asked to save.
//
// Checked, for any bytes:
// - decodeShiftJis() agrees with a reference decoder written here from the structure of code page
//   932: single bytes 00-7F are ASCII and A1-DF half-width katakana, as in Microsoft's table; a
//   lead byte (81-9F, E0-FC) with a trail byte (40-7E, 80-FC) is one character, or one U+FFFD when
//   the pair is unassigned; every other byte is one U+FFFD and the byte after it is read afresh.
//   The two-byte characters come from ICU's table, looked up one pair at a time.
// - settingsValue() is the decoding of the bytes up to the first CR.
// - decode, encode, decode gives the same text: the decoded text encodes exactly when it holds no
//   U+FFFD (the only character decoding makes that the code page lacks), and without it the
//   text comes back unchanged, also through a settings file written with settingsFileBytes().
// - encodeShiftJis() refuses exactly the texts that hold a character no byte sequence decodes to,
//   names the first such character (a whole surrogate pair where there is one), and leaves its
//   output untouched; settingsFileBytes() then throws a Failure that names the character and its
//   code point.

#include "Failure.h"
#include "FuzzCheck.h"
#include "SettingsFile.h"
#include "ShiftJis.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <unicode/ucnv.h>

using namespace fumikura;
using fumikura::fuzz::escaped;

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isLead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool isTrail(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// The two-byte characters of code page 932 and the set of characters any byte sequence decodes
// to. Built once from ICU, one pair at a time, with ICU's stop callback: a pair ICU cannot map is
// unassigned.
struct CodePage {
    std::array<char16_t, 0x10000> pair{}; // lead << 8 | trail → character, 0 when unassigned
    std::array<bool, 0x10000> decodable{};

    CodePage() {
        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(
            ucnv_open("windows-31j", &status), &ucnv_close);
        if (U_FAILURE(status))
            std::abort();
        ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                            &status);
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                if (!isLead(lead) || !isTrail(trail))
                    continue;
                const char bytes[2] = {char(lead), char(trail)};
                UChar out[4];
                status = U_ZERO_ERROR;
                ucnv_resetToUnicode(converter.get());
                const int32_t length = ucnv_toUChars(converter.get(), out, 4, bytes, 2, &status);
                if (U_SUCCESS(status) && length == 1 && out[0] != kReplacement) {
                    pair[lead << 8 | trail] = out[0];
                    decodable[out[0]] = true;
                }
            }
        }
        for (char16_t c = 0; c < 0x80; ++c)
            decodable[c] = true;
        for (char16_t c = 0xFF61; c <= 0xFF9F; ++c)
            decodable[c] = true;
    }

    QString decode(QByteArrayView bytes) const {
        QString text;
        for (qsizetype i = 0; i < bytes.size();) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b < 0x80) {
                text += QChar(char16_t(b));
                ++i;
            } else if (b >= 0xA1 && b <= 0xDF) {
                text += QChar(char16_t(0xFF61 + (b - 0xA1)));
                ++i;
            } else if (isLead(b) && i + 1 < bytes.size() &&
                       isTrail(static_cast<unsigned char>(bytes[i + 1]))) {
                const char16_t c = pair[b << 8 | static_cast<unsigned char>(bytes[i + 1])];
                text += QChar(c ? c : kReplacement);
                i += 2;
            } else {
                text += QChar(kReplacement);
                ++i;
            }
        }
        return text;
    }
};

const CodePage& codePage() {
    static const CodePage table;
    return table;
}

// The first character of `text` that no byte sequence decodes to, as its UTF-16 units; empty
// when every character has a code.
QString firstWithoutCode(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            return text.mid(i, 2); // outside the basic plane: code page 932 has none of them
        if (c.isSurrogate() || !codePage().decodable[c.unicode()])
            return QString(c);
    }
    return {};
}

QString codePointName(const QString& character) {
    const char32_t point = character.size() == 2
                               ? QChar::surrogateToUcs4(character[0], character[1])
                               : char32_t(character[0].unicode());
    return QStringLiteral("U+%1").arg(QString::number(point, 16).toUpper(), 4, u'0');
}

// Encodes `text` and checks the outcome against the set of characters with a code.
void checkEncoding(const QString& text) {
    const QString missing = firstWithoutCode(text);
    QByteArray out = "untouched";
    QString offending;
    const bool ok = encodeShiftJis(text, out, &offending);
    FUZZ_CHECK(ok == missing.isEmpty(),
               "text " + escaped(text) +
                   (ok ? " was encoded" : " was refused for " + escaped(offending)));
    if (ok) {
        // Decoded the reference way, the bytes give back the very text.
        FUZZ_CHECK(codePage().decode(out) == text,
                   "text " + escaped(text) + " encoded as " + escaped(out.toStdString()));
        FUZZ_CHECK(decodeShiftJis(out) == text, "text " + escaped(text));
        const QByteArray file = settingsFileBytes(text);
        FUZZ_CHECK(file == out + "\r\n", "file bytes " + escaped(file.toStdString()));
        const qsizetype cr = text.indexOf(u'\r');
        FUZZ_CHECK(settingsValue(file) == (cr < 0 ? text : text.first(cr)),
                   "value " + escaped(text) + " read back as " + escaped(settingsValue(file)));
        return;
    }
    FUZZ_CHECK(offending == missing, "text " + escaped(text) + " refused for " +
                                         escaped(offending) + ", not " + escaped(missing));
    FUZZ_CHECK(out == "untouched", "output changed to " + escaped(out.toStdString()));
    try {
        settingsFileBytes(text);
        FUZZ_CHECK(false, "settingsFileBytes accepted " + escaped(text));
    } catch (const Failure& failure) {
        const QString named = QStringLiteral("「%1」（%2）").arg(missing, codePointName(missing));
        FUZZ_CHECK(failure.message().contains(named),
                   "message " + escaped(failure.message()) + " does not name " + escaped(named));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // Decoding: the reference decoder, and the line rule.
    const QString decoded = decodeShiftJis(bytes);
    const QString expected = codePage().decode(bytes);
    FUZZ_CHECK(decoded == expected, "bytes " + escaped(bytes.toByteArray().toStdString()) +
                                        " decoded as " + escaped(decoded) + ", expected " +
                                        escaped(expected));
    const qsizetype cr = bytes.indexOf('\r');
    const QByteArrayView line = cr < 0 ? bytes : bytes.first(cr);
    const QString value = settingsValue(bytes);
    FUZZ_CHECK(value == codePage().decode(line),
               "value " + escaped(value) + " of " + escaped(bytes.toByteArray().toStdString()));

    // decode∘encode∘decode: with and without the replacement characters.
    checkEncoding(decoded);
    QString clean = decoded;
    clean.remove(QChar(kReplacement));
    checkEncoding(clean);

    // The bytes as UTF-16: any text at all, lone surrogates included.
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text[qsizetype(i / 2)] = QChar(char16_t(data[i] | data[i + 1] << 8));
    checkEncoding(text);
    return 0;
}
