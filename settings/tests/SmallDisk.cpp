/*
 * Mounts a tmpfs of the given size over a folder for the object's lifetime, records in whyNot_ why
 * it could not, and unmounts on destruction only when the mount succeeded. fill() and
 * makeReadOnly() use the same folder and options, so they act on the tmpfs only while mounted() is
 * true.
 */
#include "SmallDisk.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace fumikura::testing {

SmallDisk::SmallDisk(const QString& folder, int kilobytes)
    : folder_(folder), options_(QStringLiteral("size=%1k,mode=0755").arg(kilobytes)) {
    if (::geteuid() != 0) {
        whyNot_ = QStringLiteral("mounting a tmpfs needs root");
        return;
    }
    QDir().mkpath(folder_);
    if (::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", 0,
                options_.toLatin1().constData()) != 0) {
        whyNot_ = QStringLiteral("the system refused to mount a tmpfs: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk() {
    // MNT_DETACH takes the mount away even while files on it are still open.
    if (mounted_)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

bool SmallDisk::fill(qint64 leaveFree) {
    const QByteArray path = QFile::encodeName(folder_ + QStringLiteral("/filler"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'x');
    off_t size = 0;
    bool full = false;
    for (;;) {
        const ssize_t written = ::write(fd, block.constData(), block.size());
        if (written < 0) {
            // Only ENOSPC counts as full; any other write error ends the loop and makes fill()
            // return false.
            full = errno == ENOSPC;
            break;
        }
        size += written;
    }
    // Cutting the filler back by leaveFree bytes from the total written frees exactly that much;
    // with 0 nothing is truncated.
    const bool given = leaveFree == 0 || ::ftruncate(fd, size - leaveFree) == 0;
    ::close(fd);
    return full && given;
}

bool SmallDisk::makeReadOnly() {
    return ::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                   options_.toLatin1().constData()) == 0;
}

} // namespace fumikura::testing
