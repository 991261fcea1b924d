#include "DraftKeeper.h"

#include "DraftWriter.h"

#include <QDir>
#include <QGuiApplication>

namespace fumikura {

DraftKeeper::DraftKeeper(const QString& folder, std::function<Draft()> snapshot,
                         std::function<void(const QString&)> report, QObject* parent)
    : QObject(parent), snapshot_(std::move(snapshot)), report_(std::move(report)) {
    setObjectName(QStringLiteral("drafts"));
    // The writer's thread reports through the UI thread's event loop; a report that arrives after
    // the keeper has gone is dropped.
    writer_ = std::make_unique<DraftWriter>(DraftFile(folder), [this](const QString& error) {
        QMetaObject::invokeMethod(
            this, [this, error] { report_(error); }, Qt::QueuedConnection);
    });
    for (QTimer* timer : {&pause_, &longestWait_}) {
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this] {
            pause_.stop();
            longestWait_.stop();
            writer_->submit(snapshot_());
        });
    }
    pause_.setInterval(kPauseMs);
    longestWait_.setInterval(kLongestWaitMs);

    // The ordinary ends: the end buttons, the close box and the end signals all leave the event
    // loop, and the session's end asks for the data first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &DraftKeeper::saveNow);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, &DraftKeeper::saveNow);
}

DraftKeeper::~DraftKeeper() = default;

DraftFile::Loaded DraftKeeper::load() {
    DraftFile::Loaded loaded = writer_->file().load();
    if (loaded.draft)
        writer_->markWritten(*loaded.draft);
    if (loaded.folderUnreadable)
        writer_->refuseWrites(
            QStringLiteral("下書きのフォルダー「%1」を読めなかったため、下書きは保存していません")
                .arg(QDir::toNativeSeparators(writer_->file().folder())));
    return loaded;
}

void DraftKeeper::changed() {
    pause_.start();
    if (!longestWait_.isActive())
        longestWait_.start();
}

void DraftKeeper::saveNow() {
    pause_.stop();
    longestWait_.stop();
    writer_->submit(snapshot_());
    writer_->wait();
}

bool DraftKeeper::unsaved() const {
    return writer_->unsaved();
}

void DraftKeeper::sent() {
    pause_.stop();
    longestWait_.stop();
    writer_->markSent(snapshot_());
}

} // namespace fumikura
