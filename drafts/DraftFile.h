#pragma once

#include <QString>
#include <optional>

namespace fumikura {

// What the main window holds of a letter not yet sent.
struct Draft {
    QString recipient;
    QString subject;
    QString body;       // lines separated by LF
    QString attachment; // full path of the chosen file, or empty

    bool isEmpty() const {
        return recipient.isEmpty() && subject.isEmpty() && body.isEmpty() && attachment.isEmpty();
    }
    bool operator==(const Draft&) const = default;
};

// The one draft file in a folder, `draft.json`: a JSON object in UTF-8,
//   {"format": "fumikura-draft", "version": 1, "saved": "<ISO 8601 time>",
//    "recipient": "…", "subject": "…", "body": "…", "attachment": "…"}
// Each write replaces the file as a whole or not at all: the new content goes into a temporary
// file in the same folder, is checked written to the end and synced to the disk, and is renamed
// over the old file; the folder is synced after. A file that cannot be read as a draft is renamed
// aside (`draft.json.broken-<time>`), never deleted.
class DraftFile {
public:
    explicit DraftFile(QString folder);

    const QString& folder() const { return folder_; }
    QString path() const;

    struct Loaded {
        std::optional<Draft> draft; // the draft found, if any
        QString keptAside;          // where a broken file was moved, if one was
        QString error;              // in Japanese: why a file there could not be read or moved
    };
    // Reads the draft. A missing file is no draft; a broken one is moved aside.
    Loaded load() const;

    // Writes `draft` in place of the file (making the folder where missing). Returns the empty
    // text on success, otherwise in Japanese why nothing was changed.
    QString write(const Draft& draft) const;

    // Removes the file; a missing one is fine. Returns the empty text or why it failed.
    QString remove() const;

    // A draft's bytes in the file, and back; std::nullopt for what is not a draft.
    static QByteArray encode(const Draft& draft);
    static std::optional<Draft> decode(const QByteArray& bytes);

private:
    QString folder_;
};

} // namespace fumikura
