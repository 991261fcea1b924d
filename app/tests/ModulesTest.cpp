// The program's modules: what the program links itself, and a send whose module is missing.

#include "DesktopPlatform.h"
#include "Failure.h"
#include "MailSender.h"
#include "QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fumikura;

namespace {

TEST(MailModule, aMissingModuleIsAJapaneseFailureOfTheSendNotACrash) {
    // The program's folder here is the test's, which holds no mail module.
    const Mail mail{.server = QStringLiteral("127.0.0.1:1"),
                    .recipient = QStringLiteral("hanako@example.jp"),
                    .sender = QStringLiteral("taro@example.jp"),
                    .subject = QStringLiteral("件名"),
                    .body = QStringLiteral("本文"),
                    .attachment = QString()};
    DesktopPlatform platform(mainProgramServices());
    const SendReport report = platform.sendMail(mail, {});
    EXPECT_EQ(report.outcome, SendOutcome::failed);
    const QString text = report.text;
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("メールを送信する部品（fumikura_mail.so）を読み込めませんでした。")))
        << text.toStdString();

    // A file of that name that is no module: the loader's reason is part of the text.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile bogus(folder.filePath(kMailModule));
    ASSERT_TRUE(bogus.open(QIODevice::WriteOnly));
    bogus.write("not a library");
    bogus.close();
    try {
        loadMailSender({folder.path()});
        ADD_FAILURE() << "a file that is no library loaded";
    } catch (const Failure& failure) {
        EXPECT_TRUE(failure.message().contains(folder.filePath(kMailModule)))
            << failure.message().toStdString();
    }
}

} // namespace
