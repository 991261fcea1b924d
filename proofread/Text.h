#pragma once

#include <QString>

namespace fumikura::proofread {

// Small text helpers the rules share.

// A CJK ideograph (漢字), 々 included.
inline bool isKanji(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || u == u'々' ||
           (u >= 0xF900 && u <= 0xFAFF) || c.isSurrogate();
}

inline bool containsKanji(QStringView text) {
    for (QChar c : text)
        if (isKanji(c))
            return true;
    return false;
}

// The number of Unicode characters (code points) in the first `units` UTF-16 units of `text`.
inline qsizetype characterCount(QStringView text, qsizetype units) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < units && i < text.size(); ++i)
        if (!text[i].isLowSurrogate() || i == 0 || !text[i - 1].isHighSurrogate())
            ++count;
    return count;
}

} // namespace fumikura::proofread
