#pragma once

#include <QString>

namespace fumikura {

// The host of the online Japanese-language dictionary that the look-up asks. The path and query
// below are those of Infoseek's kokugo dictionary, so its host is the default; a build can name
// another host (and port) that answers the same path with -DFUMIKURA_DICTIONARY_HOST=….
inline const QString kDictionaryHost = QStringLiteral(FUMIKURA_DICTIONARY_HOST);

// The search address for `word`: "http://", `host`, "/Kokugo?pg=result_k.html&qt=", the word,
// "&sm=1&col=KO". The word goes in percent-encoded in UTF-8, every character but the unreserved
// ASCII letters, digits and "-._~": handed over raw, a "#" would end the query there, a "&" or
// "=" would split off a parameter of its own, a "%" would be read as the start of an escape,
// and a space or line break would make the address invalid, so the service would be asked for
// another word than the user's. The empty word gives "…&qt=&sm=1&col=KO". Nothing is trimmed.
QString dictionaryAddress(const QString& host, const QString& word);

} // namespace fumikura
