// The texts the send shows: the notice of a mail the server accepted.

#include "SendTexts.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace fumikura;

namespace {

TEST(SentNotice, namesTheRecipientsAsSeparatedAndTheAttachedFile) {
    const struct {
        QString recipients;
        QString attachment;
        QString text;
    } cases[] = {
        {QStringLiteral("hanako@example.jp"), QString(), QStringLiteral("宛先：hanako@example.jp")},
        {QStringLiteral(" a@example.jp,b@example.jp ;\tc@example.jp "), QString(),
         QStringLiteral("宛先：a@example.jp、b@example.jp、c@example.jp")},
        // The Japanese separators; past the third address the rest are counted.
        {QStringLiteral("a@example.jp、b@example.jp，c@example.jp；d@example.jp\u3000e@example.jp"),
         QString(), QStringLiteral("宛先：a@example.jp、b@example.jp、c@example.jp ほか2件")},
        {QStringLiteral("hanako@example.jp"), QStringLiteral("/home/taro/写真/夏の写真.jpg"),
         QStringLiteral("宛先：hanako@example.jp\n添付ファイル：夏の写真.jpg")},
    };
    for (const auto& c : cases) {
        const Notice notice = sentNotice(c.recipients, c.attachment);
        EXPECT_EQ(notice.title, QStringLiteral("メールを送信しました"));
        EXPECT_EQ(notice.text, c.text) << c.recipients.toStdString();
    }
}

} // namespace
