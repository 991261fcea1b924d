/*
 * Implements the desktop platform's drive paths, clock, message boxes and send, each a thin call
 * into Qt or the SMTP component. sendMail goes straight to sendWithSmtpComponent.
 */
#include "Platform.h"

#include "Look.h"
#include "SendMail.h"

#include <QMessageBox>

namespace fumikura {

DrivePaths DesktopPlatform::drivePaths() const {
    return DrivePaths::forUser();
}

QDateTime DesktopPlatform::now() const {
    return QDateTime::currentDateTime();
}

void DesktopPlatform::showError(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, kCaption, text, QMessageBox::Ok, parent);
    box.exec();
}

void DesktopPlatform::showMessage(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, kCaption, text, QMessageBox::Ok, parent);
    box.exec();
}

QString DesktopPlatform::sendMail(const Mail& mail) {
    return sendWithSmtpComponent(mail);
}

QString sendWithSmtpComponent(const Mail& mail) {
    // Each text becomes a std::string through toStdString. The component's answer comes back
    // through fromStdString, so an empty answer stays the empty text that means the server took
    // the message.
    const smtp::Message message{
        .server = mail.server.toStdString(),
        .recipient = mail.recipient.toStdString(),
        .sender = mail.sender.toStdString(),
        .subject = mail.subject.toStdString(),
        .body = mail.body.toStdString(),
        .attachmentPath = mail.attachment.toStdString(),
    };
    return QString::fromStdString(smtp::sendMail(message));
}

} // namespace fumikura
