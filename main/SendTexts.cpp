#include "SendTexts.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace fumikura {

namespace {

// The separators the sending component takes between addresses (smtp/Recipients.h): white space
// parts addresses given on their own, commas and semicolons part every recipient.
const QRegularExpression kSpaces(QStringLiteral("[\\s\u3000]+"));
constexpr qsizetype kNamedRecipients = 3;

bool isRecipientSeparator(QChar c) {
    return c == u',' || c == u';' || c == u'，' || c == u'、' || c == u'；';
}

// The recipients as the recipient box gives them: "山田花子 <hanako@example.jp>" (a name, in
// double quotes or not, before an address in angle brackets) is one recipient.
QStringList recipientsOf(const QString& text) {
    QStringList pieces;
    QString piece;
    bool quoted = false, bracketed = false;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const QChar c = i < text.size() ? text.at(i) : QChar(u',');
        if (c == u'"' && !bracketed)
            quoted = !quoted;
        else if (c == u'<' && !quoted)
            bracketed = true;
        const bool closes = c == u'>' && !quoted && bracketed;
        if (closes)
            bracketed = false;
        const bool ends = i == text.size() || (isRecipientSeparator(c) && !quoted && !bracketed);
        if (!ends)
            piece += c;
        if (!ends && !closes)
            continue;
        // A name and its address are one recipient; addresses on their own are parted by spaces.
        if (closes)
            pieces.append(piece.split(kSpaces, Qt::SkipEmptyParts).join(u' '));
        else
            pieces.append(piece.split(kSpaces, Qt::SkipEmptyParts));
        piece.clear();
    }
    return pieces;
}

} // namespace

Notice sentNotice(const QString& recipientText, const QString& attachmentPath) {
    const QStringList recipients = recipientsOf(recipientText);
    QString named = recipients.mid(0, kNamedRecipients).join(QStringLiteral("、"));
    if (recipients.size() > kNamedRecipients)
        named += QStringLiteral(" ほか%1件").arg(recipients.size() - kNamedRecipients);
    QString text = QStringLiteral("宛先：") + named;
    if (!attachmentPath.isEmpty())
        text += QStringLiteral("\n添付ファイル：") + QFileInfo(attachmentPath).fileName();
    return {QStringLiteral("メールを送信しました"), text};
}

Notice cancelledNotice() {
    return {kCancelledResult,
            QStringLiteral("メールは送信していません。書いた内容はそのまま残っています。")};
}

QString byteSizeText(std::uint64_t bytes) {
    if (bytes < 1024)
        return QStringLiteral("%1 バイト").arg(bytes);
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1024;
    int unit = 0;
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    if (value < 99.95)
        return QString::number(value, 'f', 1) + u' ' + QLatin1String(units[unit]);
    // Rounded to a whole number; 1024 of a unit is one of the next.
    const double whole = std::round(value);
    if (whole >= 1024 && unit < 3)
        return QStringLiteral("1.0 ") + QLatin1String(units[unit + 1]);
    return QString::number(whole, 'f', 0) + u' ' + QLatin1String(units[unit]);
}

SendProgressView progressView(const std::optional<smtp::Progress>& progress, bool cancelling) {
    using Stage = smtp::Progress::Stage;
    SendProgressView view;
    view.step = QStringLiteral("接続中");
    view.cancelText = QStringLiteral("キャンセル");
    if (progress) {
        if (progress->total > 0) {
            const std::uint64_t sent = progress->stage == Stage::Waiting
                                           ? progress->total
                                           : std::min(progress->sent, progress->total);
            view.amount =
                byteSizeText(sent) + QStringLiteral(" / ") + byteSizeText(progress->total);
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
            return view;
        }
    }
    if (cancelling) {
        view.step = QStringLiteral("取り消し中");
        view.canCancel = false;
        view.cancelText = QStringLiteral("取り消しています…");
    }
    return view;
}

} // namespace fumikura
