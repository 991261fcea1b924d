#pragma once

#include <QObject>
#include <QString>

namespace fumikura {

class Window;

// The file dialog component of a window: invisible, it keeps its filter and the full path of the
// last file picked in it between uses (empty until a file is picked or its owner sets one), and
// shows the platform's open dialog when asked. It lives and dies with its window.
class CommonDialog : public QObject {
    Q_OBJECT
public:
    explicit CommonDialog(Window& owner);

    // The filter list, as a Windows common dialog takes it ("全てのファイル(*.*)|*.*").
    const QString& filter() const { return filter_; }
    void setFilter(const QString& filter) { filter_ = filter; }

    const QString& fileName() const { return fileName_; }
    void setFileName(const QString& fileName) { fileName_ = fileName; }

    // Shows the open dialog, modal over the owner, starting with fileName(), and waits until the
    // user closes it. A pick sets fileName() to the picked file's full path and returns true; a
    // cancel leaves it as it was and returns false. A failure of the dialog itself is thrown.
    bool showOpen();

private:
    Window& owner_;
    QString filter_;
    QString fileName_;
};

} // namespace fumikura
