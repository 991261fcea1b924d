#include "DictionaryAddress.h"

#include <QByteArray>

namespace fumikura {

QString dictionaryAddress(const QString& host, const QString& word) {
    // QByteArray::toPercentEncoding leaves only the unreserved characters as they are.
    const QByteArray encoded = word.toUtf8().toPercentEncoding();
    return QStringLiteral("http://") + host + QStringLiteral("/Kokugo?pg=result_k.html&qt=") +
           QString::fromLatin1(encoded) + QStringLiteral("&sm=1&col=KO");
}

} // namespace fumikura
