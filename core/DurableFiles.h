#pragma once

#include <cstddef>
#include <string>

// What every file the program keeps for the user shares (the settings, the draft, the sent copies,
// the recent addresses): bytes written to the end, folders made and flushed so that what is in them
// survives a power cut, and the reasons of a failure in Japanese. POSIX; no Qt.
namespace fumikura {

// Writes all `size` bytes at `data` to `fd`, through short writes and interruptions. Returns 0, or
// the errno value of the write that failed (ENOSPC for a write that took nothing).
int writeAll(int fd, const char* data, std::size_t size);

// Flushes the folder `path` itself (fsync), so that a name just made or moved in it stays after a
// power cut. Returns 0 or an errno value; a file system that cannot flush a folder (EINVAL) keeps
// its names by other means and counts as done.
int syncFolder(const std::string& path);

// Makes the folder `path` and its parents where missing (mode 0700) and flushes the parent of each
// folder it makes. Returns 0, or an errno value with `failed` set to the folder that could not be
// made (ENOTDIR when something else than a folder is in the way).
int makeFolders(const std::string& path, std::string& failed);

// Whether a failed operation was reading or writing: a missing permission and a missing name mean
// different things to the user for each.
enum class FileAccess { write, read };

// Why a file operation failed, for the end of a Japanese sentence: "（ディスクの空きが足りません）"
// for ENOSPC, "（読み込む権限がありません）" for EACCES when reading, and so on; other errors by
// number.
std::string reasonText(int error, FileAccess access = FileAccess::write);

} // namespace fumikura
