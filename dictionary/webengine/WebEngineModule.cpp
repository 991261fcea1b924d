// The web engine module: Qt WebEngine's view behind the WebEngine interface. The program loads
// this file at the first dictionary look-up, so that Chromium's libraries are not even mapped
// before then.

#include "WebEngine.h"

#include <QCoreApplication>
#include <QObject>
#include <QStandardPaths>
#include <QUrl>
#include <QWebEngineCertificateError>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <unistd.h>

namespace fumikura {

namespace {

// Chromium's network error numbers (net/base/net_error_list.h) that mean the machine has no way
// to the service, as opposed to a service that does not answer.
bool isNoConnection(int error) {
    constexpr int kNameNotResolved = -105, kInternetDisconnected = -106, kAddressUnreachable = -109,
                  kNameResolutionFailed = -137;
    return error == kNameNotResolved || error == kInternetDisconnected ||
           error == kAddressUnreachable || error == kNameResolutionFailed;
}

// The page of a dictionary view.
class DictionaryPage : public QWebEnginePage {
public:
    DictionaryPage(QWebEngineProfile* profile, PageEvents events, QObject* parent)
        : QWebEnginePage(profile, parent), events_(std::move(events)) {
        settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        // A certificate that does not verify is never clicked through.
        connect(this, &QWebEnginePage::certificateError, this,
                [this](const QWebEngineCertificateError& error) {
                    QWebEngineCertificateError rejected = error;
                    rejected.rejectCertificate();
                    certificateRejected_ = true;
                });
        // A link or script that asks for a new window or a pop-up opens its page here, in the
        // same view; no other window is ever made (createWindow below).
        connect(this, &QWebEnginePage::newWindowRequested, this,
                [this](QWebEngineNewWindowRequest& request) {
                    const QUrl url = request.requestedUrl();
                    if (url.scheme() == QStringLiteral("https") ||
                        url.scheme() == QStringLiteral("http"))
                        load(url);
                });
        connect(this, &QWebEnginePage::loadingChanged, this,
                [this](const QWebEngineLoadingInfo& info) { loadingChanged(info); });
    }

    void refuseDownload(const QString& fileName) {
        if (events_.downloadRefused)
            events_.downloadRefused(fileName);
    }

protected:
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    void loadingChanged(const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
            certificateRejected_ = false;
            if (events_.started)
                events_.started();
            return;
        }
        if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus || !events_.failed)
            return;
        if (certificateRejected_ ||
            info.errorDomain() == QWebEngineLoadingInfo::CertificateErrorDomain) {
            events_.failed(PageFailure::Certificate);
        } else if (info.errorDomain() == QWebEngineLoadingInfo::HttpErrorDomain) {
            // The service's own page for a missing word (404) is the answer; a server error
            // is not.
            if (info.errorCode() >= 500)
                events_.failed(PageFailure::NoAnswer);
        } else if (info.errorDomain() == QWebEngineLoadingInfo::DnsErrorDomain ||
                   isNoConnection(info.errorCode())) {
            events_.failed(PageFailure::NoConnection);
        } else if (info.errorDomain() != QWebEngineLoadingInfo::NoErrorDomain) {
            events_.failed(PageFailure::NoAnswer);
        }
    }

    PageEvents events_;
    bool certificateRejected_ = false;
};

// The profile of every dictionary view, made at the first view: named, so that it keeps its
// cache and cookies on disk, in the user's folders.
QWebEngineProfile* dictionaryProfile() {
    static QWebEngineProfile* profile = [] {
        auto* made = new QWebEngineProfile(QStringLiteral("dictionary"), qApp);
        made->setPersistentStoragePath(
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/fumikura/dictionary"));
        made->setCachePath(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                           QStringLiteral("/fumikura/dictionary"));
        made->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
        QObject::connect(made, &QWebEngineProfile::downloadRequested,
                         [](QWebEngineDownloadRequest* download) {
                             download->cancel();
                             if (auto* page = dynamic_cast<DictionaryPage*>(download->page()))
                                 page->refuseDownload(download->downloadFileName());
                         });
        return made;
    }();
    return profile;
}

} // namespace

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

    QWebEngineView* createView(QWidget* parent, PageEvents events) override {
        auto* view = new QWebEngineView(parent);
        view->setPage(new DictionaryPage(dictionaryProfile(), std::move(events), view));
        return view;
    }

    void navigate(QWebEngineView* view, const QUrl& address) override { view->load(address); }
};

} // namespace fumikura

#include "WebEngineModule.moc"
