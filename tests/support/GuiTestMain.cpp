// Entry point of the GUI test programs: a QApplication on the offscreen platform, with the
// program's look installed, then every GoogleTest case.

#include "Look.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    fumikura::installLook(app);
    return RUN_ALL_TESTS();
}
