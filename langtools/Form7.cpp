/*
 * Builds the dictionary window: a web view, a close button and a menu button for choosing the
 * lookup service, laid out in twips. The service saved in the config folder is loaded at
 * construction and kept as a pointer, which is compared by address with the entries of
 * dictionaryServices(). Choosing another service updates the label and the check marks, repeats
 * the last word with the new service and saves the choice. A lookup builds an address from the
 * service and the word, refuses it if strict URL parsing fails, and hands it to the platform's web
 * engine.
 */
#include "Form7.h"

#include "DictionaryAddress.h"
#include "Failure.h"
#include "Look.h"
#include "Platform.h"
#include "WebEngine.h"
#include "WindowSet.h"

#include <QActionGroup>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>
#include <QtWebEngineWidgets/QWebEngineView>

namespace fumikura {

Form7::Form7(WindowSet& windows)
    : Window(windows, {9990, 8340}, std::nullopt), service_(&loadDictionaryChoice(configFolder())) {
    setObjectName(QStringLiteral("Form7"));

    WebBrowser1 = windows.platform().webEngine().createView(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setGeometry(twips(240, 1080, 9495, 7095));

    Command1 = new QPushButton(QStringLiteral("閉じる"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twips(7440, 120, 1335, 855));
    Command1->setFont(popFont(20.25));

    // The choice of service stands in the free space left of 閉じる, above the browser.
    ServiceChoice = new QToolButton(this);
    ServiceChoice->setObjectName(QStringLiteral("ServiceChoice"));
    ServiceChoice->setGeometry(twips(240, 330, 4200, 420));
    ServiceChoice->setPopupMode(QToolButton::InstantPopup);
    ServiceChoice->setToolTip(QStringLiteral("調べる辞書をえらびます"));
    auto* menu = new QMenu(ServiceChoice);
    // The action group makes the check marks exclusive.
    auto* group = new QActionGroup(menu);
    for (const DictionaryService& service : dictionaryServices()) {
        // A service that is no longer offered is still listed while it is the current choice, so
        // that choice keeps an entry to show as checked.
        if (!service.offered && &service != service_)
            continue;
        QAction* action = menu->addAction(service.name);
        action->setObjectName(service.id);
        action->setCheckable(true);
        action->setChecked(&service == service_);
        group->addAction(action);
        on(action, &QAction::triggered, [this, &service] { chooseService(service); });
    }
    ServiceChoice->setMenu(menu);
    showService();

    setTabOrder({WebBrowser1, Command1, ServiceChoice});

    on(Command1, &QPushButton::clicked, [this] { Command1_Click(); });
}

QString Form7::configFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/fumikura");
}

void Form7::Command1_Click() {
    windows().close<Form7>();
}

void Form7::lookUp(const QString& word) {
    word_ = word;
    navigate(dictionaryAddress(*service_, word));
}

void Form7::navigate(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        throw Failure(QStringLiteral("辞書のアドレス（%1）が正しくありません。").arg(address));
    windows().platform().webEngine().navigate(WebBrowser1, redirectedForTests(url));
}

void Form7::chooseService(const DictionaryService& service) {
    service_ = &service;
    showService();
    // word_ stays empty until the first lookUp, so a change of service before any search only
    // relabels the button and saves the choice.
    if (word_)
        lookUp(*word_);
    saveDictionaryChoice(configFolder(), service);
}

void Form7::showService() {
    ServiceChoice->setText(QStringLiteral("辞書：%1").arg(service_->name));
    for (QAction* action : ServiceChoice->menu()->actions())
        action->setChecked(action->objectName() == service_->id);
}

} // namespace fumikura
