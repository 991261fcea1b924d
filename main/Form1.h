#pragma once

#include "Window.h"

#include <QImage>
#include <future>

class QLabel;
class QTimer;

namespace fumikura {

// The splash window. Its load handler is the start-up: it makes the settings window, hidden, which
// reads the two install-folder settings into its current-value labels, and shows the main window.
// Its timer, running from the window's creation, closes it 1500 ms later.
class Form1 : public Window {
    Q_OBJECT
public:
    explicit Form1(WindowSet& windows);

    void Form_Load();    // 起動 — make Form6 with the current server and address, show Form3
    void Timer1_Timer(); // 1.5秒経過 — close the splash

    QLabel* Image1; // タイトル画像 — the title art (splash.jpg)
    QTimer* Timer1; // 表示時間 — 1500 ms from the splash's making to its close

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::future<QImage> titleArt_;
};

} // namespace fumikura
