#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace fumikura {

// The one-line settings files: the value's characters in code page 932, then CR LF.
//
// The value that settings-file contents `bytes` hold: the bytes up to, not including, the first CR
// (a lone LF belongs to the value; with no CR all the bytes are the value), decoded from code page
// 932, so a byte sequence that is not code page 932 becomes U+FFFD. Never fails.
QString settingsValue(QByteArrayView bytes);

// Reads the value of the settings file at `localPath`, as settingsValue() takes it from the file's
// bytes. Reading stops at the first CR, so a huge file costs no more than its first line.
//
// Throws Failure when the file holds no line: it is missing, cannot be opened or read, is a folder,
// or has zero bytes. Callers that read under the resume-next trap then keep their empty text.
QString readSettingsValue(const QString& localPath);

// The bytes of a settings file that holds `value`: its characters in code page 932, then CR LF.
// Nothing is trimmed or checked. Throws Failure, naming the character, when code page 932 cannot
// hold one of them: such a value is refused rather than written with "?" in its place.
QByteArray settingsFileBytes(const QString& value);

// Replaces the file at `localPath` with `bytes`, atomically: the bytes go to a temporary file in
// the same folder, which then takes the file's place, so a failed or interrupted write leaves the
// old file as it was. The folder is not created. A file marked read-only is not replaced, as on
// Windows, even for an administrator.
//
// Throws Failure, naming the file and the reason, when the folder is missing, a folder stands in
// the file's place, the file is read-only, or the file cannot be written.
void writeSettingsFile(const QString& localPath, const QByteArray& bytes);

} // namespace fumikura
