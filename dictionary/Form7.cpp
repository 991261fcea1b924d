/*
 * Builds the dictionary window in one of two modes, chosen once in the constructor. When the
 * platform names a dictionary program, this object only starts that program and forwards look-ups
 * and showing to it as messages; it makes no widgets. Otherwise it makes the browser view, the
 * close button, the service menu and its own failure page, which lies over the view. lookUp keeps
 * the word and navigates to the chosen service's address, and a failure reported by the view fills
 * and raises the failure page. Picking a service from either menu goes through chooseService,
 * which looks the latest word up again and saves the choice.
 */
#include "Form7.h"

#include "DictionaryAddress.h"
#include "DictionaryProcess.h"
#include "Failure.h"
#include "Look.h"
#include "Platform.h"
#include "WebEngine.h"
#include "WindowSet.h"

#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>
#include <QtWebEngineWidgets/QWebEngineView>

namespace fumikura {

// The saved choice is read before either mode is set up. The size is in twips: the layout test
// expects 666 × 556 pixels, that is 9990 and 8340 at 15 twips a pixel.
Form7::Form7(WindowSet& windows)
    : Window(windows, {9990, 8340}, std::nullopt), service_(&loadDictionaryChoice(configFolder())) {
    setObjectName(QStringLiteral("Form7"));
    const QString program = windows.platform().dictionaryProgram();
    // In program mode the constructor returns here, so every widget pointer stays null; setVisible
    // and lookUp test process_ before anything else for this reason.
    if (!program.isEmpty()) {
        process_ = new DictionaryProcess(program, this);
        connect(process_, &DictionaryProcess::ended, this,
                [this] { this->windows().close(*this); });
        return;
    }

    PageEvents events;
    // A navigation that begins, as after 再試行 or a new look-up, uncovers the browser again.
    events.started = [this] { OfflinePage->hide(); };
    events.failed = [this](PageFailure failure) { showFailure(failure); };
    events.downloadRefused = [this](const QString& fileName) {
        this->windows().platform().showMessage(
            this, QStringLiteral("辞書の窓ではファイル（%1）をダウンロードしません。"
                                 "ファイルが必要なときは、ふだんお使いのブラウザーでそのページを"
                                 "開いてください。")
                      .arg(fileName));
    };
    WebBrowser1 = windows.platform().webEngine().createView(this, std::move(events));
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    // 240, 1080, 9495 and 7095 twips divided by 15 give the 16, 72, 633 × 473 pixel rectangle that
    // the layout test checks.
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
    // With false, the menu lists every offered service plus the current one, even when it is not
    // offered, as checkable items.
    fillServiceMenu(menu, false);
    ServiceChoice->setMenu(menu);
    // This must come after the menu is filled, because it checks the action whose object name
    // equals the current service's id.
    showService();

    OfflinePage = new QWidget(this);
    OfflinePage->setObjectName(QStringLiteral("OfflinePage"));
    // The failure page takes the view's rectangle, so it covers exactly the browser when it is
    // shown.
    OfflinePage->setGeometry(WebBrowser1->geometry());
    OfflinePage->setAutoFillBackground(true);
    OfflinePage->setBackgroundRole(QPalette::Base);
    OfflineText = new QLabel(OfflinePage);
    OfflineText->setObjectName(QStringLiteral("OfflineText"));
    OfflineText->setGeometry(twips(480, 480, 8535, 3600));
    OfflineText->setTextFormat(Qt::PlainText);
    OfflineText->setWordWrap(true);
    OfflineText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    OfflineText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont large = OfflineText->font();
    large.setPointSizeF(large.pointSizeF() * 1.4);
    OfflineText->setFont(large);
    RetryButton = new QPushButton(QStringLiteral("再試行"), OfflinePage);
    RetryButton->setObjectName(QStringLiteral("RetryButton"));
    RetryButton->setGeometry(twips(480, 4320, 2400, 600));
    OtherServiceButton = new QToolButton(OfflinePage);
    OtherServiceButton->setObjectName(QStringLiteral("OtherServiceButton"));
    OtherServiceButton->setText(QStringLiteral("ほかの辞書で調べる"));
    OtherServiceButton->setGeometry(twips(3120, 4320, 3600, 600));
    OtherServiceButton->setPopupMode(QToolButton::InstantPopup);
    // This menu stays empty until a failure; showFailure refills it each time, so it always leaves
    // out the service that was current then.
    OtherServiceButton->setMenu(new QMenu(OtherServiceButton));
    OfflinePage->hide();

    setTabOrder({WebBrowser1, Command1, ServiceChoice, RetryButton, OtherServiceButton});
    // 再試行 looks the same word up in the current service. With no word yet, it looks up the empty
    // string, which leaves the address's slot empty.
    on(RetryButton, &QPushButton::clicked, [this] { lookUp(word_.value_or(QString())); });

    on(Command1, &QPushButton::clicked, [this] { Command1_Click(); });
}

QString Form7::configFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/fumikura");
}

void Form7::Command1_Click() {
    windows().close<Form7>();
}

void Form7::setVisible(bool visible) {
    if (process_ && visible)
        process_->send({{QStringLiteral("show"), true}});
    else
        Window::setVisible(visible);
}

void Form7::lookUp(const QString& word) {
    if (process_) {
        process_->send({{QStringLiteral("lookUp"), word}});
        return;
    }
    // The word is kept before navigate, so if an invalid address throws, 再試行 and a change of
    // service still have the word.
    word_ = word;
    navigate(dictionaryAddress(*service_, word));
}

void Form7::navigate(const QString& address) {
    // StrictMode refuses an address with characters a tolerant parse would quietly correct, such
    // as a raw space, so such an address ends in a Failure.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        throw Failure(QStringLiteral("辞書のアドレス（%1）が正しくありません。").arg(address));
    // The address goes through unchanged unless the test variable names a loopback host with a
    // port.
    windows().platform().webEngine().navigate(WebBrowser1, redirectedForTests(url));
}

void Form7::chooseService(const DictionaryService& service) {
    // The window switches to the new service and looks the word up again before saving, so a save
    // that throws Failure still leaves this window using the new choice.
    service_ = &service;
    showService();
    if (word_)
        lookUp(*word_);
    saveDictionaryChoice(configFolder(), service);
}

void Form7::fillServiceMenu(QMenu* menu, bool others) {
    menu->clear();
    auto* group = new QActionGroup(menu);
    for (const DictionaryService& service : dictionaryServices()) {
        // others=false skips a service only when it is unoffered and not current; others=true
        // skips one that is unoffered or current. So after a failure of the first offered service,
        // the other two offered ones remain.
        if (others ? !service.offered || &service == service_
                   : !service.offered && &service != service_)
            continue;
        QAction* action = menu->addAction(service.name);
        action->setObjectName(service.id);
        action->setCheckable(!others);
        group->addAction(action);
        // Each action keeps a reference into the list from dictionaryServices(), and chooseService
        // stores that same address in service_.
        on(action, &QAction::triggered, [this, &service] { chooseService(service); });
    }
}

void Form7::showFailure(PageFailure failure) {
    // The failed service is the current one, because chooseService looks the word up again at
    // once.
    const QString& name = service_->name;
    QString why;
    switch (failure) {
    case PageFailure::NoConnection:
        why = QStringLiteral("%1につながりませんでした。辞書を引くにはインターネットへの接続が"
                             "必要です。接続を確かめてから「再試行」を押してください。")
                  .arg(name);
        break;
    case PageFailure::NoAnswer:
        why = QStringLiteral("%1が応答しませんでした。しばらくしてから「再試行」を押すか、"
                             "ほかの辞書をえらんでください。")
                  .arg(name);
        break;
    case PageFailure::Certificate:
        why = QStringLiteral("%1の証明書を確かめられなかったため、ページを開きませんでした。"
                             "通信が途中で差し替えられているおそれがあります。時間をおいて"
                             "「再試行」を押すか、ほかの辞書をえらんでください。")
                  .arg(name);
        break;
    }
    // The text is shown as plain text, so the word appears as typed, for example "…\n\n調べた言葉：辞書".
    OfflineText->setText(why + QStringLiteral("\n\n調べた言葉：") + word_.value_or(QString()));
    fillServiceMenu(OtherServiceButton->menu(), true);
    OfflinePage->show();
    // The failure page was made after the browser and is raised over it in any case.
    OfflinePage->raise();
}

void Form7::showService() {
    ServiceChoice->setText(QStringLiteral("辞書：%1").arg(service_->name));
    // The check goes by id, so exactly the action with the current service's id is checked.
    for (QAction* action : ServiceChoice->menu()->actions())
        action->setChecked(action->objectName() == service_->id);
}

} // namespace fumikura
