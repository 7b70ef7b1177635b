/*
 * Plays the random user actions, each through the widget a user would touch: a button's click, a
 * menu item's trigger, keys, mouse events or a drop. Random draws decide which row, window, key or
 * text is used, and since they come from one seeded generator, adding, removing or reordering a
 * draw changes everything a given seed plays afterwards. Stage actions get their window from
 * SomeStageWindow and settings actions from ShownSettings, and both open one when needed. Modal
 * dialogs and popups met on the way are answered by FillModal and ChoosePopupItem while the action
 * is still running.
 */
#include "Monkey.h"

#include "EditorSettingsParts.h"
#include "MainWindowParts.h"
#include "SettingsWindowParts.h"
#include "StageWindowParts.h"
#include "TypeText.h"
#include "app/MainWindow.h"
#include "app/stage/ActionTextDialog.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

using namespace MainWindowParts;

namespace {

// Files dragged from a file manager onto widget at point and dropped.
void Drop(QWidget* widget, QPoint point, const QStringList& paths) {
    // The three events hold only a pointer to this data, so it has to outlive the last sendEvent.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    // Enter, move and drop go out in the order of a real drag. sendEvent delivers each one
    // directly, so the drop arrives whether or not the widget accepted the first two.
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QDropEvent dropped(QPointF(point), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(widget, &dropped);
    // What a drop starts runs once the drop has ended.
    QCoreApplication::processEvents();
}

} // namespace

// ---- Dialogs

int Monkey::FillModal(QDialog& dialog) {
    // The text area is found by its object name. A dialog without one is accepted as it stands and
    // takes no number from the generator.
    auto* text = dialog.findChild<Cp932TextEdit*>(QStringLiteral("textArea"));
    if (!text) {
        Log(QStringLiteral("    modal \"%1\" closed").arg(dialog.windowTitle()));
        return QDialog::Accepted;
    }
    // Half the time all the text is selected first, so that the typing replaces it instead of
    // adding to it.
    if (Chance(50))
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    const QString typed = RandomText(true);
    TypeText(text, typed);
    // Drawn after the typing, so a cancelled dialog has edited text to throw away. Chance(15)
    // holds when Pick(100) gives 0 to 14, which leaves 85 draws in 100 for OK.
    const bool accepted = !Chance(15);
    Log(QStringLiteral("    text dialog typed \"%1\", %2")
            .arg(typed, accepted ? QStringLiteral("OK") : QStringLiteral("cancelled")));
    return accepted ? QDialog::Accepted : QDialog::Rejected;
}

// Only returns the chosen item and does not trigger it; nullptr stands for a menu dismissed
// without a choice.
QAction* Monkey::ChoosePopupItem(QMenu& menu) {
    QList<QAction*> items;
    for (QAction* action : menu.actions())
        if (action->isEnabled() && !action->isSeparator())
            items << action;
    // The empty test comes first, so a menu with nothing to choose costs no draw and Pick is not
    // asked for an index below zero items.
    if (items.isEmpty() || Chance(15)) {
        Log(QStringLiteral("    popup dismissed"));
        return nullptr;
    }
    QAction* chosen = items[Pick(int(items.size()))];
    Log(QStringLiteral("    popup -> %1").arg(chosen->objectName()));
    return chosen;
}

// ---- The main window

void Monkey::SelectRow(int row) {
    StageList(Window())->SelectPosition(row);
}

void Monkey::AddPictures() {
    // Draws from -1 to the last row: with 3 stages Pick(4) gives 0 to 3, hence -1 to 2. The -1 is
    // no stage's position, so the button is also tried without a stage chosen, and with an empty
    // list it is the only outcome.
    SelectRow(Pick(Document().StageCount() + 1) - 1);
    AddStageButton(Window())->click();
}

void Monkey::DeleteStage() {
    SelectRow(Pick(Document().StageCount() + 1) - 1);
    DeleteStageButton(Window())->click();
}

void Monkey::MoveUp() {
    SelectRow(Pick(Document().StageCount() + 1) - 1);
    MoveUpButton(Window())->click();
}

void Monkey::MoveDown() {
    SelectRow(Pick(Document().StageCount() + 1) - 1);
    MoveDownButton(Window())->click();
}

void Monkey::EditStage() {
    SelectRow(Pick(Document().StageCount() + 1) - 1);
    if (Chance(70)) {
        EditStageButton(Window())->click();
        return;
    }
    StageListView* list = StageList(Window());
    // visualRect answers in viewport coordinates, so the double click goes to the viewport and not
    // to the list. With no row selected the index is invalid and so is the rectangle, and a fixed
    // point is clicked instead.
    const QRect item = list->visualRect(list->model()->index(list->SelectedPosition(), 0));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       item.isValid() ? item.center() : QPoint(20, 20));
}

void Monkey::ListKeys() {
    SelectRow(Pick(Document().StageCount() + 1) - 1);
    const Qt::Key keys[] = {Qt::Key_Up,     Qt::Key_Down,   Qt::Key_Home,
                            Qt::Key_End,    Qt::Key_Return, Qt::Key_Enter,
                            Qt::Key_Delete, Qt::Key_PageUp, Qt::Key_PageDown};
    const Qt::Key key = keys[Pick(int(std::size(keys)))];
    // Logged before the key is sent, so the line stands ahead of whatever the key sets off.
    Log(QStringLiteral("    key %1").arg(QKeySequence(key).toString()));
    QTest::keyClick(StageList(Window()), key);
}

void Monkey::DropPictures() {
    QStringList paths = PicturesToOpen();
    // One drop in five carries a project file among the pictures.
    if (Chance(20))
        paths << root_ + QStringLiteral("/projects/three.zmk");
    // An empty list is how a cancelled dialog looks, but a drop has to carry something, so a bad
    // picture takes its place.
    if (paths.isEmpty())
        paths << badPictures_.front();
    StageListView* list = StageList(Window());
    const QPoint at(Pick(list->viewport()->width()), Pick(list->viewport()->height()));
    Log(QStringLiteral("    dropped %1 at %2,%3")
            .arg(paths.join(QStringLiteral(", ")))
            .arg(at.x())
            .arg(at.y()));
    Drop(list->viewport(), at, paths);
}

void Monkey::DropProject() {
    // As with pictures, an empty answer cannot be dropped, so a broken project stands in. The drop
    // goes to the window itself, not to the stage list.
    QString path = ProjectToOpen();
    if (path.isEmpty())
        path = brokenProjects_.front();
    Log(QStringLiteral("    dropped %1").arg(path));
    Drop(&Window(), QPoint(40, 40), {path});
}

void Monkey::NewProject() {
    NewMenuItem(Window())->trigger();
}

void Monkey::OpenProject() {
    OpenMenuItem(Window())->trigger();
}

void Monkey::OpenRecent() {
    const QList<QAction*> entries = EditorSettingsParts::RecentEntries(Window());
    // Decided before the list is looked at, so the clearing entry is also tried when there are no
    // recent files.
    if (Chance(5)) {
        Log(QStringLiteral("    clear the list"));
        EditorSettingsParts::ClearRecentFiles(Window())->trigger();
        return;
    }
    if (entries.isEmpty())
        return;
    QAction* chosen = entries[Pick(int(entries.size()))];
    Log(QStringLiteral("    %1").arg(chosen->toolTip()));
    chosen->trigger();
}

void Monkey::SaveProject() {
    SaveMenuItem(Window())->trigger();
}

void Monkey::SaveProjectAs() {
    SaveAsMenuItem(Window())->trigger();
}

// trigger() does nothing on a disabled action, so this may pass as a step without effect; the
// checks still run after it.
void Monkey::UndoProject() {
    UndoMenuItem(Window())->trigger();
}

void Monkey::RedoProject() {
    RedoMenuItem(Window())->trigger();
}

void Monkey::ProjectKeys() {
    QWidget* target = &Window();
    if (Chance(30))
        target = &ShownSettings();
    // Shortcuts are matched against the active window, so the target has to be made active before
    // the keys are sent.
    target->activateWindow();
    QApplication::setActiveWindow(target);
    // A standard key stands for the platform's first binding only, so Ctrl+Y is listed by itself
    // to be tried whatever Redo maps to.
    const QKeySequence keys[] = {QKeySequence(QKeySequence::Undo), QKeySequence(QKeySequence::Redo),
                                 QKeySequence(Qt::CTRL | Qt::Key_Y),
                                 QKeySequence(QKeySequence::Save)};
    const QKeySequence key = keys[Pick(int(std::size(keys)))];
    Log(QStringLiteral("    key %1 to %2").arg(key.toString(), target->objectName()));
    QTest::keySequence(target, key);
}

void Monkey::HelpItems() {
    if (Chance(50))
        EditorSettingsParts::AboutMenuItem(Window())->trigger();
    else
        EditorSettingsParts::AboutQtMenuItem(Window())->trigger();
}

void Monkey::Quit() {
    QuitMenuItem(Window())->trigger();
    // A window still visible has refused to close, for instance because a question was cancelled,
    // and the run goes on with it. Otherwise a new editor is started, since the next action needs
    // a window.
    if (Window().isVisible()) {
        Log(QStringLiteral("    stays"));
        return;
    }
    EndEditor();
    StartEditor();
}

void Monkey::Crash() {
    // What an editor ended by a signal leaves: its final copy, kept for the next start.
    if (Document().IsModified())
        Recovery(Window()).KeepFinal();
    EndEditor();
    StartEditor();
}

// ---- Stage windows

StageWindow* Monkey::SomeStageWindow() {
    // Usually picks among the visible stage windows. When none is shown, or in 5 draws of 100, it
    // opens one through the edit button as a user would. The result may be null, as with a project
    // without stages, so callers test it.
    QList<StageWindow*> shown;
    for (StageWindow* window : Window().findChildren<StageWindow*>())
        if (window->isVisible())
            shown << window;
    if (!shown.isEmpty() && !Chance(5))
        return shown[Pick(int(shown.size()))];
    if (Document().StageCount() == 0)
        return nullptr;
    // Unlike the list actions this draws a real row, 0 to the count less one, which the test for
    // an empty project above makes possible.
    SelectRow(Pick(Document().StageCount()));
    EditStageButton(Window())->click();
    // Lets the new window be shown and activated before the search below, which knows it by being
    // the active one. If none is active, the selected row tells which window to take.
    QCoreApplication::processEvents();
    for (StageWindow* window : Window().findChildren<StageWindow*>())
        if (window->isVisible() && window->isActiveWindow())
            return window;
    return StageWindowAt(Window(), StageList(Window())->SelectedPosition());
}

void Monkey::ChooseMode() {
    if (StageWindow* window = SomeStageWindow())
        Parts(window).modeButton(EditMode(Pick(3)))->click();
}

void Monkey::MosaicOnly() {
    if (StageWindow* window = SomeStageWindow())
        Parts(window).mosaicOnlyCheck()->click();
}

void Monkey::PenSize() {
    if (StageWindow* window = SomeStageWindow()) {
        QSlider* slider = Parts(window).penSizeSlider();
        // The added 1 makes the maximum reachable: for a range of 1 to 5, Pick(5) gives 0 to 4 and
        // the slider gets 1 to 5.
        slider->setValue(slider->minimum() + Pick(slider->maximum() - slider->minimum() + 1));
    }
}

void Monkey::ZoomStage() {
    StageWindow* window = SomeStageWindow();
    if (!window)
        return;
    if (Chance(30)) {
        const QKeySequence keys[] = {QKeySequence(QKeySequence::ZoomIn),
                                     QKeySequence(QKeySequence::ZoomOut),
                                     QKeySequence(Qt::CTRL | Qt::Key_0)};
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QTest::keySequence(window, keys[Pick(3)]);
        return;
    }
    QComboBox* box = Parts(window).zoomBox();
    const int index = Pick(box->count());
    Log(QStringLiteral("    %1").arg(box->itemText(index)));
    // Setting the index from code does not emit activated, which Qt keeps for a user's choice, so
    // the signal is emitted by hand.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

void Monkey::MouseGesture() {
    StageWindow* window = SomeStageWindow();
    if (!window)
        return;
    StageImage* image = Parts(window).stageImage();
    const auto point = [&] {
        // Reaches 8 pixels beyond each edge: for a width of 100, Pick(116) - 8 runs from -8 to
        // 107, while the image covers 0 to 99.
        return QPoint(Pick(image->width() + 16) - 8, Pick(image->height() + 16) - 8);
    };
    const Qt::MouseButton button = Chance(75) ? Qt::LeftButton : Qt::RightButton;
    const Qt::KeyboardModifiers modifiers =
        Chance(10) ? Qt::KeyboardModifiers(Qt::ShiftModifier) : Qt::KeyboardModifiers();
    // A press lands on the view; the held button's moves and release go anywhere.
    QPoint at(Pick(image->width()), Pick(image->height()));
    // A popup's choice may end more than the gesture.
    const QPointer<StageImage> alive(image);
    Log(QStringLiteral("    %1 press at %2,%3 in mode %4")
            .arg(button == Qt::LeftButton ? QStringLiteral("left") : QStringLiteral("right"))
            .arg(at.x())
            .arg(at.y())
            .arg(int(Parts(window).tools()->Mode())));
    QTest::mousePress(image, button, modifiers, at);
    // From 0 to 4 moves; with none the gesture is a plain click.
    const int moves = Pick(5);
    for (int i = 0; i < moves && alive; ++i) {
        // Half the moves are steps of at most 20 pixels each way from the last point, which can
        // add up to a place far outside the image; the others jump to a fresh point.
        at = Chance(50) ? at + QPoint(Pick(41) - 20, Pick(41) - 20) : point();
        QTest::mouseMove(image, at);
    }
    // Released where the last move ended. If the image was destroyed during the press or a move,
    // there is nothing left to release on.
    if (alive)
        QTest::mouseRelease(image, button, modifiers, at);
}

void Monkey::StageText() {
    StageWindow* window = SomeStageWindow();
    if (!window)
        return;
    Cp932TextEdit* edit = Parts(window).stageTextEdit();
    if (Chance(25))
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    const QString typed = RandomText(true);
    Log(QStringLiteral("    typed \"%1\"").arg(typed));
    TypeText(edit, typed);
}

void Monkey::StageTextKeys() {
    StageWindow* window = SomeStageWindow();
    if (!window)
        return;
    Cp932TextEdit* edit = Parts(window).stageTextEdit();
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // These go to the text field itself, so undo and redo are tried through its own key handling,
    // where UndoStage and RedoStage click the window's buttons.
    const Key keys[] = {{Qt::Key_Z, Qt::ControlModifier},
                        {Qt::Key_Y, Qt::ControlModifier},
                        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
                        {Qt::Key_Backspace, {}},
                        {Qt::Key_Delete, {}},
                        {Qt::Key_Left, {}},
                        {Qt::Key_Home, Qt::ControlModifier}};
    const Key key = keys[Pick(int(std::size(keys)))];
    Log(QStringLiteral("    key %1").arg(QKeySequence(key.key | key.modifiers).toString()));
    QTest::keyClick(edit, key.key, key.modifiers);
}

void Monkey::UndoStage() {
    if (StageWindow* window = SomeStageWindow())
        Parts(window).undoButton()->click();
}

void Monkey::RedoStage() {
    if (StageWindow* window = SomeStageWindow())
        Parts(window).redoButton()->click();
}

void Monkey::StepStage() {
    StageWindow* window = SomeStageWindow();
    if (!window)
        return;
    if (Chance(25)) {
        // The menu the panel opens on a right click.
        QFrame* panel = Parts(window).toolPanel();
        const QPoint at(4, panel->height() - 4);
        // The event needs the point twice, in the panel's coordinates and in the screen's, where
        // menus are placed.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, panel->mapToGlobal(at));
        QApplication::sendEvent(panel, &menu);
        return;
    }
    // Both must stay the object names of actions under the stage window; a rename there has to be
    // made here too.
    const char* name = Chance(50) ? "nextStage" : "previousStage";
    Log(QStringLiteral("    %1").arg(QLatin1String(name)));
    window->findChild<QAction*>(QLatin1String(name))->trigger();
}

void Monkey::CloseStageWindow() {
    // May open a window only to close it, when SomeStageWindow finds none shown.
    if (StageWindow* window = SomeStageWindow())
        window->close();
}

// ---- The settings window

QWidget& Monkey::ShownSettings() {
    // Clicks the button only when the window is hidden, so settings actions work on an open window
    // without touching the button again.
    SettingsWindow* settings = Settings(Window());
    if (!settings->isVisible())
        FileSettingsButton(Window())->click();
    return *settings;
}

void Monkey::SettingsChoice() {
    const SettingsWindowParts parts(ShownSettings());
    // The group is drawn first and the button within it second, so the adult check comes up as
    // often as all the rule buttons together.
    switch (Pick(4)) {
    case 0:
        parts.ruleButtons[size_t(Pick(FileSettings::kRuleCount))]->click();
        break;
    case 1:
        parts.adultCheck->click();
        break;
    case 2:
        parts.timingButtons[size_t(Pick(FileSettings::kAppearTimingCount))]->click();
        break;
    default:
        parts.placeButtons[size_t(Pick(FileSettings::kAppearPlaceCount))]->click();
        break;
    }
}

void Monkey::SettingsText() {
    const SettingsWindowParts parts(ShownSettings());
    QWidget* fields[] = {parts.aboutTextEdit, parts.urlEdit, parts.passwordEdit};
    QWidget* field = fields[Pick(3)];
    field->setFocus();
    if (Chance(15)) {
        Log(QStringLiteral("    undo key in %1").arg(field->objectName()));
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        return;
    }
    // Clearing is a step of its own here, so the field passes through empty before anything is
    // typed.
    if (Chance(30)) {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
    }
    // Only the about text is given text meant for several lines.
    const QString typed = RandomText(field == parts.aboutTextEdit);
    Log(QStringLiteral("    typed \"%1\" in %2").arg(typed, field->objectName()));
    TypeText(field, typed);
}

void Monkey::AboutPicture() {
    const SettingsWindowParts parts(ShownSettings());
    if (Chance(60))
        parts.readPictureButton->click();
    else
        parts.clearPictureButton->click();
}

void Monkey::UndoRedoAll() {
    // Redoes the steps after undoing them, so the run continues from the project it had.
    CheckUndoAll(true);
}
