// The search address of the dictionary look-up: its fixed head and tail, and the word between
// them percent-encoded in UTF-8, so that the service is asked for exactly the user's word.

#include "DictionaryAddress.h"

#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace fumikura;

namespace {

// Each case gives the word to look up and the exact text expected between "qt=" and "&sm"; its
// name becomes the test's suffix, so it may hold only letters, digits and underscores.
struct AddressCase {
    const char* name;
    QString word;
    QString encoded;
};

// gtest prints a parameter with this in its messages, so a failure shows the case's name instead
// of the raw bytes of its QStrings.
void PrintTo(const AddressCase& c, std::ostream* out) {
    *out << c.name;
}

class DictionaryAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(DictionaryAddressTest, wordIsEncodedBetweenTheFixedHeadAndTail) {
    const AddressCase& c = GetParam();
    // The whole address is compared as one string, so a change to the fixed head up to "qt=" or to
    // the tail "&sm=1&col=KO" fails every case.
    const QString address = dictionaryAddress(QStringLiteral("dictionary.example"), c.word);
    EXPECT_EQ(address, QStringLiteral("http://dictionary.example/Kokugo?pg=result_k.html&qt=") +
                           c.encoded + QStringLiteral("&sm=1&col=KO"));

    // A browser that reads the address gets the four keys in order, and the word back unchanged.
    const QUrl url(address, QUrl::StrictMode);
    // StrictMode rejects a raw space or a '%' not followed by two hex digits, so the "spaces" and
    // "percent" cases fail here if the word went in unencoded.
    ASSERT_TRUE(url.isValid()) << url.errorString().toStdString();
    // An unencoded '#', as in the "hash" case, would start a fragment and cut the query short.
    EXPECT_TRUE(url.fragment().isNull());
    EXPECT_EQ(url.path(), QStringLiteral("/Kokugo"));
    // FullyDecoded undoes one level of encoding: "%2541" comes back as "%41", not "A", which shows
    // the word was encoded exactly once.
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    // An unencoded '&' or '=', as in "A&B=C", would split the query into more than four items.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0], qMakePair(QStringLiteral("pg"), QStringLiteral("result_k.html")));
    EXPECT_EQ(items[1].first, QStringLiteral("qt"));
    EXPECT_EQ(items[1].second, c.word);
    EXPECT_EQ(items[2], qMakePair(QStringLiteral("sm"), QStringLiteral("1")));
    EXPECT_EQ(items[3], qMakePair(QStringLiteral("col"), QStringLiteral("KO")));
}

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
        AddressCase{"japanese", QStringLiteral("辞書"), QStringLiteral("%E8%BE%9E%E6%9B%B8")},
        AddressCase{"twoLineSelection", QStringLiteral("春の\n海"),
                    QStringLiteral("%E6%98%A5%E3%81%AE%0A%E6%B5%B7")},
        AddressCase{"unreservedStayAsTheyAre", QStringLiteral("a-Z_0.9~"),
                    QStringLiteral("a-Z_0.9~")},
        AddressCase{"outsideTheBasicPlane", QStringLiteral("𠮷"), QStringLiteral("%F0%A0%AE%B7")}),
    [](const ::testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

// The real host, plus its port if it has one, must be the whole of kDictionaryHost, so the
// constant holds no scheme, path or user name.
TEST(DictionaryHost, isAPlainHostName) {
    const QUrl url(dictionaryAddress(kDictionaryHost, QStringLiteral("語")), QUrl::StrictMode);
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme(), QStringLiteral("http"));
    EXPECT_EQ(url.host() + (url.port() >= 0 ? QStringLiteral(":%1").arg(url.port()) : QString()),
              kDictionaryHost);
    EXPECT_TRUE(url.userName().isEmpty());
}

} // namespace
