#pragma once

#include <QString>

namespace fumikura {

// A notice for Platform::notify().
struct Notice {
    QString title;
    QString text;
};

// The notice of a mail the server accepted: its recipients as the recipient box gives them
// (`recipientText`: addresses separated by commas, semicolons or white space, the Japanese ones
// included; the first three are named, the rest counted) and the name of the attached file
// (`attachmentPath`, a full path, or empty for none).
Notice sentNotice(const QString& recipientText, const QString& attachmentPath);

} // namespace fumikura
