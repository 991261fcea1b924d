#include "TestPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace fumikura::testing {

TestPlatform::TestPlatform() {
    if (!drive_.isValid())
        throw std::runtime_error("no temporary folder");
}

void TestPlatform::showError(QWidget*, const QString& text) {
    errors.append(text);
}

void TestPlatform::writeFile(const QString& windowsPath, const QByteArray& bytes) const {
    const QString local = drivePaths().localPath(windowsPath);
    QDir().mkpath(QFileInfo(local).path());
    QFile file(local);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
}

} // namespace fumikura::testing
