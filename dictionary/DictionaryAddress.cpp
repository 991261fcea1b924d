#include "DictionaryAddress.h"

#include "DurableFiles.h"
#include "Failure.h"
#include "RegularFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace fumikura {

namespace {

const QString kWordSlot = QStringLiteral("{word}");

// The services' addresses as their sites document them (see README.md, "The dictionary look-up").
const QList<DictionaryService> kServices = {
    {QStringLiteral("kotobank"), QStringLiteral("コトバンク"),
     QStringLiteral("https://kotobank.jp/search?q={word}"), true},
    {QStringLiteral("weblio"), QStringLiteral("Weblio国語辞典"),
     QStringLiteral("https://www.weblio.jp/content/{word}"), true},
    {QStringLiteral("wiktionary"), QStringLiteral("ウィクショナリー日本語版"),
     QStringLiteral("https://ja.wiktionary.org/wiki/Special:Search?search={word}"), true},
    {QStringLiteral("infoseek"), QStringLiteral("Infoseek国語辞典"),
     QStringLiteral(
         "http://jiten.www.infoseek.co.jp/Kokugo?pg=result_k.html&qt={word}&sm=1&col=KO"),
     false},
};

} // namespace

const QList<DictionaryService>& dictionaryServices() {
    return kServices;
}

const DictionaryService* findDictionaryService(const QString& id) {
    for (const DictionaryService& service : kServices)
        if (service.id == id)
            return &service;
    return nullptr;
}

const DictionaryService& defaultDictionaryService() {
    // CMake checks the name at configure time.
    return *findDictionaryService(QStringLiteral(FUMIKURA_DICTIONARY_SERVICE));
}

QString dictionaryAddress(const DictionaryService& service, const QString& word) {
    // QByteArray::toPercentEncoding leaves only the unreserved characters as they are.
    const QString encoded = QString::fromLatin1(word.toUtf8().toPercentEncoding());
    QString address = service.addressTemplate;
    return address.replace(kWordSlot, encoded);
}

QUrl redirectedForTests(const QUrl& address) {
    const QString target = qEnvironmentVariable("FUMIKURA_DICTIONARY_TEST_HOST");
    if (target.isEmpty())
        return address;
    const QUrl parsed(QStringLiteral("//") + target, QUrl::StrictMode);
    const QString host = parsed.host();
    static const QRegularExpression ipv4Loopback(QStringLiteral("^127(\\.[0-9]{1,3}){3}$"));
    const bool loopback = host == QStringLiteral("localhost") || host == QStringLiteral("::1") ||
                          ipv4Loopback.match(host).hasMatch();
    if (!parsed.isValid() || !loopback || parsed.port() <= 0 || !parsed.userInfo().isEmpty() ||
        !parsed.path().isEmpty())
        return address;
    QUrl redirected = address;
    redirected.setHost(host);
    redirected.setPort(parsed.port());
    return redirected;
}

QString dictionaryChoiceFile(const QString& configFolder) {
    return QDir(configFolder).filePath(QStringLiteral("dictionary.conf"));
}

const DictionaryService& loadDictionaryChoice(const QString& configFolder) {
    // A preference: whatever cannot be read as a regular file's short first line (a named pipe
    // would block the dictionary window for good) gives the default, without a word.
    const FileRead read = readFirstLine(
        QFile::encodeName(dictionaryChoiceFile(configFolder)).toStdString(), 4096, '\n');
    const QByteArray line = QByteArray::fromStdString(read.bytes).trimmed();
    if (read.ok() && line.startsWith("service="))
        if (const DictionaryService* chosen = findDictionaryService(QString::fromUtf8(line.mid(8))))
            return *chosen;
    return defaultDictionaryService();
}

void saveDictionaryChoice(const QString& configFolder, const DictionaryService& service) {
    const QString path = dictionaryChoiceFile(configFolder);
    const auto fail = [&](const QString& reason) {
        return Failure(QStringLiteral("辞書の選択を %1 に保存できませんでした%2。"
                                      "次に起動したときは前の辞書で調べます。")
                           .arg(path, reason));
    };
    std::string failed;
    if (const int error = makeFolders(QFile::encodeName(configFolder).toStdString(), failed))
        throw fail(QString::fromStdString(reasonText(error)));
    // QSaveFile writes where a symbolic link points, beside its target: a link to a device or a
    // named pipe (which a choice file never is) goes, so that the new file takes its place instead.
    const QFileInfo existing(path);
    if (existing.isSymLink() && existing.exists() && !existing.isFile())
        QFile::remove(path);
    // Unbuffered, so that every write reports its own failure (a buffered QSaveFile of Qt 6.4
    // reports a failed write as success).
    QSaveFile file(path);
    const QByteArray line = "service=" + service.id.toUtf8() + '\n';
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(line) != line.size() || !file.commit())
        throw fail(QStringLiteral("（%1）").arg(file.errorString()));
}

} // namespace fumikura
