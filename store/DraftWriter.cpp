/*
 * A single worker thread keeps the draft file in step with the letter handed in. submit() and
 * markSent() store the newest letter in pending_ under mutex_ and wake the thread. run() takes the
 * latest letter and turns a letter equal to sent_ into an empty draft. It skips a letter equal to
 * written_, and otherwise writes or removes the file without holding the lock. Afterwards it
 * records the outcome and wakes wait(), which returns once nothing is pending or being written.
 * The destructor sets stopping_, and run() drains any pending letter before returning.
 */
#include "DraftWriter.h"

namespace fumikura {

// The thread starts last because thread_ is the last member declared, so run() sees the other
// members already built.
DraftWriter::DraftWriter(DraftFile file, std::function<void(const QString&)> failed)
    : file_(std::move(file)), failed_(std::move(failed)), thread_([this] { run(); }) {}

DraftWriter::~DraftWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void DraftWriter::submit(Draft draft) {
    {
        const std::lock_guard lock(mutex_);
        pending_ = std::move(draft);
    }
    changed_.notify_all();
}

void DraftWriter::markSent(Draft sent) {
    {
        const std::lock_guard lock(mutex_);
        // Going through pending_ makes run() match it against sent_ and remove the file.
        pending_ = sent;
        sent_ = std::move(sent);
    }
    changed_.notify_all();
}

void DraftWriter::markWritten(Draft written) {
    const std::lock_guard lock(mutex_);
    written_ = std::move(written);
}

void DraftWriter::wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !pending_ && !writing_; });
}

void DraftWriter::refuseWrites(QString reason) {
    const std::lock_guard lock(mutex_);
    refused_ = std::move(reason);
}

bool DraftWriter::unsaved() {
    const std::lock_guard lock(mutex_);
    return unsaved_;
}

void DraftWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return pending_ || stopping_; });
        if (!pending_)
            return; // stopping, with nothing left to write
        Draft draft = std::move(*pending_);
        pending_.reset();
        // A sent letter, or an empty window, leaves no draft.
        if (draft == sent_)
            draft = Draft();
        // Notifying still matters here, since wait() may be blocked on this letter.
        if (written_ && *written_ == draft) {
            unsaved_ = false;
            changed_.notify_all();
            continue;
        }
        writing_ = true;
        // Copied while locked, because refuseWrites() may change refused_ during the write.
        const QString refused = refused_;
        lock.unlock();
        // The encoding and the disk happen here, away from the caller.
        QString error;
        if (!refused.isEmpty())
            error = draft.isEmpty() ? QString() : refused;
        else
            error = draft.isEmpty() ? file_.remove() : file_.write(draft);
        lock.lock();
        writing_ = false;
        unsaved_ = !error.isEmpty() && !draft.isEmpty();
        if (error.isEmpty())
            written_ = std::move(draft);
        else
            written_.reset();
        // A failure is reported only after a success (or at the first try), so repeated failures
        // call `failed` once.
        const bool report = !error.isEmpty() && !failing_;
        failing_ = !error.isEmpty();
        if (report && failed_) {
            // The callback runs unlocked, so it may call submit() or unsaved() without
            // deadlocking.
            lock.unlock();
            failed_(error);
            lock.lock();
        }
        changed_.notify_all();
    }
}

} // namespace fumikura
