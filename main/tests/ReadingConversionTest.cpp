// The reading conversion of the main window (Command2): the selection goes into Text4, its
// reading replaces RichTextBox2, and a failing service ends only its own step, without a message.

#include "Failure.h"
#include "Form3.h"
#include "PictureButton.h"
#include "QtPrinters.h"
#include "ReadingConverter.h"
#include "RichTextBox.h"
#include "TestPlatform.h"
#include "WindowSet.h"

#include <QLineEdit>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>

using namespace fumikura;
using fumikura::testing::TestPlatform;

namespace {

// Each test gets its own TestPlatform and WindowSet, with the main window shown and active before
// it starts.
class ReadingConversionTest : public ::testing::Test {
protected:
    void SetUp() override {
        windows_.show<Form3>();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form()));
    }
    Form3* form() { return windows_.find<Form3>(); }

    // Puts `text` into the body and selects [start, start + length) of it.
    void select(const QString& text, int start, int length) {
        form()->RichTextBox1->replaceText(text);
        QTextCursor cursor = form()->RichTextBox1->textCursor();
        // The cursor is set first without an anchor and then moved with KeepAnchor, so the
        // selection runs from start to start + length. A length of 0 leaves nothing selected.
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        form()->RichTextBox1->setTextCursor(cursor);
    }
    void convert() { QTest::mouseClick(form()->Command2, Qt::LeftButton); }

    TestPlatform platform_;
    WindowSet windows_{platform_};
};

TEST_F(ReadingConversionTest, selectionOfSeveralLinesIsShownAndConverted) {
    // The offset 4 skips "前置き。", and the 14 characters cover 5 + 1 + 5 + 1 + 2, that is, three
    // lines and the two line breaks between them.
    select(QStringLiteral("前置き。漢字の読み\n東京へ行く\n３本、後書き"), 4, 14);
    convert();
    EXPECT_EQ(form()->Text4->text(), QStringLiteral("漢字の読み\n東京へ行く\n３本"));
    EXPECT_EQ(form()->RichTextBox2->text(),
              QStringLiteral("かんじのよみ\nとうきょうへいく\n３ぼん"));
    // The body keeps its selection and its text.
    EXPECT_EQ(form()->RichTextBox1->selectedText(), form()->Text4->text());
    EXPECT_TRUE(platform_.errors.isEmpty());
}

TEST_F(ReadingConversionTest, secondClickShowsOnlyTheSecondSelection) {
    // The selection 0,3 is "春の海"; the later 4,3 skips "と" at index 3 and takes "秋の空".
    select(QStringLiteral("春の海と秋の空"), 0, 3);
    convert();
    EXPECT_EQ(form()->RichTextBox2->text(), QStringLiteral("はるのうみ"));
    select(QStringLiteral("春の海と秋の空"), 4, 3);
    convert();
    EXPECT_EQ(form()->Text4->text(), QStringLiteral("秋の空"));
    EXPECT_EQ(form()->RichTextBox2->text(), QStringLiteral("あきのそら"));
}

TEST_F(ReadingConversionTest, textTypedIntoText4IsOverwrittenBeforeTheConversion) {
    select(QStringLiteral("山と川"), 0, 3);
    QTest::keyClicks(form()->Text4, QStringLiteral("typed"));
    ASSERT_EQ(form()->Text4->text(), QStringLiteral("typed"));
    convert();
    EXPECT_EQ(form()->Text4->text(), QStringLiteral("山と川"));
    EXPECT_EQ(form()->RichTextBox2->text(), QStringLiteral("やまとかわ"));
}

TEST_F(ReadingConversionTest, nothingSelectedConvertsTheEmptyText) {
    form()->RichTextBox2->replaceText(QStringLiteral("前の読み"));
    form()->Text4->setText(QStringLiteral("前の文"));
    // Start 1 with length 0 is a caret with no selection. Both boxes must then become empty rather
    // than keep their earlier text.
    select(QStringLiteral("本文"), 1, 0);
    convert();
    EXPECT_EQ(form()->Text4->text(), QString());
    EXPECT_EQ(form()->RichTextBox2->text(), QString());
    EXPECT_TRUE(platform_.errors.isEmpty());
}

TEST_F(ReadingConversionTest, aLongSelectionIsConvertedWhole) {
    // Longer than a line edit keeps by default (32767 characters).
    const QString body = QString(40'000, u'あ') + QStringLiteral("\nカ");
    select(body, 0, int(body.size()));
    convert();
    EXPECT_EQ(form()->Text4->text(), body);
    EXPECT_EQ(form()->RichTextBox2->text(), QString(40'000, u'あ') + QStringLiteral("\nか"));
}

// A converter that records each call and fails where it is told to.
struct Script {
    QStringList calls;
    QString failAt; // "open", "phonetic" or "close"
    // The constructor adds one and the destructor subtracts one, so 0 after a click means every
    // converter made was destroyed.
    int alive = 0;
};

class FakeConverter : public ReadingConverter {
public:
    explicit FakeConverter(Script& script) : script_(script) { ++script_.alive; }
    ~FakeConverter() override { --script_.alive; }
    void open() override { step(QStringLiteral("open")); }
    // The call is logged with its arguments, and the same fixed reading is always returned, so the
    // test can see whether that value reached RichTextBox2.
    QString phonetic(const QString& text, int start, int length) override {
        step(QStringLiteral("phonetic %1 %2 %3").arg(text).arg(start).arg(length));
        return QStringLiteral("よみ");
    }
    void close() override { step(QStringLiteral("close")); }

private:
    // The call is recorded before any throw, so a failing step still shows in calls. The match is
    // a prefix match: "phonetic" matches "phonetic 海 1 -1". An empty failAt would match every
    // call, which is why that case creates no converter at all.
    void step(const QString& call) {
        script_.calls.append(call);
        if (call.startsWith(script_.failAt))
            throw Failure(QStringLiteral("失敗"));
    }
    Script& script_;
};

struct FailureCase {
    const char* failAt; // "" for a service that cannot be made at all
    bool replaced;      // RichTextBox2 gets the reading
    // The expected record of calls, joined with commas.
    const char* calls;
};

// GoogleTest uses PrintTo to show the parameter in failure messages; an empty failAt is shown as
// "create".
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << (*c.failAt ? c.failAt : "create");
}

class ReadingFailureTest : public ReadingConversionTest,
                           public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ReadingFailureTest, aFailingStepEndsOnlyItselfAndShowsNoMessage) {
    const FailureCase& c = GetParam();
    Script script;
    script.failAt = QString::fromUtf8(c.failAt);
    // With an empty failAt the factory returns nullptr, the case of a service that cannot be
    // created.
    platform_.readingService = [&]() -> std::unique_ptr<ReadingConverter> {
        if (script.failAt.isEmpty())
            return nullptr;
        return std::make_unique<FakeConverter>(script);
    };
    // An earlier reading is placed in the box first, so a step that leaves RichTextBox2 untouched
    // is visible because this text remains.
    form()->RichTextBox2->replaceText(QStringLiteral("前の読み"));
    select(QStringLiteral("海"), 0, 1);
    convert();

    EXPECT_EQ(form()->Text4->text(), QStringLiteral("海"));
    // Per the table, a throw from open or close still leaves the new reading in place; only a
    // throw from phonetic keeps the old text.
    EXPECT_EQ(form()->RichTextBox2->text(),
              c.replaced ? QStringLiteral("よみ") : QStringLiteral("前の読み"));
    // Even when open throws, phonetic and close are still called, as the expected records in the
    // table require.
    EXPECT_EQ(script.calls.join(u','), QString::fromUtf8(c.calls));
    EXPECT_EQ(script.alive, 0); // the converter is released at the end of the click
    EXPECT_TRUE(platform_.errors.isEmpty());
    EXPECT_TRUE(platform_.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ReadingFailureTest,
    ::testing::Values(FailureCase{"", false, ""},
                      FailureCase{"open", true, "open,phonetic 海 1 -1,close"},
                      FailureCase{"phonetic", false, "open,phonetic 海 1 -1,close"},
                      FailureCase{"close", true, "open,phonetic 海 1 -1,close"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) {
        // These names become part of the test names; the empty case is called "create", just as
        // PrintTo calls it.
        return *info.param.failAt ? std::string(info.param.failAt) : std::string("create");
    });

} // namespace
