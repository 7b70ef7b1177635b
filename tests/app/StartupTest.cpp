/*
 * Pins down when an error text is given a final dot, and the caption of a main window that has
 * opened no file.
 */
#include "AppFixture.h"
#include "app/MainWindow.h"
#include "app/StandardError.h"

#include <gtest/gtest.h>

TEST(StandardError, AppendsADotUnlessTheLastCharacterIsDotOrLower) {
    EXPECT_EQ(StandardErrorText(QStringLiteral("abc")), QStringLiteral("abc."));
    EXPECT_EQ(StandardErrorText(QStringLiteral("abc.")), QStringLiteral("abc."));
    // A space (0x20) and '-' (0x2D) sort below '.' (0x2E), so nothing is appended.
    EXPECT_EQ(StandardErrorText(QStringLiteral("abc ")), QStringLiteral("abc "));
    EXPECT_EQ(StandardErrorText(QStringLiteral("abc-")), QStringLiteral("abc-"));
    EXPECT_EQ(StandardErrorText(QStringLiteral("開けません")), QStringLiteral("開けません."));
    EXPECT_EQ(StandardErrorText(QString()), QString());
}

TEST(Startup, MainWindowStartsUntitled) {
    MainWindow mainWindow;
    EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("untitled"));
}
