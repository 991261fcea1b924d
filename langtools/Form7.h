#pragma once

#include "Window.h"

class QPushButton;
class QWebEngineView;

namespace fumikura {

// The dictionary window: the embedded browser that shows the page of the latest look-up, and
// its close button. The browser comes from the web engine module, loaded when the window is
// first made; a failure to load it stops the making of the window with a Failure.
class Form7 : public Window {
    Q_OBJECT
public:
    explicit Form7(WindowSet& windows);

    void Command1_Click(); // 閉じる — close the dictionary window

    // The browser's Navigate: starts loading `address` in WebBrowser1 and returns at once.
    // Throws Failure when `address` is not a valid address.
    void navigate(const QString& address);

    // Qt WebEngine's view. The program does not link Qt WebEngine: it may use this pointer only
    // as a QWidget, and reaches the view's own functions through the module (navigate above).
    QWebEngineView* WebBrowser1; // 辞書 — the page of the latest look-up
    QPushButton* Command1;       // 閉じる — close the window
};

} // namespace fumikura
