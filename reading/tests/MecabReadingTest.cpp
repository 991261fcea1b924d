// The reading service on MeCab with the real Debian dictionary: readings of everyday text,
// the part of the text asked for, and the failures each operation reports.

#include "MecabReading.h"

#include "Failure.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fumikura;

namespace {

QString readingOf(const QString& text) {
    MecabReadingConverter converter;
    converter.open();
    QString reading = converter.phonetic(text, 1, -1);
    converter.close();
    return reading;
}

struct ReadingCase {
    const char* text;
    const char* reading;
};

void PrintTo(const ReadingCase& c, std::ostream* out) {
    *out << c.text;
}

class MecabReadingTest : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(MecabReadingTest, readsAsOneWouldTypeItBack) {
    EXPECT_EQ(readingOf(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().reading));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MecabReadingTest,
    ::testing::Values(ReadingCase{"漢字の読み", "かんじのよみ"},
                      ReadingCase{"東京へ行きます。", "とうきょうへいきます。"},
                      ReadingCase{"今日はいい天気ですね", "きょうはいいてんきですね"},
                      // Several lines, with the line breaks and the ideographic space in place.
                      ReadingCase{"拝啓\n　春の候、\nお元気ですか",
                                  "はいけい\n　はるのこう、\nおげんきですか"},
                      // Letters, digits and signs stay as written, full-width ones too.
                      ReadingCase{"Hello, World! 123 ＡＢＣ ＃１", "Hello, World! 123 ＡＢＣ ＃１"},
                      ReadingCase{"メールをsendする", "めーるをsendする"},
                      ReadingCase{"ｶﾀｶﾅとコーヒー", "かたかなとこーひー"},
                      // Counters after digits, and numbers with their counters fused into one word.
                      ReadingCase{"11月1日に3本", "11がつ1にちに3ぼん"},
                      ReadingCase{"1分後、3階で", "1ぷんご、3がいで"},
                      ReadingCase{"20日に1人で", "はつかにひとりで"},
                      ReadingCase{"三百円", "さんびゃくえん"},
                      ReadingCase{"２０２４年４月１日", "２０２４ねん４がつ１にち"},
                      // Days of the week in brackets, full- or half-width, alone or in pairs.
                      ReadingCase{"6月3日（月）と(土・祝)、（火）（木）",
                                  "6がつみっか（げつ）と(ど・しゅく)、（か）（もく）"},
                      // The first of a month across の or after a month word, and in kanji; a
                      // plain date in digits stays as written; a span of days stays a span.
                      ReadingCase{"7月の1日、翌月の一日、毎月1日、四月一日、4月1日、1日かかる",
                                  "7がつのついたち、よくげつのついたち、まいつきついたち、"
                                  "しがつついたち、4がつ1にち、1にちかかる"},
                      // 中 as "all through" or "during", by the word before it.
                      ReadingCase{"一晩中、今日中、日本中、会議中、午前中",
                                  "ひとばんじゅう、きょうじゅう、にほんじゅう、かいぎちゅう、"
                                  "ごぜんちゅう"},
                      // 方, 間, 下手 and 降る by their neighbours.
                      ReadingCase{"担当の方と私の方、あの方、参加される方、帰った方がいい",
                                  "たんとうのかたとわたしのほう、あのかた、さんかされるかた、"
                                  "かえったほうがいい"},
                      ReadingCase{"長い間、留守の間、あっという間、料理下手",
                                  "ながいあいだ、るすのあいだ、あっというま、りょうりべた"},
                      ReadingCase{"雪が降りそう、駅で降りる", "ゆきがふりそう、えきでおりる"},
                      // 々 repeats the kanji before it, and only a kanji.
                      ReadingCase{"日々、人々、時々、1本!々", "ひび、ひとびと、ときどき、1ぽん!々"},
                      // Variant kanji read as the standard ones, and kept as written elsewhere.
                      ReadingCase{"山﨑さん、髙橋さん、𠮷田さん、德永さん",
                                  "やまざきさん、たかはしさん、よしださん、とくながさん"},
                      // Words of the user dictionary.
                      ReadingCase{"お手数ですが家中を", "おてすうですがいえじゅうを"},
                      // A word the dictionary does not know is kept, never dropped.
                      ReadingCase{"龘", "龘"}, ReadingCase{"", ""}),
    [](const ::testing::TestParamInfo<ReadingCase>& info) {
        return "case" + std::to_string(info.index);
    });

TEST(MecabReading, readsThePartThatIsAskedFor) {
    MecabReadingConverter converter;
    converter.open();
    const QString text = QStringLiteral("春の海");
    EXPECT_EQ(converter.phonetic(text, 1, -1), QStringLiteral("はるのうみ"));
    EXPECT_EQ(converter.phonetic(text, 3, 1), QStringLiteral("うみ"));
    EXPECT_EQ(converter.phonetic(text, 1, 1), QStringLiteral("はる"));
    EXPECT_EQ(converter.phonetic(text, 4, -1), QString());
    EXPECT_EQ(converter.phonetic(text, 2, 0), QString());
    for (const auto& [start, length] : {std::pair{0, -1}, {5, -1}, {1, 4}, {3, 2}, {1, -2}})
        EXPECT_THROW(converter.phonetic(text, start, length), Failure) << start << " " << length;
    converter.close();
}

TEST(MecabReading, aLongTextIsReadWhole) {
    QString text, expected;
    for (int i = 0; i < 2000; ++i) {
        text += QStringLiteral("漢字の読み。");
        expected += QStringLiteral("かんじのよみ。");
    }
    text += QStringLiteral("最後");
    expected += QStringLiteral("さいご");
    EXPECT_EQ(readingOf(text), expected);
}

TEST(MecabReading, eachOperationReportsItsFailure) {
    MecabReadingConverter converter;
    EXPECT_THROW(converter.phonetic(QStringLiteral("字"), 1, -1), Failure);
    EXPECT_THROW(converter.close(), Failure);
    converter.open();
    EXPECT_THROW(converter.open(), Failure);
    converter.close();
    EXPECT_THROW(converter.close(), Failure);
    // A converter can be opened again after its close.
    converter.open();
    EXPECT_EQ(converter.phonetic(QStringLiteral("字"), 1, -1), QStringLiteral("じ"));
}

TEST(MecabReading, findsTheUserDictionaryBesideTheProgramOrInstalled) {
    QTemporaryDir root;
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("build")) && dir.mkpath(QStringLiteral("bin")) &&
                dir.mkpath(QStringLiteral("share/fumikura")));
    EXPECT_EQ(findUserDictionary(dir.filePath(QStringLiteral("bin"))), QString());
    auto touch = [&](const QString& path) {
        QFile file(dir.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    touch(QStringLiteral("build/") + kUserDictionaryName);
    touch(QStringLiteral("share/fumikura/") + kUserDictionaryName);
    EXPECT_EQ(findUserDictionary(dir.filePath(QStringLiteral("build"))),
              QFileInfo(dir.filePath(QStringLiteral("build/") + kUserDictionaryName))
                  .canonicalFilePath());
    EXPECT_EQ(findUserDictionary(dir.filePath(QStringLiteral("bin"))),
              QFileInfo(dir.filePath(QStringLiteral("share/fumikura/") + kUserDictionaryName))
                  .canonicalFilePath());
    // This test program has the build's copy beside it, and reads with it.
    EXPECT_FALSE(findUserDictionary().isEmpty());
}

TEST(MecabReading, aBrokenUserDictionaryIsReported) {
    QTemporaryDir root;
    const QString broken = root.filePath(kUserDictionaryName);
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("not a dictionary") > 0);
    file.close();
    MecabReadingConverter converter(kMecabDictionary, broken);
    try {
        converter.open();
        FAIL() << "opened with a broken user dictionary";
    } catch (const Failure& failure) {
        EXPECT_TRUE(failure.message().contains(broken));
    }
}

TEST(MecabReading, openFailsWithoutItsDictionary) {
    QTemporaryDir empty;
    MecabReadingConverter converter(empty.path());
    try {
        converter.open();
        FAIL() << "opened without a dictionary";
    } catch (const Failure& failure) {
        EXPECT_TRUE(failure.message().contains(empty.path()));
    }
    EXPECT_THROW(converter.phonetic(QStringLiteral("字"), 1, -1), Failure);
    // The converters of the real dictionary are not affected.
    EXPECT_EQ(readingOf(QStringLiteral("字")), QStringLiteral("じ"));
}

} // namespace
