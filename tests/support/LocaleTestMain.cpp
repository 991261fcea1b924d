#include <QCoreApplication>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

int main(int argc, char** argv) {
    // QCoreApplication sets the process locale from the environment, as the program's
    // QApplication does; CTest runs every case under LANG=C.UTF-8 and under LANG=ja_JP.UTF-8.
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The suite is registered twice, once per locale; this shows the locale really is in force, so
// that the second registration is not the first one again.
TEST(Locale, isTheOneTheEnvironmentNames) {
    const char* lang = std::getenv("LC_ALL");
    if (lang == nullptr || *lang == '\0')
        lang = std::getenv("LANG");
    if (lang == nullptr || *lang == '\0')
        GTEST_SKIP() << "neither LC_ALL nor LANG is set";
    EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), lang);
}
