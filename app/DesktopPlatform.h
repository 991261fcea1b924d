#pragma once

#include "Platform.h"

#include <memory>

namespace fumikura {

class Notices;

// The platform of the running program: the user's data directory, the local clock, Qt's message
// boxes and the SMTP sending component in the mail module (account/include/MailSender.h).
class DesktopPlatform : public Platform {
public:
    DesktopPlatform();
    ~DesktopPlatform() override;
    DrivePaths drivePaths() const override;
    // QStandardPaths' GenericDataLocation and "fumikura".
    QString dataFolder() const override;
    QDateTime now() const override;
    void showError(QWidget* parent, const QString& text) override;
    void showMessage(QWidget* parent, const QString& text) override;
    // A QMessageBox; Enter presses `reject` even when `accept` has the focus.
    bool askQuestion(QWidget* parent, const QString& text, const QString& accept,
                     const QString& reject) override;
    // Qt's own file dialog, the same on every desktop, in Japanese.
    std::optional<QString> openFileDialog(QWidget* parent, const QString& filter,
                                          const QString& fileName) override;
    // MeCab with the Debian dictionary (MecabReading.h).
    std::unique_ptr<ReadingConverter> createReadingConverter() override;
    // fumikura-dictionary from the program's folder or its install folder.
    QString dictionaryProgram() override;
    // The web engine module from the program's folder or its install folder.
    WebEngine& webEngine() override;
    SendReport sendMail(const Mail& mail, const SendControl& control) override;
    // SendProgressDialog (SendProgressDialog.h), with the normal arrow cursor while it is open.
    std::unique_ptr<ProgressWindow> showSendProgress(QWidget* parent, const SendProgressView& view,
                                                     std::function<void()> cancel) override;
    // PasswordDialog (account/PasswordDialog.h), with the normal arrow cursor while it is open.
    std::optional<PasswordAnswer> askPassword(QWidget* parent,
                                              const PasswordQuestion& question) override;
    // The desktop's notification service where it answers, otherwise a notice window of the
    // program's own, from the notices module (notices/include/Notices.h).
    void notify(const QString& title, const QString& text) override;

private:
    std::unique_ptr<Notices> notices_; // loaded at the first notice
};

} // namespace fumikura
