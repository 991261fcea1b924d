#pragma once

#include "Platform.h"

#include <functional>
#include <memory>

namespace fumikura {

class Notices;

// What the desktop's platform hands to services and windows that belong to a program of their
// own: the reading conversion (MeCab), the send's progress window and the password dialog. The
// program that composes the platform says which it has (mainProgramServices() for the main
// program); the dictionary window's program, which neither reads nor sends, has none of them.
struct DesktopServices {
    // A new reading converter; empty for none, when createReadingConverter() gives nullptr.
    std::function<std::unique_ptr<ReadingConverter>()> reading;
    // Platform::showSendProgress and Platform::askPassword; empty where the program sends no
    // mail (calling them is then a programming error).
    std::function<std::unique_ptr<ProgressWindow>(QWidget*, const SendProgressView&,
                                                  std::function<void()>)>
        sendProgress;
    std::function<std::optional<PasswordAnswer>(QWidget*, const PasswordQuestion&)> password;
};

// The main program's services: MeCab with the Debian dictionary (MecabReading.h), the send's
// SendProgressDialog and the PasswordDialog, each with the normal arrow cursor while it is open.
DesktopServices mainProgramServices();

// The platform of the running program: the user's data directory, the local clock, Qt's message
// boxes and the SMTP sending component in the mail module (account/include/MailSender.h).
class DesktopPlatform : public Platform {
public:
    explicit DesktopPlatform(DesktopServices services);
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
    // From the services.
    std::unique_ptr<ReadingConverter> createReadingConverter() override;
    // fumikura-dictionary from the program's folder or its install folder.
    QString dictionaryProgram() override;
    // The web engine module from the program's folder or its install folder.
    WebEngine& webEngine() override;
    SendReport sendMail(const Mail& mail, const SendControl& control) override;
    // From the services.
    std::unique_ptr<ProgressWindow> showSendProgress(QWidget* parent, const SendProgressView& view,
                                                     std::function<void()> cancel) override;
    // From the services.
    std::optional<PasswordAnswer> askPassword(QWidget* parent,
                                              const PasswordQuestion& question) override;
    // The desktop's notification service where it answers, otherwise a notice window of the
    // program's own, from the notices module (notices/include/Notices.h).
    void notify(const QString& title, const QString& text) override;

private:
    DesktopServices services_;
    std::unique_ptr<Notices> notices_; // loaded at the first notice
};

} // namespace fumikura
