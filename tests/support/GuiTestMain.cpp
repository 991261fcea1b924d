// Entry point of the GUI test programs: a QApplication on the offscreen platform, with the
// program's look installed, then every GoogleTest case.
//
// The offscreen platform shows one screen of 1920 × 1200 pixels, a common desktop on which every
// window fits as laid out (its own default, 800 × 600, is smaller than the main window).
// FUMIKURA_TEST_SCREEN ("2560x1440") gives a program another size; QT_SCALE_FACTOR scales it as
// on a desktop.

#include "Look.h"

#include <QApplication>
#include <QTemporaryFile>
#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
    QTemporaryFile screens;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        QByteArray size = qgetenv("FUMIKURA_TEST_SCREEN");
        if (size.isEmpty())
            size = "1920x1200";
        const QList<QByteArray> sides = size.split('x');
        if (sides.size() != 2 || !screens.open()) {
            fprintf(stderr, "cannot set up the test screen %s\n", size.constData());
            return 1;
        }
        screens.write(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": )" + sides[0] +
                      R"(, "height": )" + sides[1] + R"(, "logicalDpi": 96}]})");
        screens.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    fumikura::installLook(app);
    return RUN_ALL_TESTS();
}
