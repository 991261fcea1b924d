#pragma once

#include "DrivePaths.h"
#include "Progress.h"
#include "Secret.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace fumikura {

class ReadingConverter;
class WebEngine;

// The six texts of one send, in the order of the sending component's contract.
struct Mail {
    QString server;    // SMTP server name
    QString recipient; // the recipient box, a TAB, and the extra header text
    QString sender;    // the user's mail address
    QString subject;
    QString body;       // plain text, lines separated by LF
    QString attachment; // full path of the file to attach, or empty
};

// How the window follows a send and stops it: handed to the sending component with the mail
// (smtp::Transport's progress and cancel).
struct SendControl {
    // Told on the sending thread how far the send has got; may be empty.
    std::function<void(const smtp::Progress&)> progress;
    // Set, from any thread, to take the mail back before all of it has gone; nullptr for none.
    const std::atomic<bool>* cancel = nullptr;
    // Told on the sending thread, after the server accepted the mail, what of it could not be
    // kept (its copy, its recipients), as a Japanese text to show the user; may be empty.
    std::function<void(const QString&)> notKept;
};

// What the progress window of a send shows.
struct SendProgressView {
    QString step;    // what the send is doing: 接続中, 送信中, 応答待ち, 取り消し中
    QString amount;  // how much of the message has gone, "1.2 MB / 3.4 MB"; empty if unknown
    int percent = 0; // the progress bar, 0 to 100
    bool canCancel = true; // whether the cancel button can still take the mail back
    QString cancelText;    // the cancel button's caption: キャンセル, or why it cannot
};

// A send's progress window on the screen; it goes when the object is destroyed.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    // Shows `view` in place of what the window showed.
    virtual void showProgress(const SendProgressView& view) = 0;
    // Brings the window to the front, as when the user clicked a window that waits for the send.
    virtual void bringToFront() = 0;
    // Hides the window while the send asks the user something, and shows it again after.
    virtual void setShown(bool shown) = 0;
    // The window as a widget, so that it can be told apart from the questions asked meanwhile;
    // nullptr when it is no widget.
    virtual QWidget* widget() = 0;
};

// How a send ended.
enum class SendOutcome {
    sent,      // the server accepted the mail
    cancelled, // the user took it back (through the cancel or the password dialog): nothing went
    failed,    // it could not be sent
};
struct SendReport {
    SendOutcome outcome = SendOutcome::sent;
    // Empty for a sent mail; 「送信を取り消しました」 for a cancelled one; the sending component's
    // Japanese description of a failure.
    QString text;

    static SendReport failure(const QString& text) { return {SendOutcome::failed, text}; }
};

// What the password dialog asks: the password of which login at which server.
struct PasswordQuestion {
    QString server; // as the user reads it: "smtp.example.ne.jp:587"
    QString login;
    // False when there is no keyring to keep the password in: the dialog then says that the
    // password serves this send only, and offers no 「パスワードを保存する」.
    bool canSave = true;
};

// What the user answered in the password dialog.
struct PasswordAnswer {
    smtp::Secret password; // UTF-8, overwritten when the answer goes
    bool save = false;     // 「パスワードを保存する」 was ticked
};

// Everything the windows take from outside the program reaches them through this one object, so
// that a test can hand in a fake at exactly one seam.
class Platform {
public:
    virtual ~Platform() = default;

    // Where "C:\" lives.
    virtual DrivePaths drivePaths() const = 0;

    // The program's own folder in the user's data directory ("fumikura" under $XDG_DATA_HOME,
    // by default ~/.local/share/fumikura), which holds the sent copies (Mail/Sent) and the
    // recipients sent to (addresses.txt); it may not exist yet.
    virtual QString dataFolder() const = 0;

    // The folder that holds the draft of the unsent letter: Drafts in dataFolder() (made when
    // first written).
    QString draftsFolder() const;

    // The current local date and time.
    virtual QDateTime now() const = 0;

    // How long the program's windows keep dropping clicks and keys after a blocking call (a send)
    // has ended: the rest of a double click, or of a key held down. Zero for no wait.
    virtual std::chrono::milliseconds inputSettleTime() const { return kInputSettleTime; }
    static constexpr std::chrono::milliseconds kInputSettleTime{500};

    // Reports a failure that stopped a handler: a modal message box over `parent`, titled with the
    // program's caption, showing `text` with a warning sign and one OK button. Returns when the
    // user has pressed OK.
    virtual void showError(QWidget* parent, const QString& text) = 0;

    // The send's own message: a modal box over `parent`, titled with the program's caption,
    // showing `text` with one OK button and no icon. Returns when the user has pressed OK.
    virtual void showMessage(QWidget* parent, const QString& text) = 0;

    // Asks the user to confirm what they just did: a modal box over `parent`, titled with the
    // program's caption, showing `text` with a question sign and two buttons, `accept` and
    // `reject`. `reject` is the default: Enter and Esc press it, and it has the focus. Returns
    // true when the user pressed `accept`.
    virtual bool askQuestion(QWidget* parent, const QString& text, const QString& accept,
                             const QString& reject) = 0;

    // A modal file-open dialog over `parent`; returns when the user has closed it. `filter` lists
    // the dialog's filter entries as a Windows common dialog takes them, description and patterns
    // in turn, separated by "|" ("全てのファイル(*.*)|*.*"): the description is shown as given,
    // and "*.*" matches every file name, with or without a dot. The dialog starts with `fileName`
    // in its file-name field (a full path, or empty for none); its title and starting folder are
    // the platform's defaults. Returns the full path of the file picked, or std::nullopt when the
    // user cancelled.
    virtual std::optional<QString> openFileDialog(QWidget* parent, const QString& filter,
                                                  const QString& fileName) = 0;

    // The reading service: a new converter for one conversion, or nullptr when none can be made
    // (as when the input method is not installed). See ReadingConverter.h.
    virtual std::unique_ptr<ReadingConverter> createReadingConverter() = 0;

    // The program that hosts the dictionary window in a process of its own, or the empty text
    // to host the window in this process (see Form7.h). Throws Failure when it cannot be found.
    virtual QString dictionaryProgram() = 0;

    // The embedded web browser's engine, loaded at the first call and kept for the rest of the
    // run. Throws Failure when it cannot be loaded.
    virtual WebEngine& webEngine() = 0;

    // Sends `mail` through the sending component and tells how the send ended: sent, taken back
    // by the user (through `control.cancel` or the password dialog), or failed, with the
    // component's Japanese text. Blocks until the server has answered or given up; safe to call
    // from any thread. `control.progress` is told on the calling thread how far the send has got.
    // A message the server took is kept in the Maildir sentFolder(dataFolder()) and its
    // recipients at the top of recentAddressFile(dataFolder()); what cannot be kept is told to
    // `control.notKept` (the result stays the empty text: the mail went).
    virtual SendReport sendMail(const Mail& mail, const SendControl& control) = 0;

    // Shows the progress window of a send, modal over `parent`, with `view`, until the returned
    // object is destroyed. `cancel` is called on the UI thread when the user presses the window's
    // cancel button (or its close box, or Esc) while the view allows it. Called on the UI thread,
    // while the send runs (WindowSet::runBlocking).
    virtual std::unique_ptr<ProgressWindow> showSendProgress(QWidget* parent,
                                                             const SendProgressView& view,
                                                             std::function<void()> cancel) = 0;

    // Tells the user that something has happened, without asking anything: a short notice with
    // `title` and `text` that goes by itself after a few seconds, takes no click to dismiss and
    // never takes the focus. Returns at once; called on the UI thread.
    virtual void notify(const QString& title, const QString& text) = 0;

    // A small modal dialog over `parent` that asks for the password of `question.login` at
    // `question.server`, with a tick box 「パスワードを保存する」. Returns when the user has closed
    // it: the answer, or std::nullopt when the user cancelled. Called on the UI thread, while a
    // send waits for it.
    virtual std::optional<PasswordAnswer> askPassword(QWidget* parent,
                                                      const PasswordQuestion& question) = 0;
};

// The Maildir that keeps a copy of every sent message: Mail/Sent in the data folder.
QString sentFolder(const QString& dataFolder);
// The recipients sent to, most recent first: addresses.txt in the data folder (UTF-8, one a line;
// see store/include/RecentAddresses.h).
QString recentAddressFile(const QString& dataFolder);

} // namespace fumikura
