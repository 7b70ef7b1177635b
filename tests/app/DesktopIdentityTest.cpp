/*
 * Checks that the window class and application names the program uses agree with its desktop
 * entry, and that Qt's own texts are translated. The entry is read from the source data directory,
 * so a key changed there without the matching constant fails. Names and translations are read as
 * they stand, so the test program has to set them before these tests run.
 */
#include "app/AppSetup.h"
#include "app/WindowClass.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Returns the rest of the first line that starts with the key and an equals sign, whatever group
// it stands in: "StartupNotify=true" is cut after 13 + 1 characters and gives "true". A missing
// key gives an empty string.
QString DesktopEntryValue(const QString& key) {
    QFile entry(QStringLiteral(STAGEWRIGHT_DATA_SOURCE_DIR "/") +
                QString::fromLatin1(kApplicationId) + QStringLiteral(".desktop"));
    EXPECT_TRUE(entry.open(QIODevice::ReadOnly));
    for (const QString& line : QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    return {};
}

// The desktop matches the windows with their entry: by the X11 class on X11, by the desktop file
// name elsewhere; the name Qt shows stays Japanese.
TEST(DesktopIdentity, WindowsAreMatchedWithTheDesktopEntry) {
    const QString windowClass = QString::fromLatin1(kWindowClass);
    EXPECT_EQ(DesktopEntryValue(QStringLiteral("StartupWMClass")), windowClass);
    for (const char* part : {kWindowClass, kWindowClassInstance}) {
        ASSERT_FALSE(QByteArray(part).isEmpty());
        // Printable ASCII without the space, 0x21 to 0x7E.
        for (const char c : QByteArray(part))
            EXPECT_TRUE(c > 0x20 && c < 0x7F) << part;
    }
    EXPECT_EQ(DesktopEntryValue(QStringLiteral("StartupNotify")), QStringLiteral("true"));
    EXPECT_EQ(QGuiApplication::desktopFileName(), QString::fromLatin1(kApplicationId));
    EXPECT_EQ(QApplication::applicationDisplayName(), QStringLiteral("グーチョキ工房"));
}

// Qt's own texts around ours are Japanese too: the buttons of a message box and the file dialog.
TEST(DesktopIdentity, QtsOwnTextsAreJapanese) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    struct Case {
        QMessageBox::StandardButton button;
        const char* english;
    };
    for (const Case& c : {Case{QMessageBox::Cancel, "Cancel"}, Case{QMessageBox::Yes, "&Yes"},
                          Case{QMessageBox::No, "&No"}}) {
        const QString text = box.button(c.button)->text();
        EXPECT_NE(text, QString::fromLatin1(c.english)) << c.english;
        EXPECT_FALSE(text.isEmpty()) << c.english;
    }
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The second comparison is needed because translate returns its source text when it finds no
    // translation.
    EXPECT_EQ(dialog.labelText(QFileDialog::LookIn),
              QCoreApplication::translate("QFileDialog", "Look in:"));
    EXPECT_NE(dialog.labelText(QFileDialog::LookIn), QStringLiteral("Look in:"));
    EXPECT_NE(dialog.labelText(QFileDialog::FileName), QStringLiteral("File &name:"));
}

} // namespace
