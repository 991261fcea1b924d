// The web engine module: Qt WebEngine's view behind the WebEngine interface. The program loads
// this file at the first dictionary look-up, so that Chromium's libraries are not even mapped
// before then.

#include "WebEngine.h"

#include <QObject>
#include <QUrl>
#include <QWebEngineView>
#include <unistd.h>

namespace fumikura {

class WebEngineModule : public QObject, public WebEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID FUMIKURA_WEB_ENGINE_IID)
    Q_INTERFACES(fumikura::WebEngine)

public:
    WebEngineModule() {
        // Chromium's sandbox stays on for users. Chromium refuses to start as root with it,
        // so there (CI and tests run as root) it is turned off before the engine starts.
        if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }

    QWebEngineView* createView(QWidget* parent) override { return new QWebEngineView(parent); }

    void navigate(QWebEngineView* view, const QUrl& address) override { view->load(address); }
};

} // namespace fumikura

#include "WebEngineModule.moc"
