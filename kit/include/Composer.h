#pragma once

#include <QString>

namespace fumikura {

// What the other windows ask of the window the letter is composed in (WindowSet::composer()):
// the letter the wizard assembled, and the attachment the attachment window picks. Each value is
// kept in the composing window's own controls.
class Composer {
public:
    // Puts a letter into the window: `body` into the body, `recipient` into 宛先 and `subject`
    // into 件名.
    virtual void setLetter(const QString& body, const QString& recipient,
                           const QString& subject) = 0;

    // The full path of the file to attach, or empty for none.
    virtual QString attachmentPath() const = 0;
    // Attaches the file at `path` (the empty text for none), taken as it is now.
    virtual void setAttachmentPath(const QString& path) = 0;

protected:
    ~Composer() = default;
};

} // namespace fumikura
