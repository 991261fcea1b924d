// The proofreader on letter lines with the real dictionary: each line is checked as a whole
// letter (checkLetter), dated 2025-06-15 unless it carries its own date.

#include "Proofreader.h"

#include "Failure.h"
#include "QtPrinters.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <thread>

using namespace fumikura::proofread;

namespace {

const QDate kToday(2025, 6, 15);

// One Proofreader serves the whole test program and is built on first use. The thread test builds
// its own for each thread.
Proofreader& proofreader() {
    static Proofreader instance;
    return instance;
}

// The marks of a line as "kind:marked text" (and "→suggestion" when asked).
QStringList marksOf(const QString& line, bool withSuggestion = false, QDate today = kToday) {
    QStringList out;
    for (const Mark& m : proofreader().checkLetter(line, today)) {
        // mid indexes UTF-16 units, so the marked text is cut with utf16Start and utf16Length, not
        // with start and length, which count characters.
        QString item = kindName(m.kind) + u':' + line.mid(m.utf16Start, m.utf16Length);
        if (withSuggestion)
            item += u'→' + m.suggestion;
        out.append(item);
    }
    return out;
}

// A line and its expected marks, in the order checkLetter gives them.
struct LineCase {
    const char* line;
    std::vector<const char*> marks; // "kind:marked text"; empty for a clean line
};

// Names the case by its line alone.
void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.line;
}

class MarksTest : public ::testing::TestWithParam<LineCase> {};

// QStringList equality is ordered, so the order of the marks is checked too. An empty list means
// the line must give no mark.
TEST_P(MarksTest, marksTheFaultsOfTheLineAndNothingElse) {
    QStringList expected;
    for (const char* m : GetParam().marks)
        expected.append(QString::fromUtf8(m));
    EXPECT_EQ(marksOf(QString::fromUtf8(GetParam().line)), expected);
}

// 来れ, 見れる, 出れ and 着替えれる are marked. 切れる, 帰れる, 取れ and 読め are potentials of godan verbs and stay
// clean.
INSTANTIATE_TEST_SUITE_P(
    RaNuki, MarksTest,
    ::testing::Values(LineCase{"来週の集まりには来れますか。", {"ra-nuki:来れ"}},
                      LineCase{"小さな字もよく見れるようになりました。", {"ra-nuki:見れる"}},
                      LineCase{"当日の会には出れません。", {"ra-nuki:出れ"}},
                      LineCase{"息子も一人で着替えれるようになりました。", {"ra-nuki:着替えれる"}},
                      // The potentials of godan verbs are right as they are.
                      LineCase{"この包丁はよく切れるので、夕方には家に帰れると思います。", {}},
                      LineCase{"ようやく休みが取れました。難しい漢字も読めます。", {}},
                      LineCase{"明日の集まりには来られますか。見れば分かります。", {}},
                      // Kana-only verbs of their own: いれる, くれる.
                      LineCase{"お茶をいれると、母が喜んでくれる。", {}}));

// The marked text runs to the end of the doubled form, its conjugation included, as in おっしゃられ and
// お召し上がりになっ.
INSTANTIATE_TEST_SUITE_P(
    DoubleHonorific, MarksTest,
    ::testing::Values(
        LineCase{"先生がおっしゃられたとおりです。", {"double-honorific:おっしゃられ"}},
        LineCase{"社長がご覧になられた資料です。", {"double-honorific:ご覧になられ"}},
        LineCase{"奥様は何時頃お帰りになられますか。", {"double-honorific:お帰りになられ"}},
        LineCase{"来賓の方々がご出席になられます。", {"double-honorific:ご出席になられ"}},
        LineCase{"皆様でお召し上がりになってください。", {"double-honorific:お召し上がりになっ"}},
        // なる meaning "become", the plain respectful forms, and the customary お伺いする.
        LineCase{"お母様もお元気になられ、ご立派になられましたね。", {}},
        LineCase{"先生がおっしゃったとおり、お帰りになりますか。", {}},
        LineCase{"皆様でお召し上がりください。明日お伺いいたします。", {}}));

// Each mark spans both halves of the repeat. Either half alone, as in the last two lines, is no
// fault.
INSTANTIATE_TEST_SUITE_P(
    Redundancy, MarksTest,
    ::testing::Values(
        LineCase{"昨日から頭痛が痛くて寝込んでおりました。", {"redundancy:頭痛が痛く"}},
        LineCase{"祖父が馬から落馬しました。", {"redundancy:馬から落馬"}},
        LineCase{"会場までは約三十分ほどかかります。", {"redundancy:約三十分ほど"}},
        LineCase{"宿では各部屋ごとに暖房がついております。", {"redundancy:各部屋ごと"}},
        LineCase{"保護者様各位", {"redundancy:様各位"}},
        LineCase{"昨日から頭が痛くて、祖父が落馬しました。", {}},
        LineCase{"約三十分かかります。三十分ほどかかります。部屋ごとに違います。", {}}));

// A misused idiom is marked up to the word that goes wrong. The right forms, 的を射, 当を得, 足をすくわれ and
// 押しも押されもせぬ, stay clean.
INSTANTIATE_TEST_SUITE_P(
    Idiom, MarksTest,
    ::testing::Values(
        LineCase{"ご意見は、いつも的を得ていると感じます。", {"idiom:的を得"}},
        LineCase{"油断していると、足元をすくわれます。", {"idiom:足元をすくわ"}},
        LineCase{"今や押しも押されぬ人気作家です。", {"idiom:押しも押されぬ"}},
        LineCase{"受験のころは五里夢中でした。", {"idiom:五里夢中"}},
        LineCase{"ご意見は的を射ていて、当を得ています。足をすくわれないように。", {}},
        LineCase{"押しも押されもせぬ人気作家となられ、二の足を踏んでおります。", {}}));

// A closing that does not suit the opening word is marked. After 前略 a seasonal greeting gets two
// marks, opening-closing first, and it is also marked as season because 陽春 (3〜4月) is out of season
// for the June date.
INSTANTIATE_TEST_SUITE_P(
    OpeningClosing, MarksTest,
    ::testing::Values(LineCase{"前略　取り急ぎご報告まで申し上げます。敬具",
                               {"opening-closing:敬具"}},
                      LineCase{"謹啓　平素より格別のご高配を賜り、厚く御礼申し上げます。敬具",
                               {"opening-closing:敬具"}},
                      LineCase{"こんにちは　元気にしていますか。敬具", {"opening-closing:敬具"}},
                      LineCase{"拝啓　お元気ですか。さようなら", {"opening-closing:さようなら"}},
                      LineCase{"前略　陽春の候、お健やかにお過ごしのことと存じます。草々",
                               {"opening-closing:陽春の候", "season:陽春の候"}},
                      LineCase{"拝啓　ご無沙汰しております。敬具", {}},
                      LineCase{"謹啓　厚く御礼申し上げます。謹白", {}},
                      LineCase{"前略　取り急ぎ用件のみ。草々", {}},
                      LineCase{"一筆申し上げます　先日はありがとうございました。かしこ", {}},
                      LineCase{"こんにちは　元気？　さようなら", {}},
                      // 敬具 inside a sentence is no closing word.
                      LineCase{"前略　手紙の最後に敬具と書くのは拝啓のときです。草々", {}}));

// 初春 (1月) under 8月10日 and 新緑 (5月) under 11月3日 are marked. 陽春 on 3月29日 is in its own month. 残暑 (8月)
// on 9月3日 fits because seven days back is 8月27日. The last line falls back to June 15, where 初夏
// (5〜6月) fits.
INSTANTIATE_TEST_SUITE_P(
    Season, MarksTest,
    ::testing::Values(
        LineCase{"令和7年8月10日　初春の候、皆様いかがお過ごしでしょうか。", {"season:初春の候"}},
        LineCase{"拝啓　新緑の候、ご健勝のことと存じます。敬具　令和七年十一月三日",
                 {"season:新緑の候"}},
        LineCase{"拝啓　桜花もすっかり咲きそろいましたが。お元気ですか。敬具　2025年11月10日",
                 {"season:桜花もすっかり咲きそろいましたが。"}},
        // Within a week of the greeting's month, and the wizard's casual greeting.
        LineCase{"拝啓　陽春の候、お健やかにお過ごしのことと存じます。敬具　令和7年3月29日", {}},
        LineCase{"拝啓　残暑の候、お変わりありませんか。敬具　2025年9月3日", {}},
        LineCase{"元気？　今度遊びに行くね。", {}},
        // A date inside a sentence is an event, not the letter's date (today is June).
        LineCase{"拝啓　初夏の候、3月3日の会ではお世話になりました。敬具", {}}));

// In a letter of condolence, 重ね重ね, 急死, 死ん, 追って, and a 拝啓 opening with its season greeting are
// marked. The last line shows 重ね重ね passing outside such a letter.
INSTANTIATE_TEST_SUITE_P(
    Condolence, MarksTest,
    ::testing::Values(
        LineCase{"ご逝去の報に接し、重ね重ねお悔やみ申し上げます。", {"condolence:重ね重ね"}},
        LineCase{"叔父様が急死されたと伺い、謹んでお悔やみ申し上げます。", {"condolence:急死"}},
        LineCase{"ご主人様が死んだとは信じられません。心よりご冥福をお祈りいたします。",
                 {"condolence:死ん"}},
        LineCase{"拝啓　初夏の候、このたびはご逝去の報に接し、お悔やみ申し上げます。",
                 {"condolence:拝啓", "condolence:初夏の候"}},
        LineCase{"謹んで哀悼の意を表しますとともに、追ってご弔問に伺います。",
                 {"condolence:追って"}},
        LineCase{"突然の訃報に接し、ただただ驚いております。ご生前のご厚情に感謝いたします。", {}},
        // The same words outside a letter of condolence.
        LineCase{"重ね重ねお礼申し上げます。皆様にはますますご清祥のことと存じます。", {}}));

// In a wedding letter 切れる, 帰り and 戻っ are marked. 去る5月 in a wedding letter is not, and neither are
// 別れ and 終わる outside one.
INSTANTIATE_TEST_SUITE_P(
    Wedding, MarksTest,
    ::testing::Values(
        LineCase{"ご結婚おめでとうございます。お二人の絆が切れることのないよう。",
                 {"wedding:切れる"}},
        LineCase{"結婚式の当日は、すぐに帰りますので、お気遣いなく。", {"wedding:帰り"}},
        LineCase{"ご結婚おめでとう。たまには実家にも戻ってね。", {"wedding:戻っ"}},
        LineCase{"ご結婚おめでとうございます。去る5月の披露宴は素敵でした。ますますのご多幸を。",
                 {}},
        LineCase{"駅で友人と別れてから、会議が終わるまで待ちました。", {}}));

// Each suggestion is conjugated to the form the marked word had: おっしゃられ before た gives おっしゃっ, and
// いらっしゃられ before ます gives いらっしゃい. 帰り in a wedding letter becomes 失礼し.
TEST(ProofreaderSuggestionTest, fitsTheCorrectionToTheWordsAround) {
    EXPECT_EQ(marksOf(QStringLiteral("先生がおっしゃられた"), true),
              QStringList{QStringLiteral("double-honorific:おっしゃられ→おっしゃっ")});
    EXPECT_EQ(marksOf(QStringLiteral("先生はどちらにいらっしゃられますか"), true),
              QStringList{QStringLiteral("double-honorific:いらっしゃられ→いらっしゃい")});
    EXPECT_EQ(marksOf(QStringLiteral("お帰りになられます"), true),
              QStringList{QStringLiteral("double-honorific:お帰りになられ→お帰りになり")});
    EXPECT_EQ(marksOf(QStringLiteral("的を得ている"), true),
              QStringList{QStringLiteral("idiom:的を得→的を射")});
    EXPECT_EQ(marksOf(QStringLiteral("二の舞を踏まないように"), true),
              QStringList{QStringLiteral("idiom:二の舞を踏ま→二の舞を演じ")});
    EXPECT_EQ(marksOf(QStringLiteral("もう出れません"), true),
              QStringList{QStringLiteral("ra-nuki:出れ→出られ")});
    EXPECT_EQ(marksOf(QStringLiteral("ご結婚の日は早めに帰ります"), true),
              QStringList{QStringLiteral("wedding:帰り→失礼し")});
    EXPECT_EQ(marksOf(QStringLiteral("会場まで約三十分ほど"), true),
              QStringList{QStringLiteral("redundancy:約三十分ほど→約三十分")});
}

TEST(ProofreaderOffsetTest, countsUnicodeCharactersAndUtf16UnitsApart) {
    // 𠮷 is one character and two UTF-16 units.
    const QString line = QStringLiteral("𠮷田さんは来れますか");
    const Marks marks = proofreader().checkLetter(line, kToday);
    ASSERT_EQ(marks.size(), 1u);
    // 𠮷田さんは is five characters and six UTF-16 units, so 来 starts at 5 and at 6; 来れ is two of each.
    EXPECT_EQ(marks[0].start, 5);
    EXPECT_EQ(marks[0].length, 2);
    EXPECT_EQ(marks[0].utf16Start, 6);
    EXPECT_EQ(marks[0].utf16Length, 2);
}

TEST(ProofreaderLetterTest, readsTheLetterAsOneAndMarksEachParagraphInPlace) {
    // The opening word in the first paragraph, the date and closing word in the last ones.
    const QString letter =
        QStringLiteral("前略\n若葉かおるころとなりましたが。\nお変わりありませんか"
                       "。\n敬具\n令和7年11月2日");
    const LetterContext context = readLetterContext(letter, kToday);
    EXPECT_EQ(context.opening, QStringLiteral("前略"));
    EXPECT_EQ(context.date, QDate(2025, 11, 2));
    QStringList marks;
    for (const Mark& m : proofreader().checkLetter(letter, kToday))
        marks.append(QStringLiteral("%1:%2:%3").arg(kindName(m.kind)).arg(m.start).arg(m.length));
    // Offsets count from the start of the whole letter. 前略 and its newline take 3 characters and
    // the 15-character greeting ends at 18. The next paragraph and its newline run from 19 to 30,
    // so 敬具 starts at 31. The greeting gets both the 前略 mark and a season mark, 若葉 being May and
    // the date November.
    EXPECT_EQ(marks,
              (QStringList{QStringLiteral("opening-closing:3:15"), QStringLiteral("season:3:15"),
                           QStringLiteral("opening-closing:31:2")}));

    // One paragraph at a time, with the letter's context: offsets from the paragraph.
    const Marks closing = proofreader().checkParagraph(QStringLiteral("敬具"), context);
    // The suggestion 草々 comes from the context's opening 前略, though the paragraph holds only 敬具.
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_EQ(closing[0].start, 0);
    EXPECT_EQ(closing[0].suggestion, QStringLiteral("草々"));
}

TEST(ProofreaderLetterTest, theOccasionComesFromAnyPartOfTheLetter) {
    const QString letter =
        QStringLiteral("突然のことで、たびたび思い出します。\n心よりご冥福をお祈りいたします。");
    // The words of condolence are in the second paragraph, yet たびたび in the first is marked.
    EXPECT_EQ(marksOf(letter), QStringList{QStringLiteral("condolence:たびたび")});
    EXPECT_TRUE(readLetterContext(letter, kToday).condolence);
    EXPECT_FALSE(readLetterContext(letter, kToday).wedding);
}

TEST(ProofreaderThreadTest, oneProofreaderPerThreadGivesTheSameMarks) {
    const QString line =
        QStringLiteral("ご結婚おめでとう。先生がおっしゃられたとおり、来れる日に伺います。");
    const Marks expected = proofreader().checkLetter(line, kToday);
    ASSERT_EQ(expected.size(), 2u);
    std::vector<Marks> results(4);
    std::vector<std::thread> threads;
    for (Marks& result : results)
        threads.emplace_back([&line, &result] {
            Proofreader own;
            for (int k = 0; k < 20; ++k)
                result = own.checkLetter(line, kToday);
        });
    for (std::thread& t : threads)
        t.join();
    for (const Marks& result : results)
        EXPECT_EQ(result, expected);
}

TEST(ProofreaderFailureTest, aMissingDictionaryIsAFailureForTheUser) {
    // A dictionary path that does not exist makes the constructor throw fumikura::Failure.
    EXPECT_THROW(Proofreader(QStringLiteral("/nonexistent/dictionary"), QString()),
                 fumikura::Failure);
}

} // namespace
