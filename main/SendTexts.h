#pragma once

#include "Platform.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace fumikura {

// The title of the notice after the user took the mail back.
inline const QString kCancelledTitle = QStringLiteral("送信を取り消しました");

// The recipient argument of the send: the recipient box's text, a TAB and the fixed extra header
// text. A TAB pasted into the box is white space between addresses there, as everywhere else in
// the box: left as it is, it would end the recipients early and the mail would silently miss
// those after it.
QString recipientArgument(const QString& recipientText);

// A notice for Platform::notify().
struct Notice {
    QString title;
    QString text;
};

// The notice of a mail the server accepted: its recipients as the recipient box gives them
// (`recipientText`: addresses separated by commas, semicolons or white space, the Japanese ones
// included, each address possibly after a name, "山田花子 <hanako@example.jp>"; the first three
// are named, the rest counted) and the name of the attached file
// (`attachmentPath`, a full path, or empty for none).
Notice sentNotice(const QString& recipientText, const QString& attachmentPath);

// The recipient box's text with its addresses as the user meant them, where an input method's
// full-width mode or a stray space around "@" left them unusable (smtp::correctedRecipientText());
// nothing when the text is usable as it stands or cannot be put right.
std::optional<QString> correctedRecipients(const QString& recipientText);
// The sender's address corrected the same way (smtp::correctedSenderText()).
std::optional<QString> correctedSender(const QString& sender);

// The question that offers the corrected recipients and sender (either may be absent), showing
// each as it will be sent.
QString correctionQuestion(const std::optional<QString>& recipients,
                           const std::optional<QString>& sender);

// The notice of a send the user took back: nothing went, nothing was lost.
Notice cancelledNotice();

// What the progress window shows for the component's latest report (nothing before the first),
// or, once the user has pressed キャンセル (`cancelling`), that the send is being taken back.
// While it connects, the step names the server (`server`, the text of 設定; see serverShown()),
// so that a user who waits knows where to.
SendProgressView progressView(const std::optional<smtp::Progress>& progress, bool cancelling,
                              const QString& server = {});

// The server text of 設定 as the progress window names it: its host and port, without the
// scheme and the login ("smtp://taro@smtp.example.jp:587" → "smtp.example.jp:587").
QString serverShown(const QString& server);

} // namespace fumikura
