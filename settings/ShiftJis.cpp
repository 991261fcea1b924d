#include "ShiftJis.h"

#include <memory>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

namespace fumikura {
namespace {

// ICU's alias for Microsoft's variant: 0x5C is the backslash and 0x8160 the full-width tilde, as
// Windows writes them.
constexpr const char* kConverterName = "windows-31j";

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openConverter() {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(kConverterName, &status));
    if (U_FAILURE(status))
        throw std::runtime_error("ICU has no windows-31j converter");
    return converter;
}

// ICU's stock substitution writes U+001A for some unassigned codes; the settings reader promises
// U+FFFD for every byte sequence it cannot map.
void toReplacementCharacter(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                            UConverterCallbackReason reason, UErrorCode* status) {
    if (reason > UCNV_IRREGULAR)
        return; // reset, close or clone: nothing to write
    *status = U_ZERO_ERROR;
    const UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

// ICU's windows-31j is IBM's table (ibm-943_P15A-2003), which turns three control codes round the
// IBM PC way: byte 1A is U+001C, 1C is U+007F and 7F is U+001A. Windows maps each of the three
// bytes to the code of the same value; these two turn them back.
char16_t fromIcuControl(char16_t c) {
    switch (c) {
    case 0x1C:
        return 0x1A;
    case 0x7F:
        return 0x1C;
    case 0x1A:
        return 0x7F;
    default:
        return c;
    }
}

char16_t toIcuControl(char16_t c) {
    switch (c) {
    case 0x1A:
        return 0x1C;
    case 0x1C:
        return 0x7F;
    case 0x7F:
        return 0x1A;
    default:
        return c;
    }
}

// Stops at every character without a code. ICU's own UCNV_FROM_U_CALLBACK_STOP lets the
// "default ignorable" ones (U+200B ZERO WIDTH SPACE, U+00AD SOFT HYPHEN, U+FEFF, …) pass and
// silently drops them, so a value would be saved without a character the user gave it.
void stopAtEveryUnmappable(const void*, UConverterFromUnicodeArgs*, const UChar*, int32_t, UChar32,
                           UConverterCallbackReason, UErrorCode*) {
    // The error code ICU set stays: the conversion ends here.
}

// The text (in ICU's form) that `bytes` give back, without the control codes turned round.
QString decodeAsIcu(QByteArrayView bytes) {
    Converter converter = openConverter();
    UErrorCode status = U_ZERO_ERROR;
    QString text(bytes.size(), Qt::Uninitialized);
    auto* target = reinterpret_cast<UChar*>(text.data());
    const char* source = bytes.data();
    ucnv_toUnicode(converter.get(), &target, target + text.size(), &source, source + bytes.size(),
                   nullptr, true, &status);
    text.truncate(target - reinterpret_cast<const UChar*>(text.constData()));
    return text;
}

// The index of the first character of `icuText` that the code page writes but does not give
// back: ICU uses its one-way mappings from private-use characters whatever the converter is told
// (U+F86F is written as 0x8782, which reads back as U+2116 "№"), so the value would be saved as
// another character. -1 when `bytes`, the text's encoding, give back every character.
qsizetype firstOneWay(QStringView icuText, QByteArrayView bytes) {
    if (decodeAsIcu(bytes) == icuText)
        return -1;
    // Rare: find the character, one at a time.
    Converter converter = openConverter();
    for (qsizetype i = 0; i < icuText.size();) {
        const qsizetype length = icuText[i].isHighSurrogate() && i + 1 < icuText.size() ? 2 : 1;
        const QStringView character = icuText.mid(i, length);
        char encoded[8];
        UErrorCode status = U_ZERO_ERROR;
        ucnv_resetFromUnicode(converter.get());
        const int32_t size =
            ucnv_fromUChars(converter.get(), encoded, sizeof encoded,
                            reinterpret_cast<const UChar*>(character.data()), length, &status);
        if (U_SUCCESS(status) && decodeAsIcu(QByteArrayView(encoded, size)) != character)
            return i;
        i += length;
    }
    return -1;
}

} // namespace

QString decodeShiftJis(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return {};
    Converter converter = openConverter();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), toReplacementCharacter, nullptr, nullptr, nullptr,
                        &status);
    // Every byte yields at most one UTF-16 unit in this code page.
    QString text(bytes.size(), Qt::Uninitialized);
    auto* target = reinterpret_cast<UChar*>(text.data());
    const auto* targetLimit = target + text.size();
    const char* source = bytes.data();
    ucnv_toUnicode(converter.get(), &target, targetLimit, &source, source + bytes.size(), nullptr,
                   true, &status);
    if (U_FAILURE(status))
        throw std::runtime_error("code page 932 decoding failed");
    text.truncate(target - reinterpret_cast<const UChar*>(text.constData()));
    for (QChar& c : text)
        c = QChar(fromIcuControl(c.unicode()));
    return text;
}

bool encodeShiftJis(const QString& text, QByteArray& out, QString* offending) {
    Converter converter = openConverter();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter.get(), stopAtEveryUnmappable, nullptr, nullptr, nullptr,
                          &status);
    QString icuText = text;
    for (QChar& c : icuText)
        c = QChar(toIcuControl(c.unicode()));
    QByteArray bytes(text.size() * 2 + 1, Qt::Uninitialized);
    char* target = bytes.data();
    const auto* source = reinterpret_cast<const UChar*>(icuText.constData());
    const auto* start = source;
    ucnv_fromUnicode(converter.get(), &target, bytes.data() + bytes.size(), &source,
                     source + icuText.size(), nullptr, true, &status);
    bytes.truncate(target - bytes.data());

    // What ICU stopped at; it has consumed it.
    UChar invalid[4];
    int8_t invalidLength = 0;
    if (U_FAILURE(status)) {
        invalidLength = sizeof invalid / sizeof invalid[0];
        UErrorCode ignored = U_ZERO_ERROR;
        ucnv_getInvalidUChars(converter.get(), invalid, &invalidLength, &ignored);
    }
    // The characters before it must come back as they were.
    const qsizetype converted = (source - start) - invalidLength;
    if (const qsizetype oneWay = firstOneWay(QStringView(icuText).first(converted), bytes);
        oneWay >= 0) {
        if (offending) {
            const qsizetype length = text[oneWay].isHighSurrogate() ? 2 : 1;
            *offending = text.mid(oneWay, length);
        }
        return false;
    }
    if (U_FAILURE(status)) {
        if (offending)
            *offending = QString(reinterpret_cast<const QChar*>(invalid), invalidLength);
        return false;
    }
    out = bytes;
    return true;
}

} // namespace fumikura
