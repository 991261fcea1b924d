// The texts the send shows: the notice of a mail the server accepted, sizes in bytes, and what
// the progress window shows for the component's reports.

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
        // A name goes with its address.
        {QStringLiteral(
             "山田　花子 <hanako@example.jp>, \"Yamada, Taro\" <taro@example.jp> a@x.jp"),
         QString(),
         QStringLiteral("宛先：山田 花子 <hanako@example.jp>、\"Yamada, Taro\" <taro@example.jp>、"
                        "a@x.jp")},
        // Read as the send reads it: a quoted name with a comma and a quote is one recipient,
        // and an address given twice goes once.
        {QStringLiteral("\"a\\\"b, c\" <x@y.jp>"), QString(),
         QStringLiteral("宛先：\"a\\\"b, c\" <x@y.jp>")},
        {QStringLiteral("a@example.jp, A@Example.JP"), QString(),
         QStringLiteral("宛先：a@example.jp")},
        {QStringLiteral("hanako@example.jp"), QStringLiteral("/home/taro/写真/夏の写真.jpg"),
         QStringLiteral("宛先：hanako@example.jp\n添付ファイル：夏の写真.jpg")},
    };
    for (const auto& c : cases) {
        const Notice notice = sentNotice(c.recipients, c.attachment);
        EXPECT_EQ(notice.title, QStringLiteral("メールを送信しました"));
        EXPECT_EQ(notice.text, c.text) << c.recipients.toStdString();
    }
}

TEST(ProgressView, showsTheStepTheAmountAndWhetherTheMailCanStillBeTakenBack) {
    using Stage = smtp::Progress::Stage;
    const std::uint64_t total = 3565158; // 3.4 MB
    const struct {
        std::optional<smtp::Progress> progress;
        bool cancelling;
        const char* step;
        const char* amount;
        int percent;
        bool canCancel;
        const char* cancelText;
    } cases[] = {
        {std::nullopt, false, "接続中", "", 0, true, "キャンセル"},
        {smtp::Progress{Stage::Connecting, 0, total}, false, "接続中", "0 バイト / 3.4 MB", 0, true,
         "キャンセル"},
        {smtp::Progress{Stage::Sending, 0, total}, false, "送信中", "0 バイト / 3.4 MB", 0, true,
         "キャンセル"},
        {smtp::Progress{Stage::Sending, 1258291, total}, false, "送信中", "1.2 MB / 3.4 MB", 35,
         true, "キャンセル"},
        // The last bytes are out but the end of the data is not: still the whole bar short.
        {smtp::Progress{Stage::Sending, total, total}, false, "送信中", "3.4 MB / 3.4 MB", 100,
         true, "キャンセル"},
        {smtp::Progress{Stage::Waiting, total, total}, false, "応答待ち", "3.4 MB / 3.4 MB", 100,
         false, "送信済みのため取り消せません"},
        // A message of unknown size shows no amount.
        {smtp::Progress{Stage::Sending, 0, 0}, false, "送信中", "", 0, true, "キャンセル"},
        // After キャンセル: being taken back, unless the whole message had already gone.
        {smtp::Progress{Stage::Sending, 1258291, total}, true, "取り消し中", "1.2 MB / 3.4 MB", 35,
         false, "取り消しています…"},
        {std::nullopt, true, "取り消し中", "", 0, false, "取り消しています…"},
        {smtp::Progress{Stage::Waiting, total, total}, true, "応答待ち", "3.4 MB / 3.4 MB", 100,
         false, "送信済みのため取り消せません"},
    };
    for (const auto& c : cases) {
        const SendProgressView view = progressView(c.progress, c.cancelling);
        const std::string label = QStringLiteral("%1 %2")
                                      .arg(QString::fromUtf8(c.step), QString::fromUtf8(c.amount))
                                      .toStdString();
        EXPECT_EQ(view.step, QString::fromUtf8(c.step)) << label;
        EXPECT_EQ(view.amount, QString::fromUtf8(c.amount)) << label;
        EXPECT_EQ(view.percent, c.percent) << label;
        EXPECT_EQ(view.canCancel, c.canCancel) << label;
        EXPECT_EQ(view.cancelText, QString::fromUtf8(c.cancelText)) << label;
    }
}

// While it connects, the window says where to: the host and port of 設定, without the scheme and
// the login.
TEST(ProgressView, namesTheServerWhileItConnects) {
    const std::pair<const char*, const char*> cases[] = {
        {"smtp.example.jp", "接続中（smtp.example.jp）"},
        {" smtp.example.jp:587 ", "接続中（smtp.example.jp:587）"},
        {"smtps://taro%40isp.ne.jp@smtp.example.jp", "接続中（smtp.example.jp）"},
        {"SMTP://taro@[2001:db8::1]:587/", "接続中（[2001:db8::1]:587）"},
        {"", "接続中"},
    };
    for (const auto& [server, step] : cases)
        EXPECT_EQ(progressView(std::nullopt, false, QString::fromUtf8(server)).step,
                  QString::fromUtf8(step))
            << server;
    // Once the message goes, the step says only that.
    EXPECT_EQ(progressView(smtp::Progress{smtp::Progress::Stage::Sending, 1, 2}, false,
                           QStringLiteral("smtp.example.jp"))
                  .step,
              QStringLiteral("送信中"));
}

} // namespace
