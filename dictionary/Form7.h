#pragma once

#include "WebEngine.h"
#include "Window.h"

#include <optional>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QWebEngineView;

namespace fumikura {

class DictionaryProcess;
struct DictionaryService;

// The dictionary window: the embedded browser that shows the page of the latest look-up, its
// close button, and in the free space left of the button the choice of the online dictionary.
// The browser comes from the web engine module, loaded when the window is first made; a failure
// to load it stops the making of the window with a Failure.
//
// Where the platform names a dictionary program (Platform::dictionaryProgram, the running
// program's case), the window lives in that program's process: this object is its stand-in in
// the window set. It starts the program when made, forwards lookUp() and being shown to it, is
// never shown itself and has no controls (the pointers below are null); it ends the program when
// it is closed, and is closed when the program ends by itself (its window was closed).
class Form7 : public Window {
    Q_OBJECT
public:
    explicit Form7(WindowSet& windows);

    void Command1_Click(); // 閉じる — close the dictionary window

    // Looks `word` up in the chosen service: builds its address and navigates to it.
    void lookUp(const QString& word);

    // The browser's Navigate: starts loading `address` in WebBrowser1 and returns at once.
    // Throws Failure when `address` is not a valid address.
    void navigate(const QString& address);

    // The service the look-ups ask: the user's choice kept in the configuration folder, or the
    // build's default.
    const DictionaryService& service() const { return *service_; }
    // Makes `service` the one the look-ups ask, keeps the choice for the next runs, and looks the
    // latest word up again in it. A choice that cannot be kept still serves this window; the
    // failure is then reported.
    void chooseService(const DictionaryService& service);

    // The program's folder under $XDG_CONFIG_HOME (by default ~/.config/fumikura).
    static QString configFolder();

    // Qt WebEngine's view. The program does not link Qt WebEngine: it may use this pointer only
    // as a QWidget, and reaches the view's own functions through the module (navigate above).
    QWebEngineView* WebBrowser1 = nullptr; // 辞書 — the page of the latest look-up
    QPushButton* Command1 = nullptr;       // 閉じる — close the window
    QToolButton* ServiceChoice = nullptr;  // 辞書：<service> — pick the online dictionary

    // The window's own page, over the browser, when the page of a look-up cannot be shown: why,
    // which service, the word, and the way on.
    QWidget* OfflinePage = nullptr;
    QLabel* OfflineText = nullptr;
    QPushButton* RetryButton = nullptr;        // 再試行 — ask the same service again
    QToolButton* OtherServiceButton = nullptr; // ほかの辞書で調べる — pick another service

    // The dictionary program, or nullptr where the window lives in this process.
    DictionaryProcess* process() const { return process_; }

protected:
    void setVisible(bool visible) override;

private:
    void showService();
    void fillServiceMenu(QMenu* menu, bool others);
    void showFailure(PageFailure failure);

    const DictionaryService* service_;
    std::optional<QString> word_;          // the latest word looked up
    DictionaryProcess* process_ = nullptr; // the dictionary program, where the window lives there
};

} // namespace fumikura
