#pragma once

#include <QtPlugin>
#include <functional>

class QString;
class QUrl;
class QWebEngineView;
class QWidget;

namespace fumikura {

// Why a dictionary page could not be shown.
enum class PageFailure {
    NoConnection, // no network, or the service's name could not be resolved
    NoAnswer,     // the service refused, did not answer in time, or answered with a server error
    Certificate,  // the service's certificate could not be verified: the page was not opened
};

// What a dictionary view tells its window, on the UI thread. Each may be empty.
struct PageEvents {
    std::function<void()> started;                       // a navigation has begun
    std::function<void(PageFailure)> failed;             // the page could not be shown
    std::function<void(const QString&)> downloadRefused; // a download (file name) was refused
};

// The embedded web browser. Qt WebEngine is large (Chromium), so the program does not link it:
// a module loaded at run time, at the first look-up, provides this interface (see
// WebEngineLoader.h). The program itself only calls these two functions and QWidget's own.
//
// Every view browses with the dictionary's own profile: its cache under $XDG_CACHE_HOME and its
// cookies and storage under $XDG_DATA_HOME (fumikura/dictionary in each), never in the working
// folder. Certificates are always verified: a certificate error rejects the page. A page that
// asks for a new window or a pop-up gets the same view; downloads are refused; Chromium's own
// error pages are off (the window shows its own).
class WebEngine {
public:
    virtual ~WebEngine() = default;

    // A new browser view with no page of its own, a child of `parent`, that reports to `events`.
    virtual QWebEngineView* createView(QWidget* parent, PageEvents events) = 0;

    // The browser's Navigate: starts loading `address` in `view` and returns at once; the page
    // loads under the browser's control.
    virtual void navigate(QWebEngineView* view, const QUrl& address) = 0;
};

} // namespace fumikura

#define FUMIKURA_WEB_ENGINE_IID "jp.fumikura.WebEngine/2"
Q_DECLARE_INTERFACE(fumikura::WebEngine, FUMIKURA_WEB_ENGINE_IID)
