#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace fumikura {

// The one-line settings files: the value's characters in code page 932, then CR LF.
//
// The value that settings-file contents `bytes` hold: the bytes up to, not including, the first CR
// (a lone LF belongs to the value; with no CR all the bytes are the value), decoded from code page
// 932, so a byte sequence that is not code page 932 becomes U+FFFD. Never fails.
QString settingsValue(QByteArrayView bytes);

// The most bytes a settings file's line may have before its CR. A server name or a mail address is
// a few hundred bytes at most; a file whose first line runs past this is not a settings file.
inline constexpr qsizetype kSettingsLineLimit = 4096;

// A settings file as it was read: its value, or why it has none.
struct SettingsRead {
    QString value;
    // Empty when the file was read, and when it simply holds no value: it is missing, or empty.
    // Otherwise, in Japanese, naming the file, why it could not be read: it is not a regular file
    // (a folder, a named pipe, a device, a socket; a symbolic link is judged by what it points
    // to), its first line runs past kSettingsLineLimit bytes without a CR, or the system refused
    // to read it (no permission, an I/O error).
    QString problem;
};

// Reads the value of the settings file at `localPath`, as settingsValue() takes it from the file's
// bytes. Only a regular file is read (nothing else is even opened for long: a named pipe would
// block the read for good), and at most kSettingsLineLimit + 1 bytes of it, whatever its size: a
// file that ends within them without a CR holds its whole bytes as the value. Never throws.
SettingsRead readSettingsFile(const QString& localPath);

// readSettingsFile()'s value, for callers that read under the resume-next trap and keep their
// text as it was when there is none: throws Failure, naming the file, when the file holds no line
// (it is missing, empty, or has a problem as readSettingsFile() tells).
QString readSettingsValue(const QString& localPath);

// The bytes of a settings file that holds `value`: its characters in code page 932, then CR LF.
// Nothing is trimmed or checked. Throws Failure, naming the character, when code page 932 cannot
// hold one of them: such a value is refused rather than written with "?" in its place.
QByteArray settingsFileBytes(const QString& value);

// One file of a save: where it goes and its whole new contents.
struct SettingsFileWrite {
    QString localPath;
    QByteArray bytes;
};

// Replaces the files, all or none. Each file's bytes go to a temporary file in its own folder,
// every write checked to its last byte and synced to the disk; only when all of them are written do
// they take the files' places, one after the other, the old files kept aside meanwhile. When one of
// them cannot take its place, those already replaced get their old files back, byte for byte. The
// folders are synced after the renames, so a power cut leaves either the old files or the new ones.
// No folder is created. A file marked read-only is not replaced, as on Windows, even for an
// administrator. A symbolic link to a file (or to nothing yet) stays, and the file it points to is
// replaced; a link to anything else (a device, a named pipe, a folder) is replaced itself, so that
// a save never writes beside a device or into a folder the link leads to.
//
// Throws Failure, naming the file and the reason in Japanese (the disk is full, no permission, a
// read-only drive, the folder missing, a folder in the file's place, …) and saying that nothing was
// changed; in the rare case that an old file could not be put back, the message names the files
// that did change instead.
void writeSettingsFiles(const QList<SettingsFileWrite>& files);

// writeSettingsFiles() for one file.
void writeSettingsFile(const QString& localPath, const QByteArray& bytes);

} // namespace fumikura
