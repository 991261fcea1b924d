#include "DurableFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fumikura {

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

int syncFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return result;
}

int makeFolders(const std::string& path, std::string& failed) {
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string folder = path.substr(0, end);
        if (!folder.empty() && ::mkdir(folder.c_str(), 0700) == 0) {
            const std::size_t slash = folder.rfind('/');
            if (const int error = syncFolder(slash == 0 ? "/" : folder.substr(0, slash))) {
                failed = folder;
                return error;
            }
        } else if (!folder.empty() && errno != EEXIST) {
            failed = folder;
            return errno;
        } else if (!folder.empty()) {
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
