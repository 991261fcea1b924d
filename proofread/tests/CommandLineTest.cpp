// fumikura-proofread as the evaluation runs it: lines in, one JSON line of marks per line out.

#include "QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The program's standard output is kept as lines, split at each newline.
struct ProgramRun {
    int exitCode = -1;
    QList<QByteArray> lines;
};

ProgramRun run(const QStringList& arguments, const QByteArray& input) {
    QProcess process;
    process.start(QStringLiteral(FUMIKURA_PROOFREAD_PROGRAM), arguments);
    // All input is written and the write channel closed so the program sees the end of its input
    // and can finish; the wait is at most 60 seconds.
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    ProgramRun result{process.exitCode(), process.readAllStandardOutput().split('\n')};
    // The newline after the last JSON line leaves an empty piece, and dropping it gives one entry
    // per input line.
    if (!result.lines.isEmpty() && result.lines.back().isEmpty())
        result.lines.removeLast();
    return result;
}

QJsonArray marksOf(const QByteArray& line) {
    // A line that does not parse as a JSON object gives an empty array.
    return QJsonDocument::fromJson(line).object().value(QStringLiteral("marks")).toArray();
}

TEST(CommandLineTest, writesOneJsonLineOfMarksPerInputLine) {
    // Three input lines, the middle one empty, must give three output lines. 𠮷田さんは is five
    // characters, so 来 starts at 5.
    const ProgramRun r =
        run({QStringLiteral("--today"), QStringLiteral("2025-11-10")},
            QStringLiteral("𠮷田さんは来れますか\n\n拝啓　桜花もすっかり咲きそろいましたが。敬具\n")
                .toUtf8());
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.lines.size(), 3);
    // Offsets in characters: 𠮷 counts one. The keys in the documented order.
    EXPECT_TRUE(r.lines[0].startsWith(R"({"marks": [{"start": 5, "length": 2, "kind": "ra-nuki", )"
                                      R"("message": ")"))
        << r.lines[0].toStdString();
    const QJsonObject mark = marksOf(r.lines[0]).at(0).toObject();
    EXPECT_EQ(mark.value(QStringLiteral("suggestion")).toString(), QStringLiteral("来られ"));
    EXPECT_FALSE(mark.value(QStringLiteral("message")).toString().isEmpty());
    EXPECT_EQ(r.lines[1], QByteArray(R"({"marks": []})"));
    // No date in the line: --today's November is out of season for 桜.
    const QJsonArray season = marksOf(r.lines[2]);
    ASSERT_EQ(season.size(), 1);
    EXPECT_EQ(season.at(0).toObject().value(QStringLiteral("kind")).toString(),
              QStringLiteral("season"));
}

// --today 2025-04-10 puts 桜花 in season for the first line. The second line carries 令和7年11月1日, so
// only it is marked.
TEST(CommandLineTest, todayIsUsedOnlyForLinesWithoutADate) {
    const QByteArray line =
        QStringLiteral("拝啓　桜花もすっかり咲きそろいましたが。敬具\n"
                       "拝啓　桜花もすっかり咲きそろいましたが。敬具　令和7年11月1日\n")
            .toUtf8();
    const ProgramRun r = run({QStringLiteral("--today"), QStringLiteral("2025-04-10")}, line);
    ASSERT_EQ(r.lines.size(), 2);
    EXPECT_TRUE(marksOf(r.lines[0]).isEmpty());
    EXPECT_EQ(marksOf(r.lines[1]).size(), 1);
}

// Month 13 cannot be read as a date, and --later is no known option; both must end with exit code
// 2.
TEST(CommandLineTest, refusesADateItCannotRead) {
    EXPECT_EQ(run({QStringLiteral("--today"), QStringLiteral("2025-13-01")}, "").exitCode, 2);
    EXPECT_EQ(run({QStringLiteral("--later")}, "").exitCode, 2);
}

} // namespace
