/*
 * Carries out the durable writes the header promises. writeAll pushes bytes through short and
 * interrupted writes, writeAndSync adds an fsync, and the two writers build on them. writeNewFile
 * leaves a freshly synced temporary file open for its caller, while replaceWholeFile locks, fills
 * and syncs a temporary beside the target, renames it over the target and then flushes the folder
 * so that the new name survives a power cut. makeFolders and syncFolder make and flush folders,
 * and reasonText and reasonSentence turn errno values into Japanese text. Failures come back as
 * errno values, not exceptions.
 */
#include "DurableFiles.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fumikura {

// EINTR restarts the same write at `done`; any other error stops at once, and the bytes before it
// are already in the file.
int writeAll(int fd, const char* data, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t count = ::write(fd, data + done, size - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return errno;
        if (count == 0)
            return ENOSPC;
        done += static_cast<std::size_t>(count);
    }
    return 0;
}

// Only a missing permission and a missing name are worded differently for reading and writing;
// when writing, a missing name is reported as a missing folder. An unknown errno is shown by
// number, so 9999 gives "（エラー番号 9999）".
std::string reasonText(int error, FileAccess access) {
    const bool reading = access == FileAccess::read;
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "（ディスクの空きが足りません）";
    case EACCES:
    case EPERM:
        return reading ? "（読み込む権限がありません）" : "（書き込む権限がありません）";
    case EROFS:
        return "（読み取り専用の場所です）";
    case ENOENT:
        return reading ? "（ファイルがありません）" : "（フォルダーがありません）";
    case EIO:
        return "（ディスクの読み書きに失敗しました）";
    case EFBIG:
        return "（ファイルの大きさが上限を超えています）";
    case EISDIR:
        return "（同じ名前のフォルダーがあります）";
    case ELOOP:
        return "（シンボリックリンクが循環しています）";
    case ENAMETOOLONG:
        return "（名前が長すぎます）";
    case EMFILE:
    case ENFILE:
        return "（開いているファイルが多すぎます）";
    case ENOTDIR:
        return "（フォルダーの代わりにファイルがあります）";
    case EEXIST:
        return "（同じ名前のファイルがあります）";
    default:
        return "（エラー番号 " + std::to_string(error) + "）";
    }
}

namespace {

// Makes `folder`/`prefix`XXXXXX with six random characters in place of the X's, mode 0600, open
// for writing. Returns the descriptor, or -1 with errno set.
int createTemporary(const std::string& folder, std::string_view prefix, std::string& path) {
    // mkostemp replaces the six trailing X's inside `path` itself, so `path` holds the real name
    // afterwards.
    path = folder + "/" + std::string(prefix) + "XXXXXX";
    return ::mkostemp(path.data(), O_CLOEXEC);
}

// Writes all of `bytes` to `fd` and syncs them to the disk. Returns 0 or an errno value.
int writeAndSync(int fd, std::string_view bytes) {
    // The fsync runs only after every byte is written, so one call never reports both a write
    // error and a sync error.
    int error = writeAll(fd, bytes.data(), bytes.size());
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    return error;
}

} // namespace

// On success the synced temporary stays open, and `fd` and `path` pass to the caller, who then
// owns both the descriptor and the file. On a failure after creation, the file is unlinked and
// closed and `fd` is -1, yet `created` stays true: it only tells whether mkostemp succeeded.
// Without `mode`, the file keeps mkostemp's 0600.
int writeNewFile(const std::string& folder, std::string_view prefix, std::string_view bytes,
                 std::optional<mode_t> mode, std::string& path, int& fd, bool& created) {
    std::string name;
    fd = createTemporary(folder, prefix, name);
    created = fd >= 0;
    if (fd < 0)
        return errno;
    int error = mode && ::fchmod(fd, *mode) != 0 ? errno : 0;
    if (error == 0)
        error = writeAndSync(fd, bytes);
    if (error != 0) {
        ::unlink(name.c_str());
        ::close(fd);
        fd = -1;
        return error;
    }
    path = std::move(name);
    return 0;
}

int replaceWholeFile(const std::string& target, std::string_view bytes,
                     std::string_view temporaryPrefix, WriteStep& failed) {
    const std::size_t slash = target.rfind('/');
    // The temporary goes into the target's own folder so that rename() stays within one file
    // system: "draft.txt" gives ".", "/draft" gives "/", and "/home/u/draft" gives "/home/u".
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    std::string temporary;
    const int fd = createTemporary(folder, temporaryPrefix, temporary);
    if (fd < 0) {
        failed = WriteStep::create;
        return errno;
    }
    ::flock(fd, LOCK_EX);
    int error = writeAndSync(fd, bytes);
    // Renamed before it is closed, so that the lock holds until the file is in its place.
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    // A failure while writing, syncing or renaming leaves the target as it was and removes the
    // temporary. All three count as WriteStep::write; the errno tells them apart.
    if (error != 0) {
        ::unlink(temporary.c_str());
        ::close(fd);
        failed = WriteStep::write;
        return error;
    }
    // After fsync() a failing close() tells of nothing lost; the file is in place either way.
    ::close(fd);
    // The rename itself survives a power cut only once the folder is flushed. The new content is
    // already in place here, so a failure at this step still leaves the target replaced.
    if (const int synced = syncFolder(folder)) {
        failed = WriteStep::flushFolder;
        return synced;
    }
    return 0;
}

std::string reasonSentence(int error, FileAccess access) {
    // Without the full-width parentheses around it (three bytes each in UTF-8).
    const std::string text = reasonText(error, access);
    // For example, "（ファイルがありません）" becomes "ファイルがありません。".
    return text.substr(3, text.size() - 6) + "。";
}

int syncFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // errno is tested for EINVAL before close() so that it still belongs to fsync.
    const int result = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return result;
}

int makeFolders(const std::string& path, std::string& failed) {
    // Each turn takes the path up to the next slash, skipping a leading one. For "/a/b" the turns
    // see "/a" and then "/a/b"; on the last turn `end` is npos, so substr keeps the whole path. An
    // empty path makes no folder and returns 0.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string folder = path.substr(0, end);
        if (!folder.empty() && ::mkdir(folder.c_str(), 0700) == 0) {
            const std::size_t slash = folder.rfind('/');
            // A folder just made is flushed into its parent so that its name persists. "/a" has
            // its slash at 0, so its parent is "/".
            if (const int error = syncFolder(slash == 0 ? "/" : folder.substr(0, slash))) {
                failed = folder;
                return error;
            }
        } else if (!folder.empty() && errno != EEXIST) {
            failed = folder;
            return errno;
        } else if (!folder.empty()) {
            // An existing name must be a folder, or a link to one, since stat follows links. A
            // file in the way gives ENOTDIR.
            struct stat status {};
            if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
                failed = folder;
                return ENOTDIR;
            }
        }
        if (end == std::string::npos)
            return 0;
    }
}

} // namespace fumikura
