/*
 * Turns the state of a send into the texts the user sees: the notice after a send, the question
 * before sending to corrected addresses, the cancelled notice and the progress dialog's view.
 * Recipient and sender texts go to the smtp component as UTF-8, and its results come back as
 * QString, so the names and counts shown follow the same parsing the send used.
 */
#include "SendTexts.h"

#include "Recipients.h"
#include "RegularFiles.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace fumikura {

namespace {

// With five recipients the notice names the first three and adds " ほか2件".
constexpr qsizetype kNamedRecipients = 3;

// A name that holds what would part it from its address is shown in double quotes, as the user
// would type it.
QString shownName(const QString& name) {
    // Triggers on an ASCII comma, semicolon, quote, angle bracket or backslash, or a full-width
    // comma, 、 or ；. For example, 山田, 花子 is shown as "山田, 花子".
    if (!name.contains(QRegularExpression(QStringLiteral("[,;\"<>\\\\，、；]"))))
        return name;
    QString escaped = name;
    // Backslashes are doubled first, so the backslashes added before quotes are not doubled a
    // second time.
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

// The recipients as the sending component reads the recipient box (smtp/Recipients.h): each
// address once, with its name. A text it refuses is named as typed: no mail went to it anyway.
QStringList recipientsOf(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const smtp::Outcome<smtp::RecipientList> parsed =
        smtp::parseRecipients(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    // A refused text becomes one entry, the whole trimmed text.
    if (!parsed)
        return {text.trimmed()};
    QStringList recipients;
    for (std::size_t i = 0; i < parsed->addresses.size(); ++i) {
        const QString address = QString::fromStdString(parsed->addresses[i]);
        const QString name = QString::fromStdString(parsed->displayNames[i]);
        recipients.append(name.isEmpty() ? address
                                         : shownName(name) + QStringLiteral(" <") + address + u'>');
    }
    return recipients;
}

} // namespace

// Tabs in the typed text become spaces, so the appended tab is the only one and parts the
// recipients from the fixed suffix.
QString recipientArgument(const QString& recipientText) {
    return QString(recipientText).replace(u'\t', u' ') + u'\t' +
           QStringLiteral(">Message-ID: 12345");
}

Notice sentNotice(const QString& recipientText, const QString& attachmentPath) {
    // Tabs are replaced the same way as in recipientArgument, so the parse sees the text that was
    // sent.
    const QStringList recipients = recipientsOf(QString(recipientText).replace(u'\t', u' '));
    QString named = recipients.mid(0, kNamedRecipients).join(QStringLiteral("、"));
    if (recipients.size() > kNamedRecipients)
        named += QStringLiteral(" ほか%1件").arg(recipients.size() - kNamedRecipients);
    QString text = QStringLiteral("宛先：") + named;
    if (!attachmentPath.isEmpty())
        text += QStringLiteral("\n添付ファイル：") + QFileInfo(attachmentPath).fileName();
    return {QStringLiteral("メールを送信しました"), text};
}

namespace {

// Shared by both corrections: the text goes through the given smtp function as UTF-8, and an empty
// optional from it passes through as std::nullopt.
std::optional<QString> corrected(const QString& text,
                                 std::optional<std::string> (*correct)(std::string_view)) {
    const QByteArray utf8 = text.toUtf8();
    const std::optional<std::string> fixed =
        correct(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    if (!fixed)
        return std::nullopt;
    return QString::fromStdString(*fixed);
}

} // namespace

std::optional<QString> correctedRecipients(const QString& recipientText) {
    return corrected(recipientText, &smtp::correctedRecipientText);
}

std::optional<QString> correctedSender(const QString& sender) {
    return corrected(sender, &smtp::correctedSenderText);
}

QString correctionQuestion(const std::optional<QString>& recipients,
                           const std::optional<QString>& sender) {
    // A call with neither correction falls to the last branch and names 差出人.
    QString whose;
    if (recipients && sender)
        whose = QStringLiteral("宛先と差出人");
    else if (recipients)
        whose = QStringLiteral("宛先");
    else
        whose = QStringLiteral("差出人");
    QString text = whose + QStringLiteral("のメールアドレスに、全角文字や余分な空白など、"
                                          "メールアドレスに使えない書き方があります。"
                                          "次のように直して送信しますか？\n");
    if (recipients)
        text += QStringLiteral("\n宛先：") + recipients->trimmed();
    if (sender)
        text += QStringLiteral("\n差出人：") + *sender;
    // The hint about 設定 is added only when the sender was corrected.
    if (sender)
        text += QStringLiteral("\n\n差出人のアドレスは「設定」で直しておくと、次からはこの確認は"
                               "出ません。");
    return text;
}

Notice cancelledNotice() {
    return {kCancelledTitle,
            QStringLiteral("メールは送信していません。書いた内容はそのまま残っています。")};
}

QString serverShown(const QString& server) {
    QString shown = server.trimmed();
    for (const QLatin1String scheme : {QLatin1String("smtp://"), QLatin1String("smtps://")})
        if (shown.startsWith(scheme, Qt::CaseInsensitive))
            shown = shown.mid(scheme.size());
    shown = shown.section(u'/', 0, 0);
    return shown.mid(shown.lastIndexOf(u'@') + 1);
}

SendProgressView progressView(const std::optional<smtp::Progress>& progress, bool cancelling,
                              const QString& server) {
    using Stage = smtp::Progress::Stage;
    SendProgressView view;
    const QString host = serverShown(server);
    view.step =
        host.isEmpty() ? QStringLiteral("接続中") : QStringLiteral("接続中（%1）").arg(host);
    view.cancelText = QStringLiteral("キャンセル");
    if (progress) {
        // A total of zero leaves the amount and the percent at the view's defaults, which also
        // avoids a division by zero.
        if (progress->total > 0) {
            // Waiting counts the whole message as sent. Otherwise sent is capped at total, so a
            // report of 3 MB sent of 2 MB shows 2 MB / 2 MB and 100.
            const std::uint64_t sent = progress->stage == Stage::Waiting
                                           ? progress->total
                                           : std::min(progress->sent, progress->total);
            view.amount = QString::fromStdString(sizeText(sent)) + QStringLiteral(" / ") +
                          QString::fromStdString(sizeText(progress->total));
            view.percent = static_cast<int>(sent * 100 / progress->total);
        }
        if (progress->stage == Stage::Sending)
            view.step = QStringLiteral("送信中");
        if (progress->stage == Stage::Waiting) {
            // The whole message is at the server: cutting the line now would not take it back.
            view.step = QStringLiteral("応答待ち");
            view.percent = 100;
            view.canCancel = false;
            view.cancelText = QStringLiteral("送信済みのため取り消せません");
            // Returning here makes Waiting win over cancelling: once the message is at the server,
            // nothing is shown as being taken back.
            return view;
        }
    }
    // While a cancel is under way, the button is disabled, so further presses, Esc and the close
    // box do nothing.
    if (cancelling) {
        view.step = QStringLiteral("取り消し中");
        view.canCancel = false;
        view.cancelText = QStringLiteral("取り消しています…");
    }
    return view;
}

} // namespace fumikura
