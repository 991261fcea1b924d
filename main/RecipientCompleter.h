#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QCompleter;
class QLineEdit;
class QStringListModel;

namespace fumikura {

// Offers the recipients the user has sent to in a recipient box: typing the start of an address
// or of a name, or any part of either, shows the entries of the address file that contain it
// (without regard to letter case), most recent first. The box may hold several recipients
// separated by commas or semicolons: only the one being typed (from the last separator before the
// cursor) is matched, and a chosen entry replaces just that one. The file (smtp/RecentAddresses.h)
// is read at the first keystroke, not before, and again after refresh(). A recipient typed or
// pasted whole opens no list; a click outside an open list closes it and reaches what it was aimed
// at, as if the list had not been there.
class RecipientCompleter : public QObject {
public:
    // Works on `box`, and is deleted with it. A file that cannot be read as the list (a named
    // pipe, a device, a file far too large) offers nothing, and `report` is told why, once.
    RecipientCompleter(QLineEdit* box, QString addressFile,
                       std::function<void(const QString&)> report = {});

    // Reads the file again at the next keystroke (after a send has added to it).
    void refresh() { loaded_ = false; }

    QCompleter* completer() const { return completer_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textEdited();
    void insert(const QString& entry);
    // Where the recipient being typed starts: after the last comma or semicolon (ASCII or
    // full-width) before the cursor that parts the list as the sending component reads it (one
    // inside a quoted name or angle brackets does not), past white space.
    qsizetype recipientStart() const;

    QLineEdit* box_;
    QString file_;
    std::function<void(const QString&)> report_;
    bool reported_ = false;
    QStringListModel* model_;
    QCompleter* completer_;
    bool loaded_ = false;
    qsizetype start_ = 0; // where the text being completed starts in the box
};

} // namespace fumikura
