#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// What the files the program keeps for the user share (the settings, the draft, the sent copies,
// the recent addresses, the dictionary choice): bytes written to the end, folders made and flushed
// so that what is in them survives a power cut; and the reasons of a failure in Japanese, which
// all but the settings use (the settings window names the folder in whole sentences of its own).
// POSIX; no Qt.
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

// Writes a new file in `folder` holding exactly `bytes`, synced to the disk: named `prefix`
// followed by six random letters or digits, made where no file of that name is (O_EXCL), with
// mode 0600 or `mode`. Returns 0 with `path` set and the file left open in `fd` (the caller closes
// it, and may hold a lock on it meanwhile), or an errno value with nothing left behind; `created`
// tells whether the file could be made at all.
int writeNewFile(const std::string& folder, std::string_view prefix, std::string_view bytes,
                 std::optional<mode_t> mode, std::string& path, int& fd, bool& created);

// Which step of replaceWholeFile() failed.
enum class WriteStep {
    create,      // the temporary file could not be made in the folder
    write,       // its bytes could not be written, synced or put in the target's place
    flushFolder, // the folder could not be flushed: the new file is in place, but may not stay
                 // after a power cut
};

// Replaces the file `target` with exactly `bytes`, whole or not at all: the bytes go to a new file
// beside it (writeNewFile(), named `temporaryPrefix` and six random characters), which is held
// under an exclusive lock (flock) until it has been renamed over `target`, so that a reader who
// removes the leftovers of crashes never takes it for one; then the folder is flushed. Returns 0,
// or an errno value with `failed` set to the step; the target is then as it was, except after a
// failure to flush the folder.
int replaceWholeFile(const std::string& target, std::string_view bytes,
                     std::string_view temporaryPrefix, WriteStep& failed);

// Whether a failed operation was reading or writing: a missing permission and a missing name mean
// different things to the user for each.
enum class FileAccess { write, read };

// Why a file operation failed, for the end of a Japanese sentence: "（ディスクの空きが足りません）"
// for ENOSPC, "（読み込む権限がありません）" for EACCES when reading, and so on; other errors by
// number.
std::string reasonText(int error, FileAccess access = FileAccess::write);
// The same reason as a sentence of its own: "ディスクの空きが足りません。".
std::string reasonSentence(int error, FileAccess access = FileAccess::write);

} // namespace fumikura
