#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace fumikura {

// One online dictionary the look-up can ask: an address template with the word's slot "{word}".
struct DictionaryService {
    QString id;              // the name kept in the user's configuration: "kotobank"
    QString name;            // what the user reads: "コトバンク"
    QString addressTemplate; // "https://kotobank.jp/search?q={word}"
    bool offered;            // listed in the dictionary window's choice of services
};

// The services, in the order the dictionary window lists them. The last one is the address form
// the program started with (Infoseek's kokugo dictionary, closed since); it stays for a build
// whose distributor points its host elsewhere, and is not offered to the user.
const QList<DictionaryService>& dictionaryServices();

// The service named `id`, or nullptr when there is none of that name.
const DictionaryService* findDictionaryService(const QString& id);

// The build's default service (-DFUMIKURA_DICTIONARY_SERVICE=…, コトバンク unless a distributor
// chose another).
const DictionaryService& defaultDictionaryService();

// The search address for `word`: the service's template with the word in its slot. The word goes
// in percent-encoded in UTF-8, every character but the unreserved ASCII letters, digits and
// "-._~": handed over raw, a "#" would end the query there, a "&" or "=" would split off a
// parameter of its own, a "/" would add a path segment, a "%" would be read as the start of an
// escape, and a space or line break would make the address invalid, so the service would be asked
// for another word than the user's. The empty word leaves the slot empty. Nothing is trimmed.
QString dictionaryAddress(const DictionaryService& service, const QString& word);

// The host-redirect seam for tests: when FUMIKURA_DICTIONARY_TEST_HOST names a loopback address
// with a port ("127.0.0.1:8443", "localhost:8443", "[::1]:8443"), every dictionary address goes
// to that host and port instead, with its scheme, path and query unchanged; otherwise, or when the
// variable names any other host, `address` is returned as it is. Certificates are verified as
// always: a test trusts its own certificate the way a user would (in the user's certificate store).
QUrl redirectedForTests(const QUrl& address);

// The file in `configFolder` (the program's folder under $XDG_CONFIG_HOME) that keeps the chosen
// service: one line "service=<id>".
QString dictionaryChoiceFile(const QString& configFolder);

// The service chosen in `configFolder`; the build's default when none was chosen, or when the
// file cannot be read or names a service this build does not know.
const DictionaryService& loadDictionaryChoice(const QString& configFolder);

// Keeps `service` as the choice in `configFolder`, making the folder where missing; the file is
// replaced whole or not at all. Throws Failure, naming the file and the reason, when it cannot be
// written.
void saveDictionaryChoice(const QString& configFolder, const DictionaryService& service);

} // namespace fumikura
