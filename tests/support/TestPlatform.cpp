/*
 * Records messages and notices in public lists, and answers questions, file dialogs and password
 * prompts from queued answers taken first to last, throwing when a queue runs dry. Sends run on
 * another thread and share sent_, holding_, heldSends_, reports_ and lastCancelFlag_ with the test
 * thread under mutex_, with changed_ waking whichever side waits. A test calls holdSends() before
 * a send starts and feeds progress through reportProgress() while the send is held. It ends the
 * hold with releaseSend(), or with a cancel that comes before stage Waiting.
 */
#include "TestPlatform.h"

#include "Failure.h"
#include "Look.h"
#include "MailSender.h"
#include "MecabReading.h"
#include "WebEngineLoader.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>
#include <QWidget>
#include <stdexcept>

namespace fumikura::testing {

TestPlatform::TestPlatform() {
    // Either temporary folder may fail to be made, and a platform without its drive or data folder
    // would send every test's files astray, so construction throws instead.
    if (!drive_.isValid() || !data_.isValid())
        throw std::runtime_error("no temporary folder");
}

void TestPlatform::showError(QWidget*, const QString& text) {
    errors.append(text);
}

void TestPlatform::showMessage(QWidget* parent, const QString& text) {
    messages.append(text);
    // exec() is modal and blocks until the box is closed, so the handler that showed the message
    // waits just as it would on the desktop.
    if (realMessageBoxes) {
        QMessageBox box(QMessageBox::NoIcon, kCaption, text, QMessageBox::Ok, parent);
        box.exec();
    }
}

bool TestPlatform::askQuestion(QWidget* parent, const QString& text, const QString& accept,
                               const QString& reject) {
    questions.append({parent, text, accept, reject});
    // The question is recorded before the check, so a test that gave no answer can still see what
    // was asked.
    if (questionAnswers.isEmpty())
        throw std::logic_error("the test gave the question no answer");
    return questionAnswers.takeFirst();
}

std::optional<QString> TestPlatform::openFileDialog(QWidget* parent, const QString& filter,
                                                    const QString& fileName) {
    fileDialogs.append({parent, filter, fileName});
    if (fileDialogAnswers.isEmpty())
        throw std::logic_error("the test gave the file dialog no answer");
    return fileDialogAnswers.takeFirst();
}

SendReport TestPlatform::sendMail(const Mail& mail, const SendControl& control) {
    const auto cancelled = [&] { return control.cancel != nullptr && control.cancel->load(); };
    std::unique_lock lock(mutex_);
    sent_.append(mail);
    // This flag is only set from reports this send has itself told, so a cancel is honoured up to
    // the point of Waiting.
    bool waiting = false; // told stage Waiting: the mail can no longer be taken back
    ++heldSends_;
    while (holding_) {
        if (!reports_.isEmpty()) {
            // The reports are swapped out and the lock is dropped, so that the progress callbacks
            // run without holding mutex_ and may call back into the platform.
            const QList<smtp::Progress> reports = std::exchange(reports_, {});
            lock.unlock();
            for (const smtp::Progress& progress : reports) {
                if (control.progress)
                    control.progress(progress);
                waiting = waiting || progress.stage == smtp::Progress::Stage::Waiting;
            }
            lock.lock();
            // Wakes reportProgress(), which waits for reports_ to be empty.
            changed_.notify_all();
            continue;
        }
        // The cancel flag is atomic and nothing signals changed_ when it is set, so the loop polls
        // it through the short timed wait.
        if (!waiting && cancelled())
            break;
        // The component looks at the flag at least every 100 ms.
        changed_.wait_for(lock, std::chrono::milliseconds(10));
    }
    --heldSends_;
    // Read under the lock, so lastSendCancelFlag() from the test thread sees it consistently.
    lastCancelFlag_ = cancelled();
    if (!waiting && cancelled())
        return {SendOutcome::cancelled, QStringLiteral("送信を取り消しました")};
    if (realSender) {
        // A real send may take long; unlocking lets sentMails(), holdSends() and reportProgress()
        // go on meanwhile.
        lock.unlock();
        smtp::Transport transport;
        transport.caFile = caFile.toStdString();
        if (!submissionPorts.isEmpty())
            transport.submissionPorts.assign(submissionPorts.begin(), submissionPorts.end());
        transport.progress = control.progress;
        transport.cancel = control.cancel;
        transport.sentFolder = QFile::encodeName(sentFolder(dataFolder())).toStdString();
        transport.addressFile = QFile::encodeName(recentAddressFile(dataFolder())).toStdString();
        // The mail module of the build tree, as the program loads it from its own folder.
        try {
            // Passing this platform lets the component call askPassword() and the other overrides
            // here; a Failure it throws becomes a failed report.
            const MailSender::Result result =
                loadMailSender({QStringLiteral(FUMIKURA_MAIL_MODULE_DIR)})
                    .send(mail, *this, transport);
            if (!result.notKept.isEmpty() && control.notKept)
                control.notKept(result.notKept);
            return reportOf(result);
        } catch (const Failure& failure) {
            return SendReport::failure(failure.message());
        }
    }
    // An empty sendResult means success; any text makes the send fail with that text as its
    // message.
    return {sendResult.isEmpty() ? SendOutcome::sent : SendOutcome::failed, sendResult};
}

void TestPlatform::reportProgress(const QList<smtp::Progress>& reports) {
    std::unique_lock lock(mutex_);
    // With no send inside the hold loop, nothing would ever take the reports and the wait below
    // would only time out.
    if (heldSends_ == 0)
        throw std::logic_error("no send is held to report progress");
    reports_ += reports;
    changed_.notify_all();
    // Gives up after 10 seconds, so a send that never takes its reports fails the test instead of
    // hanging it.
    if (!changed_.wait_for(lock, std::chrono::seconds(10), [this] { return reports_.isEmpty(); }))
        throw std::runtime_error("the held send did not report");
}

bool TestPlatform::lastSendCancelFlag() const {
    std::lock_guard lock(mutex_);
    return lastCancelFlag_;
}

namespace {

// A progress window that records what it is told in its ProgressRecord.
class RecordedProgressWindow : public ProgressWindow {
public:
    explicit RecordedProgressWindow(std::shared_ptr<TestPlatform::ProgressRecord> record)
        : record_(std::move(record)) {}
    // Only a destroyed window is marked closed, so pressCancel() skips windows whose owner has
    // already dropped them.
    ~RecordedProgressWindow() override { record_->open = false; }
    void showProgress(const SendProgressView& view) override {
        // Once a single call comes off the UI thread the flag stays false, whatever later calls
        // do.
        record_->onUiThread = record_->onUiThread && QThread::currentThread() == qApp->thread();
        record_->views.append(view);
    }
    void bringToFront() override { ++record_->broughtToFront; }
    void setShown(bool shown) override { record_->shown = shown; }
    QWidget* widget() override { return nullptr; }

private:
    std::shared_ptr<TestPlatform::ProgressRecord> record_;
};

} // namespace

std::unique_ptr<ProgressWindow> TestPlatform::showSendProgress(QWidget* parent,
                                                               const SendProgressView& view,
                                                               std::function<void()> cancel) {
    auto record = std::make_shared<ProgressRecord>();
    record->parent = parent;
    record->cancel = std::move(cancel);
    progressWindows.append(record);
    auto window = std::make_unique<RecordedProgressWindow>(record);
    // The first view is recorded like any update, as views[0].
    window->showProgress(view);
    return window;
}

void TestPlatform::pressCancel() {
    // Records are searched in the order the windows were shown, and the earliest one still open is
    // the one cancelled.
    for (const std::shared_ptr<ProgressRecord>& record : progressWindows)
        if (record->open) {
            record->cancel();
            return;
        }
    throw std::logic_error("no progress window is open");
}

std::optional<PasswordAnswer> TestPlatform::askPassword(QWidget*,
                                                        const PasswordQuestion& question) {
    passwordQuestions.append(question);
    if (passwordAnswers.isEmpty())
        throw std::logic_error("the test gave the password dialog no answer");
    const std::optional<PasswordReply> reply = passwordAnswers.takeFirst();
    // A std::nullopt answer stands for a cancelled dialog and is passed on as such.
    if (!reply)
        return std::nullopt;
    return PasswordAnswer{smtp::Secret(reply->password.toStdString()), reply->save};
}

QList<Mail> TestPlatform::sentMails() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

void TestPlatform::holdSends() {
    std::lock_guard lock(mutex_);
    holding_ = true;
}

void TestPlatform::releaseSend() {
    {
        std::lock_guard lock(mutex_);
        // The flag is cleared under the lock and the waiters are woken after it is released; the
        // held loop then sees holding_ false and leaves.
        holding_ = false;
    }
    changed_.notify_all();
}

void TestPlatform::writeFile(const QString& windowsPath, const QByteArray& bytes) const {
    const QString local = drivePaths().localPath(windowsPath);
    // Creates the missing parent folders first, so a test can write straight to a nested path.
    QDir().mkpath(QFileInfo(local).path());
    QFile file(local);
    // A short write counts as a failure too, not only a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
}

std::unique_ptr<ReadingConverter> TestPlatform::createReadingConverter() {
    // Checked on each call, so a test may set or change the fake between conversions.
    if (readingService)
        return readingService();
    return std::make_unique<MecabReadingConverter>();
}

WebEngine& TestPlatform::webEngine() {
    return loadWebEngine({QStringLiteral(FUMIKURA_WEB_MODULE_DIR)});
}

void TestPlatform::notify(const QString& title, const QString& text) {
    notices.append({title, text});
}

} // namespace fumikura::testing
