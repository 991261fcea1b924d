#pragma once

#include "DraftFile.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace fumikura {

// Writes the draft on a thread of its own, so that the thread that takes the snapshots never
// waits for the disk. A snapshot handed in supersedes one that has not been written yet; a draft
// that is empty, or equal to the letter last sent, removes the file instead. A draft equal to the
// one last written is not written again.
class DraftWriter {
public:
    // `failed` is called on the writer's thread with the reason (Japanese) when a write or
    // removal fails after the one before it succeeded: once per run of failures, not per try.
    DraftWriter(DraftFile file, std::function<void(const QString&)> failed);
    // Finishes what was handed in, then stops the thread.
    ~DraftWriter();
    DraftWriter(const DraftWriter&) = delete;
    DraftWriter& operator=(const DraftWriter&) = delete;

    const DraftFile& file() const { return file_; }

    // The main window's letter as it is now. Returns at once.
    void submit(Draft draft);
    // The letter as the server accepted it: that letter is no draft any more. Returns at once.
    void markSent(Draft sent);
    // The draft the file holds already (the one read at start), so that it is not written again.
    void markWritten(Draft written);
    // Waits until everything handed in so far is on the disk (or has failed).
    void wait();
    // From now on nothing is written or removed: each letter handed in fails with `reason`
    // (Japanese), reported as any failure is, except an empty one, which there is nothing to keep
    // of. For a folder whose contents could not be read, and so must not be written over.
    void refuseWrites(QString reason);
    // Whether the last letter taken up could not be kept: it is not empty, and its write failed
    // or was refused. (A letter handed in is taken up at once unless a write is under way.)
    bool unsaved();

private:
    void run();

    const DraftFile file_;
    const std::function<void(const QString&)> failed_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Draft> pending_;
    Draft sent_;
    std::optional<Draft> written_; // what the file holds; an empty draft for no file
    QString refused_;              // why nothing may be written, once refuseWrites() was called
    bool writing_ = false;
    bool failing_ = false;
    bool unsaved_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace fumikura
