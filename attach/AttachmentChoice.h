#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace fumikura {

// A file chosen to go with a mail, as it was when it was chosen: its path, and its size and the
// time of its last change then (neither when no regular file had that path). The send compares it
// with the file as it stands, so that a file changed, moved or removed after it was chosen is not
// sent as something else, or silently left out.
struct AttachmentChoice {
    QString path; // a local path as the user gave it; empty for no attachment
    std::optional<qint64> size;
    QDateTime modified;

    // `path` as the file stands now.
    static AttachmentChoice of(const QString& path);

    // The file's name and size for the user, "写真.jpg（1.2 MB）"; "写真.jpg（見つかりません）"
    // when no regular file had the path. `sizeText` writes the size.
    QString label(const std::function<QString(qint64)>& sizeText) const;

    // Empty when there is no attachment or the file is still as it was when chosen. Otherwise a
    // Japanese text that names the file by its full path, says what happened to it (there is no
    // such file, it is a folder, it has changed since it was chosen) and what to do, and that the
    // mail has not been sent.
    QString problem() const;
};

} // namespace fumikura
