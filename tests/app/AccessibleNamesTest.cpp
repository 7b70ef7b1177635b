/*
 * Checks the names that windows give to assistive technology, through Qt's accessibility
 * interfaces. Unnamed walks a window's accessible tree and lists the controls without a name, so
 * comparing it with an empty list makes a failure print the offenders. The second test reads
 * single names through Name and compares them with the exact wording.
 */
#include "StageWindowFixture.h"

#include "ProjectDocument.h"
#include "app/MainWindow.h"
#include "app/ProgressWindow.h"
#include "app/settings/SettingsWindow.h"
#include "StageWindowParts.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// What a screen reader may land on and must be able to name.
bool IsControl(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::ProgressBar:
    case QAccessible::Graphic:
    case QAccessible::Canvas:
        return true;
    // Other roles are not reported themselves, but the walk still goes through their children.
    default:
        return false;
    }
}

// Every control below window, with its role, that has no accessible name.
QStringList Unnamed(QWidget& window) {
    QStringList unnamed;
    // A std::function, because the lambda has to call itself through the captured variable.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        if (!node || !node->isValid())
            return;
        // Visibility is judged relative to the window, not the screen. A hidden widget is skipped
        // with everything below it, so a control is checked only in a state that shows it.
        if (node->object() && node->object()->isWidgetType() &&
            !static_cast<QWidget*>(node->object())->isVisibleTo(&window))
            return;
        // Trimming makes a name of nothing but spaces count as missing.
        if (IsControl(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QStringLiteral("%1 (role %2)")
                           .arg(node->object()
                                    ? QString::fromLatin1(node->object()->metaObject()->className())
                                    : QStringLiteral("item"))
                           .arg(int(node->role()));
        // The rows of a list are named by their own texts and pictures: the list is the control.
        if (node->role() == QAccessible::List)
            return;
        // Children are visited even below a control that was just reported, so one bad window
        // yields its whole list at once.
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(&window));
    return unnamed;
}

QString Name(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

class AccessibleNames : public StageWindowFixture {};

TEST_F(AccessibleNames, EveryControlOfTheMainStageAndSettingsWindowsHasAName) {
    MainWindow mainWindow;
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    EXPECT_EQ(Unnamed(mainWindow), QStringList());

    ProjectDocument settingsDocument;
    SettingsWindow settings(settingsDocument, nullptr);
    settings.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
    EXPECT_EQ(Unnamed(settings), QStringList());

    StageWindow& stageWindow = Open(64, 48);
    // Each mode shows other controls.
    for (const EditMode mode :
         {EditMode::AddActionText, EditMode::EditActionText, EditMode::EditMosaic}) {
        // Controls hidden in one mode are skipped by the walk, so one pass would miss those that
        // only another mode shows. The mode number is printed on failure.
        Parts(stageWindow).ChangeMode(mode);
        EXPECT_EQ(Unnamed(stageWindow), QStringList()) << int(mode);
    }

    ProgressWindow progress(&mainWindow);
    progress.show();
    EXPECT_EQ(Unnamed(progress), QStringList());
}

// The arrows say what they do, not what they look like.
TEST_F(AccessibleNames, TheArrowButtonsAreNamedForMovingTheStage) {
    MainWindow mainWindow;
    QStringList arrows;
    // The search covers nested children too, and needs no shown window because it reads the
    // widgets directly.
    for (QPushButton* button : mainWindow.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("↑"))
            EXPECT_EQ(Name(button), QStringLiteral("ステージを上へ移動"));
        else if (button->text() == QStringLiteral("↓"))
            EXPECT_EQ(Name(button), QStringLiteral("ステージを下へ移動"));
        else
            continue;
        // Reached only by the two arrows, since other buttons continue above.
        arrows << button->text();
    }
    // Without this count the test would pass even if no button carried an arrow and no name had
    // been compared.
    EXPECT_EQ(arrows.size(), 2);
}

} // namespace
