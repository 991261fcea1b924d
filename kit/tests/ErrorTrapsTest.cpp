// The default handling of unhandled errors: a failing handler stops where it failed, the steps
// before it stay done, and the user reads a Japanese message.

#include "ErrorTraps.h"

#include "Failure.h"
#include "Form6.h"
#include "TestPlatform.h"
#include "WindowSet.h"

#include <QLineEdit>
#include <gtest/gtest.h>
#include <new>

using namespace fumikura;
using fumikura::testing::TestPlatform;

namespace {

// runHandler must catch the Failure, since the test goes on after it; the text set before the
// throw is not rolled back.
TEST(DefaultHandling, failureStopsTheHandlerAndShowsItsMessage) {
    TestPlatform platform;
    WindowSet windows(platform);
    Form6& form = windows.reach<Form6>();
    bool laterStepRan = false;
    form.runHandler([&] {
        form.Text1->setText(QStringLiteral("done before"));
        throw Failure(QStringLiteral("ファイル「x」に書き込めませんでした。"));
        // Never reached: the flag stays false only if the throw leaves the handler at once.
        laterStepRan = true;
    });
    EXPECT_EQ(form.Text1->text(), QStringLiteral("done before"));
    EXPECT_FALSE(laterStepRan);
    // The Failure's own text arrives in the platform's error list once, with nothing added to it.
    EXPECT_EQ(platform.errors,
              QStringList{QStringLiteral("ファイル「x」に書き込めませんでした。")});
}

TEST(DefaultHandling, otherFailuresGetAJapaneseTextWithTheirDetail) {
    // describeFailure takes an exception_ptr, so any thrown type can be described, even one that
    // is not an exception class.
    const QString general = describeFailure(std::make_exception_ptr(std::runtime_error("boom")));
    EXPECT_TRUE(general.startsWith(QStringLiteral("予期しない問題"))) << general.toStdString();
    EXPECT_TRUE(general.contains(QStringLiteral("boom")));
    const QString memory = describeFailure(std::make_exception_ptr(std::bad_alloc()));
    EXPECT_TRUE(memory.contains(QStringLiteral("メモリ")));
    // An int carries no text of its own; the only requirement is that some message comes back.
    EXPECT_FALSE(describeFailure(std::make_exception_ptr(42)).isEmpty());
}

TEST(ResumeNext, aFailingStepIsAbandonedSilentlyAndTheNextRuns) {
    QStringList steps;
    // The Failure does not escape resumeNext, so the next statement still runs.
    resumeNext([&] {
        steps << "first";
        throw Failure(QStringLiteral("x"));
    });
    resumeNext([&] { steps << "second"; });
    EXPECT_EQ(steps, (QStringList{"first", "second"}));
}

} // namespace
