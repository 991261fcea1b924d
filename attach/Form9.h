#pragma once

#include "Window.h"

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

    void Command1_Click();

    ImageControl* Image1;
    PictureButton* Command1;
};

} // namespace fumikura
