#include "SendTexts.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace fumikura {

namespace {

// The separators the sending component takes between addresses (smtp/Recipients.h).
const QRegularExpression kSeparators(QStringLiteral("[,;\\s，、；\u3000]+"));
constexpr qsizetype kNamedRecipients = 3;

} // namespace

Notice sentNotice(const QString& recipientText, const QString& attachmentPath) {
    const QStringList recipients = recipientText.split(kSeparators, Qt::SkipEmptyParts);
    QString named = recipients.mid(0, kNamedRecipients).join(QStringLiteral("、"));
    if (recipients.size() > kNamedRecipients)
        named += QStringLiteral(" ほか%1件").arg(recipients.size() - kNamedRecipients);
    QString text = QStringLiteral("宛先：") + named;
    if (!attachmentPath.isEmpty())
        text += QStringLiteral("\n添付ファイル：") + QFileInfo(attachmentPath).fileName();
    return {QStringLiteral("メールを送信しました"), text};
}

} // namespace fumikura
