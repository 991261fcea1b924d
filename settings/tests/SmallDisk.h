#pragma once

#include <QString>

namespace fumikura::testing {

// A small tmpfs mounted over a folder while the object lives, for what only a real file system
// shows: a disk that fills up, a drive that turns read-only. Mounting needs root (CI runs the
// tests as root); elsewhere, or where the system refuses the mount, mounted() is false and
// whyNot() says why, for the test to skip. The folder's own contents are hidden meanwhile.
class SmallDisk {
public:
    SmallDisk(const QString& folder, int kilobytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const QString& whyNot() const { return whyNot_; }

    // Fills the disk with the file "filler" until the system refuses another byte, then gives
    // `leaveFree` bytes of it back. Returns false when the disk did not fill.
    bool fill(qint64 leaveFree = 0);
    // Mounts the disk again, read-only. Returns false when the system refuses.
    bool makeReadOnly();

private:
    QString folder_;
    QString options_;
    bool mounted_ = false;
    QString whyNot_;
};

} // namespace fumikura::testing
