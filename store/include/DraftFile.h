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
    // The largest draft file read or written. A draft holds one letter as it was typed or pasted
    // into the main window (the attachment is only its path): a long letter is a few dozen KB,
    // and 2 MB (some 700,000 Japanese characters in UTF-8) leaves room for a pasted document. The
    // body box lays a paragraph out in about a second per million characters, so a draft of this
    // size is back on screen within a couple of seconds however it is written, where a larger one
    // written on one line would hold the start up for many seconds and hundreds of MB. A larger
    // file is not one the program wrote: it is set aside unread. A letter that would make a
    // larger file is not written (the window keeps it), so that every draft written comes back.
    static constexpr qint64 kLargestDraft = 2LL * 1024 * 1024;
    // The longest run of characters in the body without a place where a line may break (Unicode's
    // line-breaking rules, as the body box applies them). The box lays such a run out in a time
    // that grows with the square of its length (a million letters "a" in a row take a minute;
    // runs of this length cost no more than ordinary words): a letter holds none this long (even a
    // long web address stays under 2,000 characters), so a draft with one is neither written nor,
    // found at the start, read; it is set aside as broken.
    static constexpr qsizetype kLongestUnbrokenRun = 2048;

    explicit DraftFile(QString folder);

    const QString& folder() const { return folder_; }
    QString path() const;

    struct Loaded {
        std::optional<Draft> draft; // the draft found, if any
        QString keptAside;          // where a broken file was moved, if one was
        // In Japanese, naming the file or folder: why what is there could not be read (a named
        // pipe, a device, a folder, a file over kLargestDraft, no permission) or moved aside.
        QString error;
        // The folder is there but could not be read (no permission, or it is not a folder): what
        // it holds is unknown, and nothing may be written over it. `error` says why.
        bool folderUnreadable = false;
    };
    // Reads the draft. First removes the temporary files that writes cut short by a crash left in
    // the folder (see write()): regular files named ".draft.json.XXXXXX" whose writer has gone.
    // A missing file is no draft. A file that cannot be read as a draft is moved aside: one that
    // does not decode, and, named in `error`, whatever is not a regular file (a symbolic link is
    // judged by what it points to, and moved as the link itself), a file over kLargestDraft, one
    // that the system refuses to read, and a draft whose body has a run over kLongestUnbrokenRun.
    // Nothing is read but a regular file, and never more than kLargestDraft + 1 bytes of it, so
    // that a named pipe or a device never blocks the start.
    Loaded load() const;

    // Writes `draft` in place of the file (making the folder where missing). Returns the empty
    // text on success, otherwise in Japanese why nothing was changed; a draft whose file would be
    // larger than kLargestDraft, or whose body has a run over kLongestUnbrokenRun, is not written.
    // The temporary file (".draft.json.XXXXXX") is locked (flock) until it has taken the draft's
    // place, so that the clean-up of another running instance of the program leaves it alone.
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
