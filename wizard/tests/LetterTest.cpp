// The letter assembly: the pieces joined in their fixed order with ideographic spaces and line
// breaks, nothing trimmed or left out.

#include "Letter.h"

#include "LetterLines.h"
#include "QtPrinters.h"
#include "Stamps.h"

#include <gtest/gtest.h>

using namespace fumikura;
using fumikura::testing::emptyLetterLines;
using fumikura::testing::is;
using fumikura::testing::linesOf;

namespace {

// Each piece is a distinct marker, so the expected string shows where every piece lands and which
// separators stand between them.
TEST(LetterTest, everyPieceHasItsPlace) {
    const LetterPieces pieces{
        .openingWord = QStringLiteral("<1>"),
        .seasonalGreeting = QStringLiteral("<2>"),
        .inquiry = QStringLiteral("<3>"),
        .writersNews = QStringLiteral("<4>"),
        .transition = QStringLiteral("<6>"),
        .mainText = QStringLiteral("<7>"),
        .closingSentence = QStringLiteral("<8>"),
        .closingWord = QStringLiteral("<9>"),
        .dateStamp = QStringLiteral("<date>"),
        .timeStamp = QStringLiteral("<time>"),
        .addressee = QStringLiteral("<10>"),
        .honorific = QStringLiteral("<hon>"),
        .sender = QStringLiteral("<11>"),
    };
    // Expected layout: the opening word, one space, then the greeting, inquiry and news run
    // together; a blank line; one space, the transition and the main text; a blank line; one
    // space, the closing sentence, eight spaces, the closing word and two spaces; a blank line;
    // two spaces, the date and time stamps, four spaces, the sender and より; then the addressee,
    // one space, the honorific and へ.
    const QString expected = QStringLiteral("<1>") + is() + QStringLiteral("<2><3><4>\r\n\r\n") +
                             is() + QStringLiteral("<6><7>\r\n\r\n") + is() +
                             QStringLiteral("<8>") + is(8) + QStringLiteral("<9>") + is(2) +
                             QStringLiteral("\r\n\r\n") + is(2) + QStringLiteral("<date><time>") +
                             is(4) + QStringLiteral("<11>より\r\n<10>") + is() +
                             QStringLiteral("<hon>へ");
    EXPECT_EQ(composeLetter(pieces), expected);
}

TEST(LetterTest, workedExampleReadsLineByLine) {
    const LetterPieces pieces{
        .openingWord = QStringLiteral("拝啓"),
        .seasonalGreeting = QStringLiteral("追々寒さに向かいますが。"),
        .inquiry = QStringLiteral("みなさまにはお変わりなくお過ごしのことと思います。"),
        .writersNews = QStringLiteral("おかげさまでこちらも元気です。"),
        .transition = QStringLiteral("さて、"),
        .mainText = QStringLiteral("先日はありがとうございました。"),
        .closingSentence = QStringLiteral("今後ともよろしくお願い申し上げます。"),
        .closingWord = QStringLiteral("敬具"),
        .dateStamp = dateStamp(QDate(2001, 11, 15)),
        .timeStamp = QString(),
        .addressee = QStringLiteral("花子"),
        .honorific = QStringLiteral("様"),
        .sender = QStringLiteral("太郎"),
    };
    // Eight lines, since the letter holds seven CR LF breaks and no trailing one; the date line
    // carries no time because the time stamp is empty.
    const QStringList expected = {
        QStringLiteral("拝啓　追々寒さに向かいますが。みなさまにはお変わりなくお過ごしのことと"
                       "思います。おかげさまでこちらも元気です。"),
        QString(),
        QStringLiteral("　さて、先日はありがとうございました。"),
        QString(),
        QStringLiteral("　今後ともよろしくお願い申し上げます。　　　　　　　　敬具　　"),
        QString(),
        QStringLiteral("　　平成 13年11月15日 木曜日　　　　太郎より"),
        QStringLiteral("花子　様へ"),
    };
    EXPECT_EQ(linesOf(composeLetter(pieces)), expected);
}

TEST(LetterTest, emptyPiecesKeepEverySeparator) {
    // Even with every piece empty, all spaces and breaks stay, so the letter still splits into the
    // same eight lines.
    EXPECT_EQ(linesOf(composeLetter(LetterPieces{})), emptyLetterLines());
}

// The space before the honorific comes only with a non-empty honorific, so without one the
// addressee is followed directly by へ.
TEST(LetterTest, anHonorificNeverChosenAddsNothingAfterTheAddressee) {
    const std::pair<QString, QString> cases[] = {
        {QString(), QStringLiteral("山田花子へ")},
        {QStringLiteral("様"), QStringLiteral("山田花子　様へ")},
    };
    for (const auto& [honorific, line] : cases) {
        const LetterPieces pieces{.addressee = QStringLiteral("山田花子"), .honorific = honorific};
        // The addressee and honorific are always on the letter's last line.
        EXPECT_EQ(linesOf(composeLetter(pieces)).last(), line);
    }
}

// Trailing spaces are kept, not trimmed: the sentence's own ten plus the fixed eight give eighteen
// spaces before the closing word.
TEST(LetterTest, aClosingSentenceEndingInSpacesStandsEighteenSpacesFromTheClosingWord) {
    const QString sentence =
        QStringLiteral("みなさまの御健勝と御多幸をお祈り致しまして略儀ながら書中をもってごあいさつ"
                       "申し上げます。") +
        is(10);
    const LetterPieces pieces{.closingSentence = sentence, .closingWord = QStringLiteral("敬具")};
    EXPECT_EQ(linesOf(composeLetter(pieces)).at(4),
              is() + sentence.chopped(10) + is(18) + QStringLiteral("敬具") + is(2));
}

TEST(LetterTest, bothStampsStandSideBySide) {
    const LetterPieces pieces{.dateStamp = dateStamp(QDate(2001, 11, 15)),
                              .timeStamp = timeStamp(QTime(14, 5)),
                              .sender = QStringLiteral("太郎")};
    // The stamps are joined with nothing between them, so the weekday runs straight into the time,
    // as in 木曜日02:05 PM.
    EXPECT_EQ(linesOf(composeLetter(pieces)).at(6),
              is(2) + QStringLiteral("平成 13年11月15日 木曜日02:05 PM") + is(4) +
                  QStringLiteral("太郎より"));
}

// The main text's own CR LF breaks go into the letter unchanged, so its lines become letter lines
// and everything after them moves down.
TEST(LetterTest, aMainTextOfSeveralLinesContinuesOverTheFollowingLines) {
    const LetterPieces pieces{.transition = QStringLiteral("実は、"),
                              .mainText = QStringLiteral("一行目\r\n二行目\r\n\r\n四行目"),
                              .closingWord = QStringLiteral("草々")};
    const QStringList lines = linesOf(composeLetter(pieces));
    // Eight lines plus the main text's three breaks make eleven.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines.mid(2, 5),
              QStringList({is() + QStringLiteral("実は、一行目"), QStringLiteral("二行目"),
                           QString(), QStringLiteral("四行目"), QString()}));
    // With no closing sentence the line is the leading space followed directly by the eight
    // spaces.
    EXPECT_EQ(lines.at(7), is() + is(8) + QStringLiteral("草々") + is(2));
}

} // namespace
