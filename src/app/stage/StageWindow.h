#pragma once

#include "Rect.h"

#include <QFont>
#include <QImage>
#include <QWidget>

class Stage;
class StageImage;
class Cp932TextEdit;
class QAction;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QPainter;
class QScrollArea;
class QSlider;

// A stage's editor window. Created the first time it is shown, hidden on close, destroyed with
// its stage. The owner is the main window; it is a top-level window of its own.
//
// The view is composed in OffScreen from the stage's picture, one rectangle at a time
// (RedrawRect), and copied from there to what StageImage shows.
class StageWindow : public QWidget {
    Q_OBJECT
public:
    StageWindow(Stage& stage, QWidget* owner);
    ~StageWindow() override;

    Stage& GetStage() { return stage_; }
    // Caption "Stage n".
    void SetStageNumber(int number);

    // Recomposes rect (picture coordinates, right and bottom exclusive; clipped to the picture)
    // and shows it.
    void RedrawRect(const Rect& rect);
    const QImage& OffScreen() const { return offScreen_; }
    ::StageImage* GetStageImage() const { return stageImage_; }

    // Mode 0 add action text, 1 edit action text, 2 edit mosaic.
    int EditMode() const { return editMode_; }
    bool MosaicOnly() const { return mosaicOnly_; }
    bool ButtonHeld() const { return buttonHeld_; }
    int CurrentAction() const { return currentAction_; }
    int DragKind() const { return dragKind_; }
    QMenu* EditPopup() const { return editPopup_; }

    // Event handlers, public so that the controls' signals and tests reach the same code.
    void OnModeSelect(int index);
    void OnCkeckMos();
    void OnChangePenSize();
    void OnMouseDown(Qt::MouseButton button, int x, int y);
    void OnMouseMove(int x, int y);
    void OnMouseUp(Qt::MouseButton button, int x, int y);
    void EditTxtClick();
    void DeleteActionClick();
    void MoveBeforeClick();
    void MoveFrontClick();
    void MoveAfterClick();
    void MoveBackClick();

    // What the frame of the action text at position index covers in the view: the 3-pixel outline
    // and the position number. Redrawing this area wipes the frame completely.
    Rect ActionArea(int index) const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildLayout();
    void BuildPopup();
    void EnsureRasters();
    Rect WholePicture() const;
    void DrawActionFrames(const Rect& clip);
    void DrawMosaicOverlay(const Rect& clip);
    void InvertOutline(const Rect& frame, const Rect& clip);
    Rect NumberBox(const Rect& frame, int index) const;
    void PaintMosaicDisc(int x, int y);
    void RefreshAllActions();
    void Restack(int to);
    void EndDrag();

    Stage& stage_;

    QFrame* panel1_ = nullptr;
    QGroupBox* modeSelector_ = nullptr;
    QButtonGroup* modeButtons_ = nullptr;
    QCheckBox* mosCheckBox_ = nullptr;
    QLabel* penLabel_ = nullptr;
    QSlider* penSize_ = nullptr;
    QLabel* label1_ = nullptr;
    Cp932TextEdit* stageText_ = nullptr;
    QScrollArea* scrollBox1_ = nullptr;
    ::StageImage* stageImage_ = nullptr;
    QMenu* editPopup_ = nullptr;
    QAction* editTxt_ = nullptr;
    QAction* moveBefore_ = nullptr;
    QAction* moveFront_ = nullptr;
    QAction* moveAfter_ = nullptr;
    QAction* moveBack_ = nullptr;
    QAction* deleteAction_ = nullptr;

    QImage offScreen_;
    QImage picture_; // the stage's picture as RGB32
    QFont frameFont_;
    int numberWidth_ = 0; // room for a position number of up to five digits
    int numberHeight_ = 0;

    bool buttonHeld_ = false;
    int heldButton_ = 0; // 0 left, 1 right
    int editMode_ = 0;
    int currentAction_ = -1;
    int lastX_ = 0;
    int lastY_ = 0;
    int dragKind_ = 0;
    bool dragged_ = false;     // the current press changed its action text's rectangle
    bool actionPress_ = false; // the held press began in an action text mode
    bool mosaicOnly_ = false;
};
