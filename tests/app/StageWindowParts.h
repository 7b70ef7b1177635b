/*
 * Gives tests typed access to a stage window's controls and the state behind them. Each call
 * searches the window's children again and caches nothing, so a StageWindowParts is cheap to make
 * on the spot, as in Parts(form).undoButton(). Picture, zoom and composer state is reached through
 * the StageView, mode and drag state through the ToolRouter. The Parts overloads let raw pointers,
 * references, unique_ptr and QPointer be passed alike, without taking ownership.
 */
#pragma once

#include "app/stage/Cp932TextEdit.h"
#include "app/stage/StageImage.h"
#include "app/stage/StageView.h"
#include "app/stage/ToolRouter.h"
#include "view/StageComposer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// A stage window's controls as the tests reach them: by the object names the window gives them,
// and the state behind them through the view and the tool router it names. What a user does
// (choosing a mode, undoing) goes through the controls.
class StageWindowParts {
public:
    explicit StageWindowParts(const QWidget* window) : window_(window) {}

    QFrame* toolPanel() const { return Find<QFrame>("toolPanel"); }
    QGroupBox* modeSelector() const { return Find<QGroupBox>("modeSelector"); }
    // The enum's integer value indexes the names, so their order must follow EditMode: value 2
    // finds "mosaicMode".
    QRadioButton* modeButton(EditMode mode) const {
        const char* names[] = {"addMode", "editMode", "mosaicMode"};
        return Find<QRadioButton>(names[int(mode)]);
    }
    QCheckBox* mosaicOnlyCheck() const { return Find<QCheckBox>("mosaicOnly"); }
    QLabel* penSizeLabel() const { return Find<QLabel>("penSizeLabel"); }
    QSlider* penSizeSlider() const { return Find<QSlider>("penSize"); }
    QLabel* stageTextLabel() const { return Find<QLabel>("stageTextLabel"); }
    Cp932TextEdit* stageTextEdit() const { return Find<Cp932TextEdit>("stageText"); }
    StageView* view() const { return Find<StageView>("stageView"); }
    StageImage* stageImage() const { return &view()->Image(); }
    QLabel* pointerLine() const { return &view()->PointerLine(); }
    QComboBox* zoomBox() const { return Find<QComboBox>("zoomBox"); }
    QMenu* editPopup() const { return Find<QMenu>("editPopup"); }
    QPushButton* undoButton() const { return Find<QPushButton>("undoButton"); }
    QPushButton* redoButton() const { return Find<QPushButton>("redoButton"); }
    // Indexed like modeButton: the names must stay in ActionCommand order, so value 5 finds
    // "delete".
    QAction* popupAction(ActionCommand command) const {
        const char* names[] = {"editText",  "moveBefore", "moveFront",
                               "moveAfter", "moveBack",   "delete"};
        return Find<QAction>(names[int(command)]);
    }

    // The mode the tools work in, which the checked button shows.
    EditMode editMode() const {
        // The router's mode is the one returned; a button that disagrees fails the test without
        // stopping it.
        const EditMode mode = tools()->Mode();
        EXPECT_TRUE(modeButton(mode)->isChecked()) << int(mode);
        return mode;
    }
    const StageComposer& composer() const { return view()->Composer(); }
    bool mosaicOnly() const { return composer().MosaicOnly(); }
    ToolRouter* tools() const { return Find<ToolRouter>("tools"); }
    // The router's Held() tells whether a press is in progress, while the drag's Held() below
    // gives a HitZone.
    bool buttonHeld() const { return tools()->Held(); }
    int currentAction() const { return tools()->Drag().CurrentAction(); }
    HitZone heldZone() const { return tools()->Drag().Held(); }
    EditActionTextTool& editTool() const { return tools()->EditTool(); }

    ::Zoom zoom() const { return view()->Zoom(); }
    bool zoomFits() const { return view()->Policy().Fits(); }
    void ZoomTo(::Zoom zoom, std::optional<QPointF> anchor = std::nullopt) const {
        view()->ZoomTo(zoom, anchor);
    }
    void FitToWindow() const { view()->FitToWindow(); }
    void RedrawRect(const Rect& rect) const { view()->RedrawRect(rect); }

    // What the user does.
    void ChangeMode(EditMode mode) const { modeButton(mode)->click(); }
    // A click toggles the box, so it is sent only when the state differs; asking twice for the
    // same state changes nothing.
    void SetMosaicOnly(bool on) const {
        if (mosaicOnlyCheck()->isChecked() != on)
            mosaicOnlyCheck()->click();
    }
    // Like a user's click, this has no effect while the button is disabled.
    void Undo() const { undoButton()->click(); }
    void Redo() const { redoButton()->click(); }

private:
    template <class T>
    T* Find(const char* name) const {
        // findChild searches all descendants and matches both type and name, so a renamed control
        // or a wrong T yields null. The failure names the control that was sought, and the test
        // runs on.
        T* found = window_->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Borrowed: the window must outlive this object.
    const QWidget* window_;
};

inline StageWindowParts Parts(const QWidget* window) {
    return StageWindowParts(window);
}
inline StageWindowParts Parts(const QWidget& window) {
    return StageWindowParts(&window);
}
// Taken by reference, so the caller keeps ownership; T must convert to QWidget.
template <class T>
StageWindowParts Parts(const std::unique_ptr<T>& window) {
    return StageWindowParts(window.get());
}
template <class T>
StageWindowParts Parts(const QPointer<T>& window) {
    return StageWindowParts(window.data());
}
