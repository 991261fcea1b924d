#include "ImageControl.h"

#include <QPixmap>

namespace fumikura {

ImageControl::ImageControl(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void ImageControl::setPicture(QImage picture) {
    if (picture.isNull()) {
        clear();
        return;
    }
    // Moved in, the picture's pixels are handed over rather than copied where the formats allow.
    const QPixmap pixmap = QPixmap::fromImage(std::move(picture));
    setPixmap(pixmap);
    resize(pixmap.deviceIndependentSize().toSize());
}

} // namespace fumikura
