#pragma once

#include "Platform.h"

#include <QByteArray>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace fumikura::testing {

// A platform whose "C:\" is a fresh temporary folder, whose clock stands still at `clock` (set
// it to move time), whose messages, notices and progress windows are recorded instead of shown,
// and whose sender records each mail and answers with `sendResult` (or hands it to the real
// sending component).
class TestPlatform : public Platform {
public:
    TestPlatform();

    DrivePaths drivePaths() const override { return DrivePaths(drive_.path()); }
    // A fresh temporary folder of its own, apart from "C:\" (QTemporaryDir's, "fumikura" in it
    // not made yet).
    QString dataFolder() const override { return data_.filePath(QStringLiteral("fumikura")); }
    QDateTime now() const override { return clock; }
    // No settle time after a send unless a test sets one, so that a test may click again at once.
    std::chrono::milliseconds inputSettleTime() const override { return settleTime; }
    std::chrono::milliseconds settleTime{0};
    void showError(QWidget* parent, const QString& text) override;
    void showMessage(QWidget* parent, const QString& text) override;
    // Honours `control` as the sending component does: a held send (holdSends()) tells the
    // progress that reportProgress() hands it, on the sending thread, and ends with exactly
    // "送信を取り消しました" when the cancel flag is set before it has told stage Waiting.
    SendReport sendMail(const Mail& mail, const SendControl& control) override;
    // Records the question in `questions` and gives the first of `questionAnswers`; with no
    // answer left it throws, so that the handler that asked fails.
    bool askQuestion(QWidget* parent, const QString& text, const QString& accept,
                     const QString& reject) override;
    struct Question {
        QPointer<QWidget> parent;
        QString text;
        QString accept;
        QString reject;
    };
    QList<Question> questions;
    // What the next questions answer, first to last: true for `accept`, false for `reject`.
    QList<bool> questionAnswers;

    // Records the dialog in `fileDialogs` and gives the first of `fileDialogAnswers`; with no
    // answer left it throws, so that the handler that showed it fails.
    std::optional<QString> openFileDialog(QWidget* parent, const QString& filter,
                                          const QString& fileName) override;

    // The mails sent so far (the sender runs on another thread).
    QList<Mail> sentMails() const;
    // While set, a send waits until `releaseSend()`.
    void holdSends();
    void releaseSend();
    // Has the held send tell `reports` to its control, one after the other on the sending
    // thread, and returns once it has told them all (the UI thread does nothing meanwhile).
    // Throws when no send is held.
    void reportProgress(const QList<smtp::Progress>& reports);
    // Whether the cancel flag of the last send was set when that send returned.
    bool lastSendCancelFlag() const;

    // Writes `bytes` to the file at the Windows path `windowsPath`, making its folders.
    void writeFile(const QString& windowsPath, const QByteArray& bytes) const;

    QDateTime clock = QDateTime(QDate(2001, 11, 15), QTime(14, 5));
    QStringList errors;
    QStringList messages;
    // When set, each message is also shown in a real modal box, as the desktop shows it, and
    // showMessage() returns when it is closed.
    bool realMessageBoxes = false;
    QString sendResult;
    // When set, each mail goes to the real SMTP component after it is recorded, through the mail
    // module of the build tree as the program loads it, with the real keyring and askPassword()
    // below answering a server that wants a password; it keeps the copy and the recipients in
    // dataFolder() as the program does.
    bool realSender = false;
    // The certificate authority (a PEM file) the real sender trusts instead of the system's.
    QString caFile;
    // The ports the real sender treats as mail submission (signed in to as soon as AUTH is
    // offered inside TLS), in place of 587 and 465; empty for those.
    QList<int> submissionPorts;

    // Records the question in `passwordQuestions` and gives the first of `passwordAnswers`; with
    // no answer left it throws, so that the send fails.
    std::optional<PasswordAnswer> askPassword(QWidget* parent,
                                              const PasswordQuestion& question) override;
    QList<PasswordQuestion> passwordQuestions;
    // What the next password dialogs answer, first to last: the password typed and whether
    // 「パスワードを保存する」 is ticked, or std::nullopt for a cancel.
    struct PasswordReply {
        QString password;
        bool save = true;
    };
    QList<std::optional<PasswordReply>> passwordAnswers;

    // A file dialog that was shown: over which window, with which filters and starting name.
    struct FileDialog {
        QPointer<QWidget> parent;
        QString filter;
        QString fileName;
    };
    QList<FileDialog> fileDialogs;
    // What the next file dialogs answer, first to last: a full path for a pick, std::nullopt for a
    // cancel.
    QList<std::optional<QString>> fileDialogAnswers;

    // The reading service: `readingService` when a test sets it (a fake for the failure paths),
    // the real MeCab converter otherwise.
    std::unique_ptr<ReadingConverter> createReadingConverter() override;
    std::function<std::unique_ptr<ReadingConverter>()> readingService;

    // `dictionaryProgramPath`: empty (the window in the test's process) unless a test names
    // the build's fumikura-dictionary.
    QString dictionaryProgram() override { return dictionaryProgramPath; }
    QString dictionaryProgramPath;

    // The real web engine module, from the build tree.
    WebEngine& webEngine() override;

    // A progress window that was shown: over which window, what it showed first and at each
    // update after, whether every call came on the UI thread, how often it was brought to the
    // front, whether it is still open, and whether it is shown or hidden for a question.
    struct ProgressRecord {
        QPointer<QWidget> parent;
        QList<SendProgressView> views;
        bool onUiThread = true;
        int broughtToFront = 0;
        bool open = true;
        bool shown = true;
        std::function<void()> cancel;
    };
    QList<std::shared_ptr<ProgressRecord>> progressWindows;
    std::unique_ptr<ProgressWindow> showSendProgress(QWidget* parent, const SendProgressView& view,
                                                     std::function<void()> cancel) override;
    // Presses the cancel button of the open progress window (its cancel callback, whatever the
    // view says, as a press that came just before the last update would). Throws when none is
    // open.
    void pressCancel();

    // Records the notice in `notices`.
    void notify(const QString& title, const QString& text) override;
    struct Notice {
        QString title;
        QString text;
    };
    QList<Notice> notices;

private:
    QTemporaryDir drive_;
    QTemporaryDir data_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    QList<Mail> sent_;
    bool holding_ = false;
    int heldSends_ = 0;
    QList<smtp::Progress> reports_; // for the held send to tell
    bool lastCancelFlag_ = false;
};

} // namespace fumikura::testing
