#include "Form1.h"

#include "ErrorTraps.h"
#include "Form3.h"
#include "Form6.h"
#include "Look.h"
#include "WindowSet.h"

#include <QLabel>
#include <QTimer>

namespace fumikura {

Form1::Form1(WindowSet& windows)
    : Window(windows, {7740, 6225}, QPoint(3540, 2670),
             Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString());

    // The title art starts 16 pixels above the client area; the window cuts off its edges. It is
    // decoded beside the start-up, while the main window is being built, and shown with the splash.
    Image1 = addPicture("Image1", QPixmap(), twips(0, -240, 8250, 6540));
    titleArt_ = std::async(std::launch::async, [ratio = artworkPixelRatio()] {
        return decodeArtwork(QStringLiteral("splash.jpg"), ratio);
    });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1500);
    // A precise timer never fires early, so the splash stays its full 1.5 seconds.
    Timer1->setTimerType(Qt::PreciseTimer);
    on(Timer1, &QTimer::timeout, [this] { Timer1_Timer(); });
    Timer1->start();
}

void Form1::Form_Load() {
    // The settings window, made hidden, reads the current server and address from their files.
    resumeNext([&] { windows().reach<Form6>(); });
    resumeNext([&] { windows().show<Form3>(); });
}

void Form1::showEvent(QShowEvent* event) {
    if (titleArt_.valid())
        Image1->setPixmap(QPixmap::fromImage(titleArt_.get()));
    Window::showEvent(event);
}

void Form1::Timer1_Timer() {
    windows().close<Form1>();
}

} // namespace fumikura
