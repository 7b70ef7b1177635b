#pragma once

#include "Rect.h"
#include "app/stage/ActionTextDrag.h"
#include "app/stage/AddActionTextTool.h"
#include "app/stage/EditActionTextTool.h"
#include "app/stage/MosaicPenTool.h"
#include "app/stage/StageImage.h"
#include "app/stage/StageTool.h"
#include "view/EditMode.h"
#include "view/StageComposer.h"
#include "view/ZoomPolicy.h"

#include <QWidget>
#include <array>
#include <optional>

class ProjectDocument;
class Stage;
class Cp932TextEdit;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;

// A stage's editor window. Created the first time it is shown, hidden on close, destroyed with
// its stage. The owner is the main window; it is a top-level window of its own.
//
// It builds the controls and wires them: mouse events on the view go to the tool of the chosen
// mode, which changes the stage through the document; what the document says changed is
// composed again by the composer and shown.
class StageWindow : public QWidget, private ToolHost {
    Q_OBJECT
public:
    StageWindow(ProjectDocument& document, const Stage& stage, QWidget* owner);
    ~StageWindow() override;

    const Stage& GetStage() const { return stage_; }
    // Caption "Stage n".
    void SetStageNumber(int number);

    // Recomposes rect (picture coordinates, right and bottom exclusive; clipped to the picture)
    // and shows it.
    void RedrawRect(const Rect& rect);
    const StageComposer& composer() const { return composer_; }

    QFrame* toolPanel() const { return toolPanel_; }
    QGroupBox* modeSelector() const { return modeSelector_; }
    QRadioButton* modeButton(EditMode mode) const;
    QCheckBox* mosaicOnlyCheck() const { return mosaicOnlyCheck_; }
    QLabel* penSizeLabel() const { return penSizeLabel_; }
    QSlider* penSizeSlider() const { return penSizeSlider_; }
    QLabel* stageTextLabel() const { return stageTextLabel_; }
    Cp932TextEdit* stageTextEdit() const { return stageTextEdit_; }
    QScrollArea* pictureScroll() const { return pictureScroll_; }
    ::StageImage* stageImage() const { return stageImage_; }
    // The line at the bottom: the picture pixel under the pointer and, while an action text is
    // drawn or dragged, its rectangle.
    QLabel* pointerLine() const { return pointerLine_; }
    QComboBox* zoomBox() const { return zoomBox_; }
    QMenu* editPopup() const { return editPopup_; }
    QPushButton* undoButton() const { return undoButton_; }
    QPushButton* redoButton() const { return redoButton_; }
    QAction* undoAction() const { return undoAction_; }
    QAction* redoAction() const { return redoAction_; }
    QAction* popupAction(ActionCommand command) const;

    EditMode editMode() const { return editMode_; }
    bool mosaicOnly() const { return composer_.MosaicOnly(); }
    // A press taken by a tool is held until its button is released.
    bool buttonHeld() const { return held_.has_value(); }
    int currentAction() const { return actionDrag_.CurrentAction(); }
    DragKind dragKind() const { return actionDrag_.Kind(); }
    EditActionTextTool& editTool() { return editTool_; }
    const StageHistory& history() const;

    // The zoom box lists the zoom steps (Zoom::kSteps) and then "fit the window".
    ::Zoom zoom() const { return zoom_.Current(); }
    bool zoomFits() const { return zoom_.Fits(); }
    // Zooms the view keeping the picture point under anchor (a point of the scroll area's
    // viewport) where it is; by default around the viewport's centre.
    void ZoomTo(::Zoom zoom, std::optional<QPointF> anchor = std::nullopt);
    // Goes steps up (positive) or down the zoom steps.
    void ZoomBy(int steps, std::optional<QPointF> anchor = std::nullopt);
    // The largest zoom that shows the whole picture in the scroll area, and again at each resize.
    void FitToWindow();

    // Handlers of the mode buttons, the mosaic-only box and the pen size slider.
    void ChangeMode(EditMode mode);
    void ChangeMosaicOnly();
    void ShowPenSize();
    // Take back the last step, or do again the last one taken back. Nothing while a press is
    // held: a gesture is finished before it can be undone.
    void Undo();
    void Redo();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    void BuildPopup();
    void BuildZoom();
    void ApplyZoom(std::optional<QPointF> anchor);
    void ShowZoom();
    // Whether the action-text frames are drawn by the view on the screen's pixels rather than
    // composed into the picture; PlaceFrames tells the view and the composer so, and is true when
    // the whole view needs composing again.
    bool FramesOnScreen() const;
    bool PlaceFrames();
    StageTool& CurrentTool();
    void PressOnView(Qt::MouseButton button, const QPoint& at);
    void MoveOnView(const QPoint& at);
    void ReleaseOnView(Qt::MouseButton button, const QPoint& at);
    // The pen's outline and the pointer line for the pointer at a picture pixel, or off the view.
    void ShowPointer(std::optional<QPoint> at);
    // Keeps the window inside the screen's available area, with its frame; moving it only when
    // mayMove.
    void FitOnScreen(bool mayMove);
    void GiveBackNativeWindow();
    void BuildHistoryControls();
    void ShowHistory();
    void FollowDocument();
    // Composes again the frames that an action-text change moved, renumbered, added or took
    // away: where they were (framesBefore) and where they are.
    void RedrawFrames(const std::vector<Rect>& framesBefore, bool renumbered);
    void ShowStageText();

    // ToolHost
    int PenRadius() const override;
    std::optional<ActionCommand> ChooseCommand(const QPoint& at) override;
    QByteArray AskText(const QByteArray& text) override;
    void SetPointerShape(Qt::CursorShape shape) override;
    int HandleReach() const override;

    ProjectDocument& document_;
    const Stage& stage_;
    StageComposer composer_;
    ActionTextDrag actionDrag_;
    AddActionTextTool addTool_;
    EditActionTextTool editTool_;
    MosaicPenTool mosaicPen_;
    EditMode editMode_ = EditMode::AddActionText;
    std::optional<MouseButton> held_;
    // The stage text goes from the field to the stage or back; the echo is not passed on.
    bool syncingStageText_ = false;
    // Shown and not yet placed by the window system.
    bool placing_ = false;

    QFrame* toolPanel_ = nullptr;
    QGroupBox* modeSelector_ = nullptr;
    QButtonGroup* modeButtons_ = nullptr;
    QCheckBox* mosaicOnlyCheck_ = nullptr;
    QLabel* penSizeLabel_ = nullptr;
    QSlider* penSizeSlider_ = nullptr;
    QLabel* stageTextLabel_ = nullptr;
    Cp932TextEdit* stageTextEdit_ = nullptr;
    QScrollArea* pictureScroll_ = nullptr;
    ::StageImage* stageImage_ = nullptr;
    QLabel* pointerLine_ = nullptr;
    std::optional<QPoint> pointer_; // the picture pixel under the pointer
    QComboBox* zoomBox_ = nullptr;
    ZoomPolicy zoom_;
    QMenu* editPopup_ = nullptr;
    std::array<QAction*, 6> popupActions_{};
    QPushButton* undoButton_ = nullptr;
    QPushButton* redoButton_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
};
