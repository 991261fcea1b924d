/*
 * Implements the platform for the desktop program, between the windows and the pieces loaded at
 * run time. Messages, questions and file choice are modal Qt dialogs that block until closed. The
 * reading converter, the send progress window and the password dialog come from callbacks in
 * services_, and a missing progress window or password dialog is a logic_error. The mail sender,
 * the web engine, the dictionary program and the notices are found in the module folders. The
 * notices are loaded on the first notify and kept in notices_, and a send's Failure becomes a
 * failed SendReport instead of leaving sendMail.
 */
#include "DesktopPlatform.h"

#include "Failure.h"
#include "Look.h"
#include "MailSender.h"
#include "Modules.h"
#include "Notices.h"
#include "ReadingConverter.h"
#include "WebEngineLoader.h"

#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <stdexcept>

namespace fumikura {
namespace {

// Qt's name filters for a Windows filter list ("説明|*.txt;*.log|..."): each entry becomes
// "説明 (*.txt *.log)", whose description alone the dialog shows. Windows matches "*.*" against
// every name, also one without a dot, where Qt would ask for a dot: it becomes "*".
QStringList qtNameFilters(const QString& windowsFilter) {
    // Example: "Text|*.txt;*.*" splits into ["Text", "*.txt;*.*"], and i = 0 gives "Text (*.txt
    // *)". A trailing description without patterns fails i + 1 < size and is dropped.
    QStringList filters;
    const QStringList parts = windowsFilter.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        // Skipping empty parts keeps "*.txt;" from adding an empty pattern.
        for (const QString& pattern : parts.at(i + 1).split(u';', Qt::SkipEmptyParts)) {
            const QString trimmed = pattern.trimmed();
            patterns.append(trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
        }
        filters.append(QStringLiteral("%1 (%2)").arg(parts.at(i), patterns.join(u' ')));
    }
    return filters;
}

} // namespace

QString DesktopPlatform::dataFolder() const {
    // The user's generic data folder with "fumikura" appended, for example ~/.local/share/fumikura
    // on Linux; sent mail and recent addresses live under it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/fumikura");
}

DesktopPlatform::DesktopPlatform(DesktopServices services) : services_(std::move(services)) {}
DesktopPlatform::~DesktopPlatform() = default;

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

bool DesktopPlatform::askQuestion(QWidget* parent, const QString& text, const QString& accept,
                                  const QString& reject) {
    // The reject button is both the default and the escape button, so Enter, Escape and closing
    // the box all answer no.
    QMessageBox box(QMessageBox::Question, kCaption, text, QMessageBox::NoButton, parent);
    QPushButton* const yes = box.addButton(accept, QMessageBox::AcceptRole);
    QPushButton* const no = box.addButton(reject, QMessageBox::RejectRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    // Enter never confirms, not even on the focused accept button: only a click or the space bar.
    yes->setAutoDefault(false);
    box.exec();
    // Any way of closing other than clicking the accept button answers false.
    return box.clickedButton() == yes;
}

std::optional<QString> DesktopPlatform::openFileDialog(QWidget* parent, const QString& filter,
                                                       const QString& fileName) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Qt's own dialog rather than the desktop's: only it shows each filter's description exactly
    // as given while matching the patterns the description names.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(qtNameFilters(filter));
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    // A cancel, or an accept with nothing selected, gives nullopt.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::unique_ptr<ReadingConverter> DesktopPlatform::createReadingConverter() {
    // No reading service configured means no converter, and callers get nullptr.
    if (!services_.reading)
        return nullptr;
    return services_.reading();
}

QString DesktopPlatform::dictionaryProgram() {
    const QStringList folders = moduleFolders();
    // The first match in the module folders; if there is none, the Failure names the folders'
    // missing reason.
    const QString program = modulePaths(folders, QStringLiteral("fumikura-dictionary")).value(0);
    if (program.isEmpty())
        throw Failure(
            QStringLiteral("辞書の窓のプログラム（fumikura-dictionary）が見つかりません。") +
            moduleMissingReason(folders));
    return program;
}

WebEngine& DesktopPlatform::webEngine() {
    return loadWebEngine(moduleFolders());
}

SendReport DesktopPlatform::sendMail(const Mail& mail, const SendControl& control) {
    smtp::Transport transport;
    transport.progress = control.progress;
    transport.cancel = control.cancel;
    const QString data = dataFolder();
    // The paths go through QFile::encodeName so the transport gets them in the local file-system
    // encoding.
    transport.sentFolder = QFile::encodeName(fumikura::sentFolder(data)).toStdString();
    transport.addressFile = QFile::encodeName(recentAddressFile(data)).toStdString();
    try {
        const MailSender::Result result =
            loadMailSender(moduleFolders()).send(mail, *this, transport);
        // Entries that could not be kept are passed on only when there are some and a callback was
        // given.
        if (!result.notKept.isEmpty() && control.notKept)
            control.notKept(result.notKept);
        return reportOf(result);
    } catch (const Failure& failure) {
        return SendReport::failure(failure.message());
    }
}

std::unique_ptr<ProgressWindow> DesktopPlatform::showSendProgress(QWidget* parent,
                                                                  const SendProgressView& view,
                                                                  std::function<void()> cancel) {
    // A program wired without a progress service fails loudly here rather than sending with no
    // window.
    if (!services_.sendProgress)
        throw std::logic_error("this program's platform has no progress window for a send");
    return services_.sendProgress(parent, view, std::move(cancel));
}

std::optional<PasswordAnswer> DesktopPlatform::askPassword(QWidget* parent,
                                                           const PasswordQuestion& question) {
    if (!services_.password)
        throw std::logic_error("this program's platform has no password dialog");
    return services_.password(parent, question);
}

void DesktopPlatform::notify(const QString& title, const QString& text) {
    if (!notices_) {
        try {
            // On failure notices_ stays null, so the next notify tries the load again.
            notices_ = loadNotices(moduleFolders());
        } catch (const Failure& failure) {
            // A notice only confirms what the windows already show; a broken install is said on
            // the terminal and the program goes on.
            qWarning("%s", qPrintable(failure.message()));
            return;
        }
    }
    notices_->notify(title, text);
}

} // namespace fumikura
