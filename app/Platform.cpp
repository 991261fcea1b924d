#include "Platform.h"

#include "Look.h"

#include <QMessageBox>

namespace fumikura {

DrivePaths DesktopPlatform::drivePaths() const {
    return DrivePaths::forUser();
}

QDateTime DesktopPlatform::now() const {
    return QDateTime::currentDateTime();
}

void DesktopPlatform::showError(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, kCaption, text, QMessageBox::Ok, parent);
    box.exec();
}

void DesktopPlatform::showMessage(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, kCaption, text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace fumikura
