// Fuzzes the dictionary address builder (dictionary/include/DictionaryAddress.h). The input is the
// word, read once as UTF-8 (as typed) and once as UTF-16 units (any text, lone surrogates
// included).
//
// Checked, for any word and every service's template:
// - The address is the template's text before the word's slot, the word, and the template's text
//   after it; the word part holds only unreserved ASCII and %XX escapes, so no "#", "&", "=",
//   "+", "/", space, line break or "%" of the word can end or split the query or the path.
// - The address is a valid URL (QUrl, strict mode) with the template's scheme, host and no
//   fragment, and the word part decodes back to exactly the word. A lone surrogate (half a
//   character, which has no UTF-8 form) comes back as "?", as Qt's UTF-8 encoder writes it; the
//   word boxes hand over whole characters only.

#include "DictionaryAddress.h"
#include "FuzzCheck.h"

#include <QString>
#include <QStringDecoder>
#include <QUrl>
#include <cstdint>

using namespace fumikura;
using fumikura::fuzz::escaped;

namespace {

bool isUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// The word as UTF-8 can carry it: each unpaired surrogate as "?", as QString::toUtf8() writes it.
QString representable(const QString& word) {
    QString out;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const QChar c = word[i];
        if (c.isHighSurrogate() && i + 1 < word.size() && word[i + 1].isLowSurrogate()) {
            out += c;
            out += word[++i];
        } else {
            out += c.isSurrogate() ? QChar(u'?') : c;
        }
    }
    return out;
}

void check(const DictionaryService& service, const QString& word) {
    const QString slot = QStringLiteral("{word}");
    const qsizetype at = service.addressTemplate.indexOf(slot);
    const QString start = service.addressTemplate.left(at);
    const QString end = service.addressTemplate.mid(at + slot.size());
    const QString address = dictionaryAddress(service, word);
    FUZZ_CHECK(address.startsWith(start) && address.endsWith(end) &&
                   address.size() >= start.size() + end.size(),
               "address " + escaped(address));

    const QString wordPart = address.mid(start.size(), address.size() - start.size() - end.size());
    const QByteArray ascii = wordPart.toLatin1();
    FUZZ_CHECK(QString::fromLatin1(ascii) == wordPart, "word part " + escaped(wordPart));
    for (qsizetype i = 0; i < ascii.size(); ++i) {
        if (ascii[i] == '%') {
            FUZZ_CHECK(i + 2 < ascii.size() && isHex(ascii[i + 1]) && isHex(ascii[i + 2]),
                       "bad escape in " + escaped(wordPart));
            i += 2;
        } else {
            FUZZ_CHECK(isUnreserved(ascii[i]), "raw character in " + escaped(wordPart));
        }
    }

    const QUrl url(address, QUrl::StrictMode);
    const QUrl blank(dictionaryAddress(service, QString()));
    FUZZ_CHECK(url.isValid(),
               "invalid URL " + escaped(address) + ": " + escaped(url.errorString()));
    FUZZ_CHECK(url.scheme() == blank.scheme() && url.authority() == blank.authority() &&
                   !url.hasFragment(),
               "URL parts of " + escaped(address));
    // Decoded as UTF-8 by hand: QUrl's own decoding turns noncharacters such as U+FFFF into
    // U+FFFD, which UTF-8 (and the service) carry like any other character. The decoder keeps a
    // leading U+FEFF, which QString::fromUtf8() would drop.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString decoded = utf8(QByteArray::fromPercentEncoding(ascii));
    FUZZ_CHECK(decoded == representable(word),
               "word " + escaped(word) + " came back as " + escaped(decoded));
}

void check(const QString& word) {
    for (const DictionaryService& service : dictionaryServices())
        check(service, word);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    QString units(qsizetype(size / 2), Qt::Uninitialized);
    for (std::size_t i = 0; i + 1 < size; i += 2)
        units[qsizetype(i / 2)] = QChar(char16_t(data[i] | data[i + 1] << 8));
    check(units);
    return 0;
}
