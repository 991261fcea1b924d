#include "Form9.h"

#include "ImageControl.h"
#include "Look.h"
#include "PictureButton.h"
#include "PictureFile.h"
#include "WindowSet.h"

#include <QPromise>
#include <QThreadPool>

namespace fumikura {
namespace {

// Image1's area: the picture is fitted into it.
constexpr QRect kPictureArea = twips(0, 0, 6855, 4335);

} // namespace

Form9::Form9(WindowSet& windows) : Window(windows, {6885, 5265}, QPoint(6960, 4815)) {
    setObjectName(QStringLiteral("Form9"));

    // Built first, the picture lies beneath the close button whatever its size.
    Image1 = new ImageControl(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(kPictureArea);
    Command1 = addPictureButton("Command1", artwork(QStringLiteral("face-exit")),
                                QStringLiteral("閉じる"), twips(2520, 4440, 1335, 855));
    Command1->setFocus();

    on(Command1, &PictureButton::clicked, [this] { Command1_Click(); });
}

Form9::~Form9() {
    giveUpLoad();
}

void Form9::Command1_Click() {
    windows().close<Form9>();
}

void Form9::showPictureFile(const QString& path) {
    giveUpLoad();
    if (path.isEmpty()) {
        showPicture(QImage());
        return;
    }

    PictureRequest request;
    request.fitWithin = kPictureArea.size();
    request.devicePixelRatio = devicePixelRatioF();
    // The flag outlives the window: the load may still be stopping after the window has gone.
    giveUp_ = std::make_shared<std::atomic_bool>(false);
    request.cancelled = [giveUp = giveUp_] { return giveUp->load(); };

    // The promise is shared because the thread pool copies its task.
    auto promise = std::make_shared<QPromise<QImage>>();
    load_ = new QFutureWatcher<QImage>(this);
    const quint64 number = ++loads_;
    on(load_, &QFutureWatcherBase::finished, [this, number] { loadEnded(number); });
    load_->setFuture(promise->future());
    setCursor(Qt::BusyCursor);

    QThreadPool::globalInstance()->start([promise, path, request] {
        promise->start();
        try {
            promise->addResult(loadPicture(path, request));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
}

void Form9::giveUpLoad() {
    if (!load_)
        return;
    giveUp_->store(true);
    // Without its watcher, the load's end reaches nothing.
    delete std::exchange(load_, nullptr);
    unsetCursor();
}

void Form9::loadEnded(quint64 number) {
    // A handler held back by a blocking call may come after its load was given up.
    if (!load_ || number != loads_)
        return;
    const QFuture<QImage> ended = load_->future();
    load_->deleteLater();
    load_ = nullptr;
    unsetCursor();
    // Rethrows the load's failure, which is reported as this handler's.
    showPicture(ended.result());
}

void Form9::showPicture(QImage picture) {
    Image1->setPicture(std::move(picture));
}

} // namespace fumikura
