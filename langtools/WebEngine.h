#pragma once

#include <QtPlugin>

class QUrl;
class QWebEngineView;
class QWidget;

namespace fumikura {

// The embedded web browser. Qt WebEngine is large (Chromium), so the program does not link it:
// a module loaded at run time, at the first look-up, provides this interface (see
// WebEngineLoader.h). The program itself only calls these two functions and QWidget's own.
class WebEngine {
public:
    virtual ~WebEngine() = default;

    // A new browser view with no page of its own, a child of `parent`.
    virtual QWebEngineView* createView(QWidget* parent) = 0;

    // The browser's Navigate: starts loading `address` in `view` and returns at once; the page
    // loads under the browser's control.
    virtual void navigate(QWebEngineView* view, const QUrl& address) = 0;
};

} // namespace fumikura

#define FUMIKURA_WEB_ENGINE_IID "jp.fumikura.WebEngine/1"
Q_DECLARE_INTERFACE(fumikura::WebEngine, FUMIKURA_WEB_ENGINE_IID)
