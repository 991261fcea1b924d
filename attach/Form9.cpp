#include "Form9.h"

#include "ImageControl.h"
#include "Look.h"
#include "PictureButton.h"
#include "WindowSet.h"

namespace fumikura {

Form9::Form9(WindowSet& windows) : Window(windows, {6885, 5265}, QPoint(6960, 4815)) {
    setObjectName(QStringLiteral("Form9"));

    // Built first, the picture lies beneath the close button whatever its size.
    Image1 = new ImageControl(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(twips(0, 0, 6855, 4335));
    Command1 = addPictureButton("Command1", artwork(QStringLiteral("face-exit")),
                                QStringLiteral("閉じる"), twips(2520, 4440, 1335, 855));
    Command1->setFocus();

    on(Command1, &PictureButton::clicked, [this] { Command1_Click(); });
}

void Form9::Command1_Click() {
    windows().close<Form9>();
}

void Form9::showPicture(QImage picture) {
    Image1->setPicture(std::move(picture));
}

} // namespace fumikura
