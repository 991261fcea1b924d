#include "ShiftJis.h"

#include "QtPrinters.h"
#include "TestNames.h"

#include <gtest/gtest.h>

using namespace fumikura;

namespace {

struct Sample {
    const char* name;
    QByteArray bytes;
    QString text;
};

// Pairs that must round-trip: ASCII (with the backslash, which Windows keeps at 0x5C), half-width
// katakana, hiragana, kanji, the NEC circled digit and the Windows full-width tilde.
const Sample kRoundTrips[] = {
    {"ascii", "abc.example.ne.jp", QStringLiteral("abc.example.ne.jp")},
    {"backslash and tilde", "C:\\~", QStringLiteral("C:\\~")},
    {"half-width katakana", "\xB1\xDD", QStringLiteral("ｱﾝ")},
    {"hiragana", "\x82\xA0\x82\xA2", QStringLiteral("あい")},
    {"kanji", "\x8A\xBF\x8E\x9A", QStringLiteral("漢字")},
    {"circled digit", "\x87\x40", QStringLiteral("①")},
    {"full-width tilde", "\x81\x60", QStringLiteral("～")},
    {"ideographic space", "\x81\x40", QStringLiteral("　")},
    {"lone LF kept", "a\nb", QStringLiteral("a\nb")},
    // Windows maps these three control bytes to the codes of the same value; ICU's table turns
    // them round (1A to U+001C, 1C to U+007F, 7F to U+001A).
    {"control codes 1A 1C 7F", "\x1A\x1C\x7F", QStringLiteral("\u001A\u001C\u007F")},
};

void PrintTo(const Sample& sample, std::ostream* out) {
    *out << sample.name;
}

class ShiftJisRoundTrip : public ::testing::TestWithParam<Sample> {};

TEST_P(ShiftJisRoundTrip, decodesAndEncodesToTheSameBytes) {
    const Sample& s = GetParam();
    EXPECT_EQ(decodeShiftJis(s.bytes), s.text);
    QByteArray encoded;
    ASSERT_TRUE(encodeShiftJis(s.text, encoded));
    EXPECT_EQ(encoded, s.bytes);
}

INSTANTIATE_TEST_SUITE_P(Samples, ShiftJisRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) {
                             return fumikura::testing::testName(info.param.name);
                         });

TEST(ShiftJisDecode, invalidBytesBecomeReplacementCharacters) {
    const QString replacement(QChar(0xFFFD));
    // A lead byte at the very end, a lead byte followed by a byte that cannot trail it, and bytes
    // that code page 932 leaves unassigned.
    EXPECT_EQ(decodeShiftJis("ab\x82"), QStringLiteral("ab") + replacement);
    EXPECT_EQ(decodeShiftJis("\x82 x"), replacement + QStringLiteral(" x"));
    EXPECT_EQ(decodeShiftJis("\xA0"), replacement);
    EXPECT_EQ(decodeShiftJis("\xFD\xFE\xFF"), replacement + replacement + replacement);
}

TEST(ShiftJisEncode, refusesCharactersWithoutACodeAndNamesThem) {
    struct Case {
        QString text;
        QString offending;
    };
    const Case cases[] = {
        {QStringLiteral("caf\u00e9"), QStringLiteral("\u00e9")},
        {QStringLiteral("a\U00020BB7b"), QStringLiteral("\U00020BB7")}, // 𠮷, outside the BMP
        {QStringLiteral("😀"), QStringLiteral("😀")},
        // "Default ignorable" characters, which ICU's own stop callback would drop silently.
        {QStringLiteral("a\u200Bb"), QStringLiteral("\u200B")},
        {QStringLiteral("co\u00ADop"), QStringLiteral("\u00AD")},
        {QStringLiteral("\uFEFFabc"), QStringLiteral("\uFEFF")},
        // Half a surrogate pair, as a damaged paste leaves.
        {QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b"), QString(QChar(0xD83D))},
        {QString(QChar(0xDE00)), QString(QChar(0xDE00))},
        // A private-use character that ICU writes as the code of another one (0x8782, "№"),
        // also when a character without any code comes after it.
        {QStringLiteral("a\uF86Fb"), QStringLiteral("\uF86F")},
        {QStringLiteral("\uF86F\uFFBE"), QStringLiteral("\uF86F")},
    };
    for (const Case& c : cases) {
        QByteArray out = "untouched";
        QString offending;
        EXPECT_FALSE(encodeShiftJis(c.text, out, &offending)) << c.text.toStdString();
        EXPECT_EQ(offending, c.offending);
        EXPECT_EQ(out, QByteArray("untouched"));
    }
}

TEST(ShiftJisEncode, emptyTextIsNoBytes) {
    QByteArray out = "x";
    ASSERT_TRUE(encodeShiftJis(QString(), out));
    EXPECT_TRUE(out.isEmpty());
}

} // namespace
