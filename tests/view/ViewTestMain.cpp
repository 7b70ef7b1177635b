#include "view/UiFont.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

// The view needs a GUI application for its text, and no display.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setFont(UiFont());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
