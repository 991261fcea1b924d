#pragma once

#include "Window.h"

#include <QFutureWatcher>
#include <QImage>
#include <atomic>
#include <memory>

class QString;

namespace fumikura {

class ImageControl;
class PictureButton;

// The picture preview window. Image1 shows the picture the attachment window's viewer button
// loaded, from the top-left corner of its area: at its own size when it fits the area, scaled
// down to fit the area whole when it is larger. The window keeps its size, and the close button
// stays in front of the picture.
class Form9 : public Window {
    Q_OBJECT
public:
    explicit Form9(WindowSet& windows);
    ~Form9() override;

    void Command1_Click(); // 閉じる — close the preview

    // For the viewer button: loads the picture file at `path` on another thread and shows it in
    // Image1 once it has loaded; the empty path clears Image1 at once. Meanwhile the window shows
    // what it showed before, with a busy cursor, and the program's windows take input as usual.
    // A failure is reported when the load ends, as a handler's is. A load still under way is
    // given up, by a new load and by closing the window: its reading and decoding stop soon, on
    // their own thread, and whatever it ends with is dropped.
    void showPictureFile(const QString& path);
    // Whether a load is under way.
    bool loading() const { return load_ != nullptr; }

    // Shows `picture` in Image1 at its own size (in device-independent pixels); the null image
    // clears it.
    void showPicture(QImage picture);

    ImageControl* Image1;    // 画像 — the previewed picture
    PictureButton* Command1; // 閉じる (出口) — close the preview

private:
    void giveUpLoad();
    void loadEnded(quint64 number);

    QFutureWatcher<QImage>* load_ = nullptr; // the load under way, or nullptr
    quint64 loads_ = 0;                      // the number of the latest load
    std::shared_ptr<std::atomic_bool> giveUp_;
};

} // namespace fumikura
