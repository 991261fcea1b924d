/*
 * Builds the main program's DesktopServices. Each member is a lambda that makes a fresh MeCab
 * reading converter, makes a SendProgressDialog that owns the cancel callback, or runs a modal
 * PasswordDialog.
 */
#include "DesktopPlatform.h"
#include "MecabReading.h"
#include "PasswordDialog.h"
#include "SendProgressDialog.h"

#include <QGuiApplication>

namespace fumikura {

DesktopServices mainProgramServices() {
    DesktopServices services;
    services.reading = [] { return std::make_unique<MecabReadingConverter>(); };
    services.sendProgress = [](QWidget* parent, const SendProgressView& view,
                               std::function<void()> cancel) -> std::unique_ptr<ProgressWindow> {
        return std::make_unique<SendProgressDialog>(parent, view, std::move(cancel));
    };
    services.password = [](QWidget* parent,
                           const PasswordQuestion& question) -> std::optional<PasswordAnswer> {
        // The send shows a busy cursor meanwhile; typing a password wants the ordinary one.
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        PasswordDialog dialog(question, parent);
        const bool accepted = dialog.exec() == QDialog::Accepted;
        // This comes before either return, so the arrow cursor is undone whether the dialog was
        // accepted or cancelled.
        QGuiApplication::restoreOverrideCursor();
        if (!accepted)
            return std::nullopt;
        // The answer is taken while the dialog still exists; the dialog goes when the lambda
        // returns.
        return dialog.takeAnswer();
    };
    return services;
}

} // namespace fumikura
