#pragma once

#include "Rect.h"
#include "app/stage/StageTool.h"
#include "view/EditMode.h"
#include "view/StageComposer.h"
#include "view/Zoom.h"

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <array>
#include <vector>

class ProjectDocument;
class Stage;
class Cp932TextEdit;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class StageView;
class ToolRouter;

// A stage's editor window. Created the first time it is shown, hidden on close, destroyed with
// its stage. The owner is the main window; it is a top-level window of its own.
//
// It builds the controls and wires them: mouse events on the view go to the tool router, whose
// tools change the stage through the document; what the document says changed is composed
// again by the view. Tests find the controls by their object names.
class StageWindow : public QWidget, private ToolHost {
    Q_OBJECT
public:
    StageWindow(ProjectDocument& document, const Stage& stage, QWidget* owner);
    ~StageWindow() override;

    // Caption "Stage n".
    void SetStageNumber(int number);

    // How the window shows its stage, for another stage's window to take over.
    struct Look {
        QRect geometry;
        Qt::WindowStates states;
        ::Zoom zoom;
        bool fits = false;
        QPoint scroll;
        EditMode mode = EditMode::AddActionText;
    };
    Look CurrentLook() const;
    // The zoom (or fitting the window) and the editing mode of look.
    void TakeZoomAndMode(const Look& look);
    // Those and the place, size and window state; before the window is shown.
    void TakePlace(const Look& look);
    // The view's raster of from, which is about to be hidden, composed afresh when this window
    // is shown; before the window is shown.
    void TakeRasterOf(StageWindow& from);
    // The view scrolled as near to scroll as the picture allows; once the window is shown.
    void ScrollTo(const QPoint& scroll);

signals:
    // PageDown and PageUp, or the popup's items: this window's place to the next or the
    // previous stage's.
    void nextStageWanted();
    void previousStageWanted();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void BuildLayout();
    void BuildPopup();
    void BuildStagePopup();
    // The window's own popup, at a point of the screen.
    void ShowStagePopup(const QPoint& globalPos);
    void BuildZoom();
    void BuildHistoryControls();
    void FollowDocument();

    void ChangeMode(EditMode mode);
    void ShowPenSize();
    void ShowZoom();
    // The pen's outline and the pointer line for the pointer at a picture pixel, or off the view.
    void ShowPointer(std::optional<QPoint> at);
    // Take back the last step, or do again the last one taken back. Nothing while a press is
    // held: a gesture is finished before it can be undone.
    void Undo();
    void Redo();
    void ShowHistory();
    // Composes again the frames that an action-text change moved, renumbered, added or took
    // away: where they were (framesBefore) and where they are.
    void RedrawFrames(const std::vector<Rect>& framesBefore, bool renumbered);
    void ShowStageText();
    // A closed window may not be shown again for a long time; its native window and backing
    // store (a window-sized image each) go back to the system, and soon the heap's free pages.
    void GiveBackNativeWindow();

    // ToolHost
    int PenRadius() const override;
    std::optional<ActionCommand> ChooseCommand(const QPoint& at) override;
    void OfferStagePopup(const QPoint& at) override;
    QByteArray AskText(const QByteArray& text) override;
    void SetPointerShape(Qt::CursorShape shape) override;
    int HandleReach() const override;

    ProjectDocument& document_;
    const Stage& stage_;
    StageComposer composer_;
    ToolRouter* tools_ = nullptr;
    // The stage text goes from the field to the stage or back; the echo is not passed on.
    bool syncingStageText_ = false;
    // Shown and not yet placed by the window system.
    bool placing_ = false;

    QFrame* toolPanel_ = nullptr;
    QButtonGroup* modeButtons_ = nullptr;
    QCheckBox* mosaicOnlyCheck_ = nullptr;
    QLabel* penSizeLabel_ = nullptr;
    QSlider* penSizeSlider_ = nullptr;
    Cp932TextEdit* stageTextEdit_ = nullptr;
    StageView* view_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QMenu* editPopup_ = nullptr;
    std::array<QAction*, 6> popupActions_{};
    QMenu* stagePopup_ = nullptr;
    QPushButton* undoButton_ = nullptr;
    QPushButton* redoButton_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
};
