#include "WebEngineLoader.h"

#include "Failure.h"
#include "Modules.h"
#include "WebEngine.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QPluginLoader>

// Qt's global share context, which Qt WebEngine needs before its first view is made. Qt makes it
// at start-up when Qt::AA_ShareOpenGLContexts is set, but that would load the OpenGL stack into
// every start of the program (some 60 MB); Qt WebEngine declares these two functions itself.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace fumikura {

namespace {

QOpenGLContext* shareContext = nullptr;

void deleteShareContext() {
    if (qt_gl_global_share_context() == shareContext)
        qt_gl_set_global_share_context(nullptr);
    delete shareContext;
    shareContext = nullptr;
}

// What Qt WebEngine does when it is loaded before the application object: without a share
// context it crashes on X11. Where no OpenGL is to be had (the offscreen platform) the context is
// not valid and Chromium draws in software.
void shareOpenGlContexts() {
    if (qt_gl_global_share_context())
        return;
    shareContext = new QOpenGLContext;
    shareContext->create();
    qt_gl_set_global_share_context(shareContext);
    qAddPostRoutine(deleteShareContext);
}

} // namespace

WebEngine& loadWebEngine(const QStringList& folders) {
    static WebEngine* engine = nullptr;
    if (engine)
        return *engine;
    QString reasons;
    for (const QString& path : modulePaths(folders, kWebEngineModule)) {
        shareOpenGlContexts();
        // The loader checks the module's Qt version and build before it runs any of its code.
        // It is never unloaded: Chromium cannot be taken out of a running process.
        auto* loader = new QPluginLoader(path, qApp);
        if (auto* found = qobject_cast<WebEngine*>(loader->instance())) {
            engine = found;
            return *engine;
        }
        reasons += QLatin1Char('\n') + loader->errorString();
        delete loader;
    }
    if (reasons.isEmpty())
        reasons = QLatin1Char('\n') + moduleMissingReason(folders);
    throw Failure(QStringLiteral("辞書を表示するブラウザーの部品（%1）を読み込めませんでした。%2")
                      .arg(kWebEngineModule, reasons));
}

} // namespace fumikura
