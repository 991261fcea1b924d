#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace fumikura {

// Code page 932 (Windows-31J, the Shift_JIS of Japanese Windows), the encoding of the settings
// files. Decoding never fails: a byte sequence that is not valid code page 932 becomes U+FFFD.
QString decodeShiftJis(QByteArrayView bytes);

// Encodes text to code page 932. Returns false, leaving `out` untouched, when a character has no
// code in it; `offending` then holds that character (a whole surrogate pair where there is one).
bool encodeShiftJis(const QString& text, QByteArray& out, QString* offending = nullptr);

} // namespace fumikura
