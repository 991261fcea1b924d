// The search address of each dictionary service: the template's text around the word's slot, and
// the word between them percent-encoded in UTF-8, so that the service is asked for exactly the
// user's word. The user's choice of service, kept across runs; the host-redirect seam of tests.

#include "DictionaryAddress.h"

#include "Failure.h"
#include "HostileFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace fumikura;
using fumikura::testing::HangGuard;
using fumikura::testing::privateZeroDevice;

namespace {

// One parameter of the address test: a name that gtest uses in the test's name and when printing,
// the raw word, and the exact text expected in the template's slot.
struct AddressCase {
    const char* name;
    QString word;
    QString encoded;
};

// gtest prints the case by its name instead of dumping the bytes of its two QStrings.
void PrintTo(const AddressCase& c, std::ostream* out) {
    *out << c.name;
}

// The word as the service reads it back: the query item or the last path segment that holds it.
QString wordIn(const DictionaryService& service, const QUrl& url) {
    const QUrlQuery query(url);
    // The query keys are tried in this order, and the first one present gives the fully decoded
    // word. Each service's template uses one of them, except the one whose word sits in the path.
    for (const char* key : {"q", "search", "qt"})
        if (query.hasQueryItem(QLatin1String(key)))
            return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
    // Reaching this line for any service other than the path-based one fails the test, so a new
    // template with an unknown key cannot pass unnoticed.
    EXPECT_EQ(service.id, QStringLiteral("weblio"));
    // The prefix "/content/" has 9 characters: for "/content/C#" the path decodes and mid(9) gives
    // "C#".
    return url.path(QUrl::FullyDecoded).mid(QStringLiteral("/content/").size());
}

class DictionaryAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(DictionaryAddressTest, everyServiceGetsTheWordEncodedInItsSlot) {
    const AddressCase& c = GetParam();
    // The template with the slot in the middle shows that the text after the word is kept intact
    // as well.
    const QMap<QString, QString> expected = {
        {QStringLiteral("kotobank"), QStringLiteral("https://kotobank.jp/search?q=") + c.encoded},
        {QStringLiteral("weblio"), QStringLiteral("https://www.weblio.jp/content/") + c.encoded},
        {QStringLiteral("wiktionary"),
         QStringLiteral("https://ja.wiktionary.org/wiki/Special:Search?search=") + c.encoded},
        {QStringLiteral("infoseek"),
         QStringLiteral("http://jiten.www.infoseek.co.jp/Kokugo?pg=result_k.html&qt=") + c.encoded +
             QStringLiteral("&sm=1&col=KO")},
    };
    // Requiring equal sizes means a service added without an expected address fails.
    // expected.value() of an unknown id would give an empty string, which no address equals.
    ASSERT_EQ(dictionaryServices().size(), expected.size());
    for (const DictionaryService& service : dictionaryServices()) {
        SCOPED_TRACE(service.id.toStdString());
        const QString address = dictionaryAddress(service, c.word);
        EXPECT_EQ(address, expected.value(service.id));

        // A browser that reads the address finds no fragment, the template's other keys, and the
        // word back unchanged.
        const QUrl url(address, QUrl::StrictMode);
        ASSERT_TRUE(url.isValid()) << url.errorString().toStdString();
        // A "#" left raw in the word would start a fragment; the "hash" case checks that it does
        // not.
        EXPECT_TRUE(url.fragment().isNull());
        EXPECT_EQ(wordIn(service, url), c.word);
        if (service.id == QStringLiteral("infoseek")) {
            const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
            // A raw "&" or "=" in the word would add a query item, so the count stays at four only
            // if both are encoded, as the "ampersand" case checks.
            ASSERT_EQ(items.size(), 4);
            EXPECT_EQ(items[0], qMakePair(QStringLiteral("pg"), QStringLiteral("result_k.html")));
            EXPECT_EQ(items[1].first, QStringLiteral("qt"));
            EXPECT_EQ(items[2], qMakePair(QStringLiteral("sm"), QStringLiteral("1")));
            EXPECT_EQ(items[3], qMakePair(QStringLiteral("col"), QStringLiteral("KO")));
        } else {
            EXPECT_EQ(url.scheme(), QStringLiteral("https"));
            // The path-based service has no query and so no items; the others have exactly their
            // one key.
            EXPECT_EQ(QUrlQuery(url).queryItems().size(), url.hasQuery() ? 1 : 0);
        }
    }
}

// Worked examples: "100%" becomes "100%25", and "%41" becomes "%2541", so neither can be read as
// an escape. A space becomes "%20", and a character outside the basic plane becomes four UTF-8
// bytes. The name generator uses each case's name, so the names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Words, DictionaryAddressTest,
    ::testing::Values(
        AddressCase{"empty", QString(), QString()},
        AddressCase{"spaces", QStringLiteral(" 春 の 海 "),
                    QStringLiteral("%20%E6%98%A5%20%E3%81%AE%20%E6%B5%B7%20")},
        AddressCase{"ampersand", QStringLiteral("A&B=C"), QStringLiteral("A%26B%3DC")},
        AddressCase{"hash", QStringLiteral("C#"), QStringLiteral("C%23")},
        AddressCase{"percent", QStringLiteral("100%"), QStringLiteral("100%25")},
        AddressCase{"percentEscapeLookalike", QStringLiteral("%41"), QStringLiteral("%2541")},
        AddressCase{"slashAndQuestion", QStringLiteral("a/b?c"), QStringLiteral("a%2Fb%3Fc")},
        AddressCase{"japanese", QStringLiteral("辞書"), QStringLiteral("%E8%BE%9E%E6%9B%B8")},
        AddressCase{"twoLineSelection", QStringLiteral("春の\n海"),
                    QStringLiteral("%E6%98%A5%E3%81%AE%0A%E6%B5%B7")},
        AddressCase{"unreservedStayAsTheyAre", QStringLiteral("a-Z_0.9~"),
                    QStringLiteral("a-Z_0.9~")},
        AddressCase{"outsideTheBasicPlane", QStringLiteral("𠮷"), QStringLiteral("%F0%A0%AE%B7")}),
    [](const ::testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

TEST(DictionaryServices, theUserIsOfferedLiveServicesAndTheDefaultIsOneOfThem) {
    QStringList offered;
    for (const DictionaryService& service : dictionaryServices())
        if (service.offered)
            offered.append(service.id);
    // The offered services come in list order; the service kept only for a distributor's build is
    // not among them.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("kotobank"), QStringLiteral("weblio"),
                                    QStringLiteral("wiktionary")}));
    EXPECT_TRUE(defaultDictionaryService().offered);
    // An unknown id gives null rather than the default.
    EXPECT_EQ(findDictionaryService(QStringLiteral("nothing")), nullptr);
}

class DictionaryChoiceTest : public ::testing::Test {
protected:
    // The folder does not exist at first, so the first load finds no file, and the first save must
    // make "config/fumikura".
    QString folder() const { return dir_.filePath(QStringLiteral("config/fumikura")); }
    QTemporaryDir dir_;
};

TEST_F(DictionaryChoiceTest, choiceIsKeptForTheNextRun) {
    // The load returns the default service itself, which is checked by comparing addresses.
    EXPECT_EQ(&loadDictionaryChoice(folder()), &defaultDictionaryService());
    for (const char* id : {"weblio", "wiktionary", "kotobank"}) {
        saveDictionaryChoice(folder(), *findDictionaryService(QLatin1String(id)));
        EXPECT_EQ(loadDictionaryChoice(folder()).id, QLatin1String(id));
    }
    QFile file(dictionaryChoiceFile(folder()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // After three saves the file holds only the last choice as its single line: each save replaces
    // the file and never appends.
    EXPECT_EQ(file.readAll(), QByteArray("service=kotobank\n"));
}

TEST_F(DictionaryChoiceTest, unknownOrBrokenChoiceGivesTheDefault) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    // The cases are an id this build lacks, bytes that form no "service=" line, a bare id without
    // the key, and an empty file.
    for (const QByteArray& content :
         {QByteArray("service=closed-long-ago\n"), QByteArray("\xff\xfe"), QByteArray("weblio\n"),
          QByteArray()}) {
        QFile file(dictionaryChoiceFile(folder()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        // Printing content.data() on a failure names the case; the empty file prints nothing.
        EXPECT_EQ(&loadDictionaryChoice(folder()), &defaultDictionaryService()) << content.data();
    }
}

// Opening a named pipe for reading blocks until something writes, and a zero device never ends, so
// a load that read either would hang. The load must give the default without waiting on it.
TEST_F(DictionaryChoiceTest, whatIsNoRegularFileGivesTheDefaultAtOnceAndASaveReplacesIt) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QByteArray file = QFile::encodeName(dictionaryChoiceFile(folder()));
    // What the links point to lies elsewhere: a save that wrote beside it would show there.
    QTemporaryDir elsewhere;
    const QByteArray pipe = QFile::encodeName(elsewhere.filePath(QStringLiteral("pipe")));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    const std::string device = privateZeroDevice(
        QFile::encodeName(elsewhere.filePath(QStringLiteral("zero"))).toStdString());
    // This line is a precondition for the link cases below.
    ASSERT_FALSE(device.empty());
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(file.constData(), 0600), 0); }},
        {"a link to a device", [&] { ASSERT_EQ(::symlink(device.c_str(), file.constData()), 0); }},
        {"a link to a named pipe",
         [&] { ASSERT_EQ(::symlink(pipe.constData(), file.constData()), 0); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        ::unlink(file.constData());
        make();
        {
            const HangGuard guard;
            EXPECT_EQ(&loadDictionaryChoice(folder()), &defaultDictionaryService());
        }
        // The save must replace the pipe or the link itself: lstat does not follow links, so a
        // regular file here means the link is gone, not written through.
        saveDictionaryChoice(folder(), *findDictionaryService(QStringLiteral("weblio")));
        EXPECT_EQ(loadDictionaryChoice(folder()).id, QStringLiteral("weblio"));
        struct stat status {};
        ASSERT_EQ(::lstat(file.constData(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
    }
    // What the links pointed to is as it was, and nothing was written beside it.
    struct stat status {};
    ASSERT_EQ(::lstat(pipe.constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    ASSERT_EQ(::lstat(device.c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    // The folder "elsewhere" holds the pipe, plus the device when privateZeroDevice made one
    // there. When it fell back to "/dev/zero", only the pipe is counted, so any further entry
    // shows a write beside a link's target.
    EXPECT_EQ(QDir(elsewhere.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                  .size(),
              device == "/dev/zero" ? 1 : 2);
}

// A regular file named "config" makes it impossible to create "config/fumikura", so the save has
// to fail.
TEST_F(DictionaryChoiceTest, choiceThatCannotBeWrittenNamesTheFile) {
    // A file where the configuration folder should be.
    QFile blocker(dir_.filePath(QStringLiteral("config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        saveDictionaryChoice(folder(), *findDictionaryService(QStringLiteral("weblio")));
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        // The message must name the file and say that it could not be saved.
        EXPECT_TRUE(failure.message().contains(dictionaryChoiceFile(folder())));
        EXPECT_TRUE(failure.message().contains(QStringLiteral("保存できませんでした")));
    }
    // A failed save leaves nothing behind that a load would take as a choice.
    EXPECT_EQ(&loadDictionaryChoice(folder()), &defaultDictionaryService());
}

TEST(DictionaryRedirect, onlyLoopbackHostsWithAPortRedirect) {
    const QUrl address(QStringLiteral("https://kotobank.jp/search?q=%E6%B5%B7"));
    // Only the first four cases redirect: an empty value gives the address unchanged, and each
    // loopback host with a port keeps the scheme, path and query. A missing port, a non-loopback
    // address, another host, a loopback prefix of a longer name, user info, or a path each leave
    // the address as it is.
    const struct {
        const char* target;
        const char* expected;
    } cases[] = {
        {"", "https://kotobank.jp/search?q=%E6%B5%B7"},
        {"127.0.0.1:8443", "https://127.0.0.1:8443/search?q=%E6%B5%B7"},
        {"localhost:9", "https://localhost:9/search?q=%E6%B5%B7"},
        {"[::1]:8443", "https://[::1]:8443/search?q=%E6%B5%B7"},
        {"127.0.0.1", "https://kotobank.jp/search?q=%E6%B5%B7"},
        {"192.168.1.10:8443", "https://kotobank.jp/search?q=%E6%B5%B7"},
        {"evil.example:443", "https://kotobank.jp/search?q=%E6%B5%B7"},
        {"127.0.0.1.evil.example:443", "https://kotobank.jp/search?q=%E6%B5%B7"},
        {"user@127.0.0.1:8443", "https://kotobank.jp/search?q=%E6%B5%B7"},
        {"127.0.0.1:8443/path", "https://kotobank.jp/search?q=%E6%B5%B7"},
    };
    // The variable is restored after the loop. An unset variable comes back as empty, which the
    // first case shows redirects nothing.
    const QByteArray saved = qgetenv("FUMIKURA_DICTIONARY_TEST_HOST");
    for (const auto& c : cases) {
        qputenv("FUMIKURA_DICTIONARY_TEST_HOST", c.target);
        EXPECT_EQ(redirectedForTests(address).toString(QUrl::FullyEncoded),
                  QString::fromLatin1(c.expected))
            << c.target;
    }
    qputenv("FUMIKURA_DICTIONARY_TEST_HOST", saved);
}

} // namespace
