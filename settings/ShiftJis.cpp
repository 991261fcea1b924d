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
    ucnv_fromUnicode(converter.get(), &target, bytes.data() + bytes.size(), &source,
                     source + icuText.size(), nullptr, true, &status);
    if (U_FAILURE(status)) {
        if (offending) {
            UChar invalid[4];
            int8_t length = sizeof invalid / sizeof invalid[0];
            UErrorCode ignored = U_ZERO_ERROR;
            ucnv_getInvalidUChars(converter.get(), invalid, &length, &ignored);
            *offending = QString(reinterpret_cast<const QChar*>(invalid), length);
        }
        return false;
    }
    bytes.truncate(target - bytes.data());
    out = bytes;
    return true;
}

} // namespace fumikura
