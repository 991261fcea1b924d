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
    return text;
}

bool encodeShiftJis(const QString& text, QByteArray& out, QString* offending) {
    Converter converter = openConverter();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
    QByteArray bytes(text.size() * 2 + 1, Qt::Uninitialized);
    char* target = bytes.data();
    const auto* source = reinterpret_cast<const UChar*>(text.constData());
    ucnv_fromUnicode(converter.get(), &target, bytes.data() + bytes.size(), &source,
                     source + text.size(), nullptr, true, &status);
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
