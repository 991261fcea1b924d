#pragma once

#include "Window.h"

class QImage;

namespace fumikura {

class ImageControl;
class PictureButton;

// The picture preview window. Image1 shows the picture the attachment window's viewer button
// loaded, at its own size from the top-left corner, cut off by the window's edges; the window
// keeps its size, and the close button stays in front of the picture.
class Form9 : public Window {
    Q_OBJECT
public:
    explicit Form9(WindowSet& windows);

    void Command1_Click(); // 閉じる — close the preview

    // For the viewer button: shows `picture` in Image1 at its own size; the null image clears it.
    void showPicture(QImage picture);

    ImageControl* Image1;    // 画像 — the previewed picture
    PictureButton* Command1; // 閉じる (出口) — close the preview
};

} // namespace fumikura
