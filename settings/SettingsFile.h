#pragma once

#include <QString>

namespace fumikura {

// The one-line settings files: the value's characters in code page 932, then CR LF.
//
// Reads the value of the settings file at `localPath`: the bytes from the start of the file up to,
// not including, the first CR (a lone LF belongs to the value; with no CR the whole file is the
// value), decoded from code page 932. Reading stops at the first CR, so a huge file costs no more
// than its first line.
//
// Throws Failure when the file holds no line: it is missing, cannot be opened or read, is a folder,
// or has zero bytes. Callers that read under the resume-next trap then keep their empty text.
QString readSettingsValue(const QString& localPath);

} // namespace fumikura
