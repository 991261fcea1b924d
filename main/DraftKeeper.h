#pragma once

#include "DraftFile.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

namespace fumikura {

class DraftWriter;

// Keeps the main window's unsent letter on the disk. Each change restarts a short pause; when it
// runs out (or, while the user types on without a pause, a few seconds after the first change
// not yet kept) the window's texts are taken on the UI thread, which only copies them, and handed
// to the writer's thread, which encodes and writes them. At the program's end (its event loop
// returns) and when the desktop session ends, the texts are taken once more and written before the
// program goes on. A failure to write is reported once through `report` (Japanese), until a write
// succeeds again.
class DraftKeeper : public QObject {
    Q_OBJECT
public:
    // The pause after the last change, and the longest a change waits while changes go on.
    static constexpr int kPauseMs = 500;
    static constexpr int kLongestWaitMs = 4000;

    DraftKeeper(const QString& folder, std::function<Draft()> snapshot,
                std::function<void(const QString&)> report, QObject* parent);
    ~DraftKeeper() override;

    // The draft left by an earlier run (a broken file is set aside, the leftovers of writes cut
    // short removed; see DraftFile::load()). The writer knows the file holds it, and does not
    // write it again unchanged. When the folder is there but cannot be read, the error says so,
    // and for the rest of the run nothing is written into it: every write is refused with a text
    // that says why, reported through `report` as a failed write is.
    DraftFile::Loaded load();
    // Something in the letter changed.
    void changed();
    // Takes the texts now and waits until they are on the disk.
    void saveNow();
    // The server accepted the letter as the window holds it now: no draft remains of it.
    void sent();
    // Whether the letter on screen may not be safely on the disk: the latest snapshot taken
    // could not be written (its write failed, or writes are refused because the folder could not
    // be read) and no later write has succeeded. An empty window has nothing to lose and is never
    // unsaved. Snapshots still waiting for their pause are not counted: call saveNow() first to
    // ask about the letter as it is now (at the end of the program, before asking the user).
    bool unsaved() const;

private:
    std::function<Draft()> snapshot_;
    std::function<void(const QString&)> report_;
    std::unique_ptr<DraftWriter> writer_;
    QTimer pause_;
    QTimer longestWait_;
};

} // namespace fumikura
