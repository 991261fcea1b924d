#include "PasswordStore.h"

#include "MailSyntax.h"

#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <qt6keychain/keychain.h>
#include <utility>

namespace fumikura {

namespace {

// Starts `job` and waits until it finishes or `timeout` runs out; `onFinished` runs when it
// finishes, while the job can still be asked for its result. Returns whether it finished. A job
// that finished is deleted here and now; one the wait gave up on deletes itself once it finishes.
// Nothing is left for a later event loop to delete (the wait's loop quits before it would run a
// deferred deletion, and there may be no later loop before the program ends).
template <class OnFinished>
bool finishes(QKeychain::Job* job, std::chrono::seconds timeout, OnFinished onFinished) {
    QEventLoop loop;
    bool finished = false;
    // The connection goes with `loop`: a job that finishes after the wait has given up finds no
    // one to tell, and nothing of this frame is touched.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        onFinished();
        finished = true;
        loop.quit();
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeout);
    job->setAutoDelete(false);
    job->start();
    // The keyring answers through the event loop; the user's input waits, as during the send.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (finished)
        delete job; // its finished() has returned: the loop ran on only after it
    else
        job->setAutoDelete(true);
    return finished;
}

} // namespace

PasswordStore::PasswordStore(QString service, std::chrono::seconds timeout)
    : service_(std::move(service)), timeout_(timeout) {}

PasswordStore::Lookup PasswordStore::read(const QString& key) const {
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    Lookup lookup;
    const bool finished = finishes(job, timeout_, [&] {
        switch (job->error()) {
        case QKeychain::NoError: {
            const QByteArray bytes = job->binaryData();
            lookup.status = Status::Found;
            lookup.password = smtp::Secret(std::string_view(bytes.constData(), bytes.size()));
            // The buffer is shared with the job, which is done with it: overwritten in place
            // (writing through a shared QByteArray would copy it first), it leaves the keyring's
            // answer nowhere in memory.
            if (bytes.capacity() > 0) {
                smtp::wipeBytes(const_cast<char*>(bytes.constData()),
                                static_cast<std::size_t>(bytes.size()));
            }
            break;
        }
        case QKeychain::EntryNotFound:
            lookup.status = Status::Missing;
            break;
        default:
            lookup.status = Status::Unavailable;
            break;
        }
    });
    if (!finished)
        lookup.status = Status::Unavailable;
    return lookup;
}

bool PasswordStore::write(const QString& key, const smtp::Secret& password) const {
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    {
        // Stored as text, so that the desktop's keyring tools show the password as it is typed.
        QString text =
            QString::fromUtf8(password.view().data(), static_cast<qsizetype>(password.size()));
        job->setTextData(text); // the job keeps its own UTF-8 copy
        smtp::wipeBytes(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    }
    bool ok = false;
    const bool finished = finishes(job, timeout_, [&] { ok = job->error() == QKeychain::NoError; });
    return finished && ok;
}

bool PasswordStore::remove(const QString& key) const {
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    bool ok = false;
    const bool finished = finishes(job, timeout_, [&] {
        ok = job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
    });
    return finished && ok;
}

QString keyringKey(const smtp::Account& account) {
    const QByteArray login = QByteArray::fromStdString(account.login);
    return QStringLiteral("smtp://") + QString::fromLatin1(QUrl::toPercentEncoding(login)) + u'@' +
           QString::fromStdString(smtp::bracketedHost(account.host)) + u':' +
           QString::number(account.port);
}

} // namespace fumikura
