// The rules of the reading, without a dictionary: the folded copy and its map back to the
// original, kana, the reading of numbers, counters after numbers, and the assembly of a reading
// from the words a dictionary would find.

#include "ReadingRules.h"

#include "NumberReading.h"

#include <gtest/gtest.h>

using namespace fumikura::reading;

namespace {

// The original has fifteen units: Ａｂ１ and the space are 0–3, ｶﾞ is 4–5, ﾊﾟ is 6–7, ｳﾞ is 8–9, ｱ is
// 10, its ﾞ is 11, ｰ is 12, ｡ is 13 and 漢 is 14. The folded text has twelve units.
TEST(Fold, foldsFullWidthAlphanumericsAndHalfWidthKanaAndMapsBack) {
    const QString original = QStringLiteral("Ａｂ１ ｶﾞﾊﾟｳﾞｱﾞｰ｡漢");
    const FoldedText folded = fold(original);
    EXPECT_EQ(folded.text, QStringLiteral("Ab1 ガパヴア゛ー。漢"));
    // The extra entry is the original's length, so the end of the last folded unit maps back too.
    ASSERT_EQ(folded.origin.size(), size_t(folded.text.size()) + 1);
    // ｶﾞ, ﾊﾟ and ｳﾞ are two units each in the original; ｱ cannot take the mark, which stays apart.
    const std::vector<qsizetype> origin = {0, 1, 2, 3, 4, 6, 8, 10, 11, 12, 13, 14, 15};
    // Each entry is where a folded unit begins in the original: ガ at 4, パ at 6, ヴ at 8, ア at 10,
    // the lone ゛ at 11, and the final 15 closes the span of 漢.
    EXPECT_EQ(folded.origin, origin);
}

TEST(Fold, variantKanjiOfNamesBecomeTheStandardOnes) {
    // 﨑 and 髙 by the table, 塚 (U+FA10) by Unicode's own mapping, 𠮷 from two units to one.
    const QString original = QStringLiteral("山﨑髙\uFA10𠮷田");
    const FoldedText folded = fold(original);
    EXPECT_EQ(folded.text, QStringLiteral("山崎高塚吉田"));
    // Since 𠮷 fills units 4 and 5 of the original and folds to one unit, 吉 maps to 4, 田 maps to 6,
    // and the end is 7.
    const std::vector<qsizetype> origin = {0, 1, 2, 3, 4, 6, 7};
    EXPECT_EQ(folded.origin, origin);
}

TEST(Fold, leavesEverythingElseAlone) {
    // Full-width space, tab, circled and bracketed signs are not among the folded forms, so the
    // copy is identical.
    const QString original = QStringLiteral("ひらがな、カタカナ。ASCII!\n\t　①㈱");
    EXPECT_EQ(fold(original).text, original);
    // With no text there is no unit, only the closing entry, the length 0.
    EXPECT_EQ(fold(QString()).origin, std::vector<qsizetype>{0});
}

TEST(Kana, katakanaBecomesHiraganaAndTheLongVowelMarkStays) {
    EXPECT_EQ(toHiragana(QStringLiteral("コーヒーとヴァイオリンヽヾ・ABC")),
              QStringLiteral("こーひーとゔぁいおりんゝゞ・ABC"));
    // ー counts as kana though it is not katakana, while 々 counts as a kanji.
    EXPECT_TRUE(isKana(u'ー'));
    EXPECT_TRUE(isKanji(u'々'));
    EXPECT_FALSE(isKanji(u'ー'));
    EXPECT_FALSE(isKana(u'A'));
}

TEST(Numbers, integersAreReadWithTheirSoundChanges) {
    // Sound changes appear at the joins: 6 and 100 give ろっぴゃく, 8 and 1000 give はっせん, and 1 with 万
    // is said いちまん where 1 with 千 is plain せん.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "ぜろ"},
        {4, "よん"},
        {10, "じゅう"},
        {11, "じゅういち"},
        {24, "にじゅうよん"},
        {99, "きゅうじゅうきゅう"},
        {100, "ひゃく"},
        {300, "さんびゃく"},
        {600, "ろっぴゃく"},
        {800, "はっぴゃく"},
        {1000, "せん"},
        {3000, "さんぜん"},
        {8000, "はっせん"},
        {2024, "にせんにじゅうよん"},
        {10000, "いちまん"},
        {10000000, "いっせんまん"},
        {15000, "いちまんごせん"},
        {100000000, "いちおく"},
        {1000000000000, "いっちょう"},
        {8000000000000, "はっちょう"},
        {10000000000000, "じゅっちょう"},
    };
    for (const auto& [value, kana] : cases)
        EXPECT_EQ(readInteger(value).kana(), QString::fromUtf8(kana)) << value;
}

TEST(Numbers, kanjiNumeralsAreParsed) {
    const std::pair<const char*, std::uint64_t> cases[] = {
        {"三", 3},           {"十", 10},        {"十一", 11},         {"二十", 20},
        {"三百", 300},       {"千", 1000},      {"二千二十四", 2024}, {"二〇二四", 2024},
        {"一万五千", 15000}, {"百万", 1000000}, {"三億", 300000000},
    };
    for (const auto& [kanji, value] : cases) {
        const auto number = readKanji(QString::fromUtf8(kanji));
        ASSERT_TRUE(number) << kanji;
        EXPECT_EQ(number->integer, value) << kanji;
    }
    // Each string yields no number: empty text, a lone 〇, a repeated unit, two digits before a
    // unit, and a non-numeral.
    for (const char* notANumber : {"", "〇", "百十百", "二二十", "万万", "漢"})
        EXPECT_FALSE(readKanji(QString::fromUtf8(notANumber))) << notANumber;
}

TEST(Numbers, arabicNumbersAreFoundAndParsed) {
    // The length covers 1, the comma and a group of three digits, which is 5. With only two digits
    // after the comma, the number stops at 1.
    EXPECT_EQ(arabicNumberLength(u"1,000円"), 5);
    EXPECT_EQ(arabicNumberLength(u"1,00円"), 1); // not a group of three
    EXPECT_EQ(arabicNumberLength(u"1.5倍"), 3);
    // A dot with no digit after it ends the number, so only 3 counts.
    EXPECT_EQ(arabicNumberLength(u"3.本"), 1);
    EXPECT_EQ(arabicNumberLength(u"円"), 0);
    EXPECT_EQ(readArabic(u"1,000")->integer, 1000u);
    EXPECT_EQ(readArabic(u"1.5")->tail, Tail::Five);
    // A decimal sets the tail (here Five) and leaves the integer empty.
    EXPECT_FALSE(readArabic(u"1.5")->integer);
    EXPECT_FALSE(readArabic(u"12345678901234567")); // 17 digits
}

// The reading of number + counter, in full (kanji numbers) and with digits kept.
struct CountCase {
    // Digits, read with readArabic.
    const char* number;
    // The counter text; its whole length must be the counter's key.
    const char* counter;
    // The reading with the number spoken, as for kanji numbers.
    const char* full;
    // The reading when the digits stay in the text: the counter alone, or the whole fused word, as
    // with ふつか for 2日.
    const char* afterDigits;
};

TEST(Counters, soundFollowsTheNumber) {
    const CountCase cases[] = {
        {"1", "本", "いっぽん", "ぽん"},
        {"2", "本", "にほん", "ほん"},
        {"3", "本", "さんぼん", "ぼん"},
        {"6", "本", "ろっぽん", "ぽん"},
        {"10", "本", "じゅっぽん", "ぽん"},
        {"100", "本", "ひゃっぽん", "ぽん"},
        {"1000", "本", "せんぼん", "ぼん"},
        {"3", "匹", "さんびき", "びき"},
        {"1", "分", "いっぷん", "ぷん"},
        {"2", "分", "にふん", "ふん"},
        {"4", "分", "よんぷん", "ぷん"},
        {"30", "分", "さんじゅっぷん", "ぷん"},
        {"3", "階", "さんがい", "がい"},
        {"1", "階", "いっかい", "かい"},
        {"3", "回", "さんかい", "かい"},
        {"8", "冊", "はっさつ", "さつ"},
        {"6", "冊", "ろくさつ", "さつ"},
        {"3", "足", "さんぞく", "ぞく"},
        {"1", "通", "いっつう", "つう"},
        {"4", "時", "よじ", "じ"},
        {"9", "時", "くじ", "じ"},
        {"7", "時", "しちじ", "じ"},
        {"4", "月", "しがつ", "がつ"},
        {"11", "月", "じゅういちがつ", "がつ"},
        {"4", "年", "よねん", "ねん"},
        {"4", "円", "よえん", "えん"},
        {"3", "か月", "さんかげつ", "かげつ"},
        {"1", "ヶ月", "いっかげつ", "かげつ"},
        {"17", "日", "じゅうしちにち", "にち"},
        {"2", "日", "ふつか", "ふつか"},
        {"14", "日", "じゅうよっか", "じゅうよっか"},
        {"20", "日", "はつか", "はつか"},
        {"24", "日", "にじゅうよっか", "にじゅうよっか"},
        {"3", "日間", "みっかかん", "みっかかん"},
        {"1", "人", "ひとり", "ひとり"},
        {"2", "人", "ふたり", "ふたり"},
        {"3", "人", "さんにん", "にん"},
        {"20", "歳", "はたち", "はたち"},
        {"21", "歳", "にじゅういっさい", "さい"},
        {"3", "つ", "みっつ", "みっつ"},
        {"3", "分の", "さんぶんの", "ぶんの"},
        {"3", "千", "さんぜん", "ぜん"},
        {"8", "百", "はっぴゃく", "ぴゃく"},
    };
    for (const CountCase& c : cases) {
        const QString counterText = QString::fromUtf8(c.counter);
        // Passing true lets a multiplier such as 千 or 百 be found, which the last two cases need.
        const Counter* counter = counterAt(counterText, true);
        ASSERT_NE(counter, nullptr) << c.counter;
        // This holds 日間 to its two-unit key, not to 日 plus a stray 間.
        ASSERT_EQ(counterLength(*counter), counterText.size()) << c.counter;
        const SpokenNumber number = *readArabic(QString::fromUtf8(c.number));
        EXPECT_EQ(readCount(number, *counter, false, {}).kana, QString::fromUtf8(c.full))
            << c.number << c.counter;
        // After digits, 8冊 reads さつ where the full reading is はっさつ, while 20日 gives はつか in both
        // columns.
        EXPECT_EQ(readCount(number, *counter, true, {}).kana, QString::fromUtf8(c.afterDigits))
            << c.number << c.counter;
    }
}

TEST(Counters, contextDecidesTheFirstOfTheMonthAndTenMinutes) {
    const Counter* day = counterAt(u"日", false);
    const SpokenNumber one = readInteger(1);
    // Without context, 1日 after digits is a count of days, にち, and is not fused.
    EXPECT_EQ(readCount(one, *day, true, {}).kana, QStringLiteral("にち"));
    EXPECT_FALSE(readCount(one, *day, true, {}).fused);
    const auto firstOfMonth = readCount(one, *day, true, {.date = true});
    EXPECT_EQ(firstOfMonth.kana, QStringLiteral("ついたち"));
    EXPECT_TRUE(firstOfMonth.fused);
    // plainDate wins over date, so a plain date in digits keeps にち.
    const auto plainDate = readCount(one, *day, true, {.date = true, .plainDate = true});
    EXPECT_EQ(plainDate.kana, QStringLiteral("にち"));
    EXPECT_FALSE(plainDate.fused);

    const Counter* minute = counterAt(u"分", false);
    const SpokenNumber ten = *readKanji(u"十");
    EXPECT_EQ(readCount(ten, *minute, false, {}).kana, QStringLiteral("じゅうぶん"));
    // The minutes flag alone turns 十分 from じゅうぶん (enough) into じゅっぷん (ten minutes).
    EXPECT_EQ(readCount(ten, *minute, false, {.minutes = true}).kana, QStringLiteral("じゅっぷん"));
    EXPECT_EQ(readCount(ten, *minute, true, {}).kana, QStringLiteral("ぷん"));
}

TEST(Counters, multipliersCountOnlyAfterDigitsAndTheLongestKeyWins) {
    // 千 before 円 is found only when multipliers are allowed.
    EXPECT_EQ(counterAt(u"千円", false), nullptr);
    ASSERT_NE(counterAt(u"千円", true), nullptr);
    EXPECT_TRUE(isMultiplier(*counterAt(u"千円", true)));
    EXPECT_EQ(counterLength(*counterAt(u"日間", false)), 2);
    // 日目 is not a key, so only 日 matches and the length is 1.
    EXPECT_EQ(counterLength(*counterAt(u"日目", false)), 1);
    EXPECT_EQ(counterAt(u"漢", true), nullptr);
}

// A morpheme over the folded text: `reading` in katakana, or empty for none.
Morpheme word(qsizetype begin, qsizetype end, const char* reading = "", bool numeral = false) {
    // The word class stays at Other for every test word.
    return Morpheme{begin, end, QString::fromUtf8(reading), numeral};
}

// Units: 漢字 is 0–2, the space is 2, ＡＢＣ is 3–6, the line break is 6, カナ is 7–9, 、 is 9, 𠀋 takes
// 10–11 and 字 is 12.
TEST(Assemble, readsWordsAndKeepsWhatHasNoReadingInPlace) {
    // "漢字 ＡＢＣ\nカナ、𠀋字" with the words a dictionary would find; 𠀋字 is unknown.
    const QString original = QStringLiteral("漢字 ＡＢＣ\nカナ、𠀋字");
    const FoldedText folded = fold(original);
    const std::vector<Morpheme> words = {word(0, 2, "カンジ"), word(3, 6, "エービーシー"),
                                         word(7, 9, "カナ"), word(9, 10, "、"), word(10, 13)};
    // ＡＢＣ keeps its written form despite the reading エービーシー, and the unread word 10–13 is copied
    // from the original.
    EXPECT_EQ(assemble(original, folded, words), QStringLiteral("かんじ ＡＢＣ\nかな、𠀋字"));
}

TEST(Assemble, kanaIsTakenAsWrittenNotAsTheDictionarySaysIt) {
    // ｶﾞｲﾄﾞ folded to ガイド, and the particle は that the dictionary might pronounce ワ.
    const QString original = QStringLiteral("ｶﾞｲﾄﾞは");
    const FoldedText folded = fold(original);
    EXPECT_EQ(folded.text, QStringLiteral("ガイドは"));
    const std::vector<Morpheme> words = {word(0, 3, "ガイド"), word(3, 4, "ワ")};
    // The kana come from the folded text, so ワ is ignored and は stays は.
    EXPECT_EQ(assemble(original, folded, words), QStringLiteral("がいどは"));
}

TEST(Assemble, digitsStayAsWrittenAndTheCounterIsRead) {
    // "１１月1日 3本 20日" : the full-width digits stay full-width.
    const QString original = QStringLiteral("１１月1日 3本 20日");
    const FoldedText folded = fold(original);
    const std::vector<Morpheme> words = {
        word(0, 2, "", true), word(2, 3, "ツキ"), word(3, 4, "", true),  word(4, 5, "ニチ"),
        word(6, 7, "", true), word(7, 8, "ホン"), word(9, 11, "", true), word(11, 12, "ニチ"),
    };
    // 月 is read がつ after 11 although the word reads ツキ. The full-width digits come from the
    // original, and 20日 fuses, so はつか replaces the digits.
    EXPECT_EQ(assemble(original, folded, words), QStringLiteral("１１がつ1にち 3ぼん はつか"));
}

TEST(Assemble, kanjiNumbersAreReadOnlyWhereTheDictionaryFoundNumbers) {
    // 三百円 (three numerals and a counter), 一緒 (one word that starts with 一), 一日 as one word.
    const QString original = QStringLiteral("三百円一緒一日");
    const FoldedText folded = fold(original);
    const std::vector<Morpheme> words = {word(0, 1, "サン", true), word(1, 2, "ヒャク", true),
                                         word(2, 3, "エン"), word(3, 5, "イッショ"),
                                         word(5, 7, "イチニチ")};
    // 三 and 百 are numerals and make 300, which reads さんびゃく. 一緒 and 一日 are not numerals and keep
    // their own readings.
    EXPECT_EQ(assemble(original, folded, words), QStringLiteral("さんびゃくえんいっしょいちにち"));
}

TEST(Assemble, aCounterThatEndsInsideAWordIsNotACounter) {
    // 三日月: the dictionary's one word; 三日 would end inside it.
    const QString original = QStringLiteral("三日月");
    const std::vector<Morpheme> words = {word(0, 3, "ミカヅキ")};
    // The counter 日 would end at 2, inside the word that spans 0–3, so the word's reading is used.
    EXPECT_EQ(assemble(original, fold(original), words), QStringLiteral("みかづき"));
}

TEST(Assemble, multiplierAfterDigitsCarriesTheNextCounter) {
    const QString original = QStringLiteral("3千円と5万人");
    const std::vector<Morpheme> words = {
        word(0, 1, "", true), word(1, 2, "セン", true), word(2, 3, "エン"), word(3, 4, "ト"),
        word(4, 5, "", true), word(5, 6, "マン", true), word(6, 7, "ニン")};
    // 3 and 千 make 3000, so 千 reads ぜん as in さんぜん. 5 and 万 make 50000, so 人 reads にん, not ひとり.
    EXPECT_EQ(assemble(original, fold(original), words), QStringLiteral("3ぜんえんと5まんにん"));
}

TEST(Assemble, wordsOutOfOrderOrOutsideTheTextAreSkipped) {
    const QString original = QStringLiteral("山1本");
    const std::vector<Morpheme> words = {
        word(0, 1, "ヤマ"), word(0, 1, "ヤマ"), word(2, 2), word(1, 2, "", true),
        word(2, 3, "ホン"), word(2, 9),         word(5, 4)};
    // The second 山 overlaps the first, (2,2) is empty, (2,9) runs past the three units, and (5,4)
    // is reversed; only the words in order are read.
    EXPECT_EQ(assemble(original, fold(original), words), QStringLiteral("やま1ぽん"));
}

TEST(Assemble, aNumberNeverEndsInAWordThatIsSkipped) {
    // 1日 ends where the stray word (-1, 4) ends; the number rules must not take it for the end of
    // a word, nor go on from there into the stray word over と十.
    const QString original = QStringLiteral("毎月1日と十");
    const std::vector<Morpheme> clean = {word(0, 2, "マイツキ"), word(2, 5)};
    const std::vector<Morpheme> stray = {word(0, 2, "マイツキ"), word(2, 5),
                                         word(-1, 4, "ヒ", true), word(4, 6, "ネピ", true)};
    // With the stray words dropped, the word 2–5 has no reading, so 1日と is copied as written and 十
    // after it as well.
    EXPECT_EQ(assemble(original, fold(original), stray), QStringLiteral("まいつき1日と十"));
    EXPECT_EQ(assemble(original, fold(original), stray), assemble(original, fold(original), clean));
}

TEST(Assemble, emptyTextGivesEmptyReading) {
    // The empty fold has only its closing entry, and with no words nothing is read.
    EXPECT_EQ(assemble(QString(), fold(QString()), {}), QString());
}

} // namespace
