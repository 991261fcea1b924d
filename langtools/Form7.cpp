#include "Form7.h"

#include "Failure.h"
#include "Look.h"
#include "Platform.h"
#include "WebEngine.h"
#include "WindowSet.h"

#include <QPushButton>
#include <QUrl>
#include <QtWebEngineWidgets/QWebEngineView>

namespace fumikura {

Form7::Form7(WindowSet& windows) : Window(windows, {9990, 8340}, std::nullopt) {
    setObjectName(QStringLiteral("Form7"));

    WebBrowser1 = windows.platform().webEngine().createView(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setGeometry(twips(240, 1080, 9495, 7095));

    Command1 = new QPushButton(QStringLiteral("閉じる"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twips(7440, 120, 1335, 855));
    Command1->setFont(popFont(20.25));

    setTabOrder({WebBrowser1, Command1});

    on(Command1, &QPushButton::clicked, [this] { Command1_Click(); });
}

void Form7::Command1_Click() {
    windows().close<Form7>();
}

void Form7::navigate(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        throw Failure(QStringLiteral("辞書のアドレス（%1）が正しくありません。").arg(address));
    windows().platform().webEngine().navigate(WebBrowser1, url);
}

} // namespace fumikura
