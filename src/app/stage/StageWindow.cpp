#include "app/stage/StageWindow.h"

#include "ProjectDocument.h"
#include "app/Dialogs.h"
#include "app/Messages.h"
#include "app/ScreenFit.h"
#include "app/stage/ActionTextDialog.h"
#include "app/stage/Cp932TextEdit.h"
#include "app/stage/StageImage.h"
#include "stage/Stage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMoveEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <malloc.h>

namespace {
// The picture's area, with room kept below the picture for the pointer line.
class PictureScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    void KeepRoomBelow(int height) { setViewportMargins(0, 0, 0, height); }
};
} // namespace

StageWindow::StageWindow(ProjectDocument& document, const Stage& stage, QWidget* owner)
    : QWidget(owner, Qt::Window), document_(document), stage_(stage), composer_(stage),
      actionDrag_(document, stage, composer_), addTool_(document, stage, actionDrag_, *this),
      editTool_(document, stage, actionDrag_, *this), mosaicPen_(document, stage, *this) {
    resize(679, 455);
    BuildLayout();
    // Every control of the panel stays in view, with a little of the picture and its line.
    setMinimumSize(679, toolPanel_->height() + 64 + pointerLine_->height() +
                            pictureScroll_->horizontalScrollBar()->sizeHint().height());
    BuildPopup();
    BuildHistoryControls();
    BuildZoom();
    FollowDocument();
}

StageWindow::~StageWindow() = default;

void StageWindow::SetStageNumber(int number) {
    setWindowTitle(QStringLiteral("Stage %1").arg(number));
}

void StageWindow::BuildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    toolPanel_ = new QFrame(this);
    toolPanel_->setFrameShape(QFrame::Panel);
    toolPanel_->setFrameShadow(QFrame::Raised);
    toolPanel_->setFixedHeight(145);
    layout->addWidget(toolPanel_);

    modeSelector_ = new QGroupBox(QStringLiteral("編集モード"), toolPanel_);
    modeSelector_->setGeometry(8, 8, 169, 65);
    // The caption on the frame's top line, as in the settings window's groups: below a caption
    // of its own the three items would not get the height of their marks.
    modeSelector_->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 6px; padding: 0px 2px; }"));
    auto* modeLayout = new QVBoxLayout(modeSelector_);
    modeLayout->setContentsMargins(6, 7, 2, 1);
    modeLayout->setSpacing(0);
    modeButtons_ = new QButtonGroup(this);
    const QString items[] = {QStringLiteral("アクションテキストの追加"),
                             QStringLiteral("アクションテキストの編集"),
                             QStringLiteral("モザイクの編集")};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(items[i], modeSelector_);
        modeLayout->addWidget(button);
        modeButtons_->addButton(button, i);
    }
    modeButtons_->button(0)->setChecked(true);
    connect(modeButtons_, &QButtonGroup::idClicked, this,
            [this](int id) { ChangeMode(EditMode(id)); });

    mosaicOnlyCheck_ = new QCheckBox(QStringLiteral("モザイクだけ表示"), toolPanel_);
    mosaicOnlyCheck_->setGeometry(16, 80, 161, 17);
    connect(mosaicOnlyCheck_, &QCheckBox::clicked, this, &StageWindow::ChangeMosaicOnly);

    penSizeLabel_ = new QLabel(QStringLiteral("モザイクペンの太さ:"), toolPanel_);
    penSizeLabel_->move(16, 104);
    penSizeLabel_->setMinimumWidth(160);
    penSizeLabel_->adjustSize();

    penSizeSlider_ = new QSlider(Qt::Horizontal, toolPanel_);
    penSizeSlider_->setGeometry(8, 120, 169, 17);
    penSizeSlider_->setRange(1, 50);
    penSizeSlider_->setValue(10);
    penSizeSlider_->setTickInterval(1);
    penSizeSlider_->setSingleStep(1);
    penSizeSlider_->setTickPosition(QSlider::TicksBelow);
    penSizeSlider_->setAccessibleName(QStringLiteral("モザイクペンの太さ"));
    connect(penSizeSlider_, &QSlider::valueChanged, this, &StageWindow::ShowPenSize);

    stageTextLabel_ = new QLabel(QStringLiteral("このステージで表示するテキスト"), toolPanel_);
    stageTextLabel_->move(184, 5);
    stageTextLabel_->adjustSize();

    stageTextEdit_ = new Cp932TextEdit(toolPanel_);
    stageTextEdit_->setGeometry(185, 24, 353, 105);
    stageTextEdit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    stageTextEdit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    stageTextEdit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    stageTextEdit_->SetCp932Text(stage_.StageText());
    stageTextEdit_->setAccessibleName(QStringLiteral("このステージで表示するテキスト"));
    connect(stageTextEdit_, &QPlainTextEdit::textChanged, this, [this] {
        if (syncingStageText_)
            return;
        syncingStageText_ = true;
        document_.SetStageText(stage_, stageTextEdit_->Cp932Text());
        syncingStageText_ = false;
    });

    auto* pictureScroll = new PictureScroll(this);
    pictureScroll_ = pictureScroll;
    pictureScroll_->setWidgetResizable(false);
    pictureScroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    stageImage_ = new ::StageImage;
    stageImage_->setAccessibleName(QStringLiteral("ステージの画像"));
    stageImage_->SetRaster(&composer_.Raster(), composer_.WholePicture());
    pictureScroll_->setWidget(stageImage_);
    layout->addWidget(pictureScroll_, 1);

    // Inside the picture's area, below the picture, so that the window and the area keep their
    // sizes.
    pointerLine_ = new QLabel(pictureScroll_);
    pointerLine_->setContentsMargins(4, 1, 4, 1);
    pointerLine_->setFixedHeight(pointerLine_->fontMetrics().height() + 4);
    pictureScroll->KeepRoomBelow(pointerLine_->height());
    pictureScroll_->viewport()->installEventFilter(this);
    connect(stageImage_, &StageImage::left, this, [this] { ShowPointer(std::nullopt); });

    connect(stageImage_, &StageImage::pressed, this, &StageWindow::PressOnView);
    connect(stageImage_, &StageImage::moved, this, &StageWindow::MoveOnView);
    connect(stageImage_, &StageImage::released, this, &StageWindow::ReleaseOnView);
    stageImage_->SetFrameStage(&stage_);
}

void StageWindow::BuildZoom() {
    // At the right end of the panel, below the undo and redo buttons.
    zoomBox_ = new QComboBox(toolPanel_);
    // As wide as "fit the window" needs, reaching a little left of the buttons above.
    zoomBox_->setGeometry(544, 108, 133, 22);
    for (const Zoom& step : Zoom::kSteps)
        zoomBox_->addItem(ZoomPolicy::StepCaption(step));
    zoomBox_->addItem(QStringLiteral("ウィンドウに合わせる"));
    connect(zoomBox_, &QComboBox::activated, this, [this](int index) {
        if (index >= ZoomPolicy::FitIndex())
            FitToWindow();
        else if (index >= 0)
            ZoomTo(Zoom::kSteps[size_t(index)]);
    });
    ShowZoom();

    auto* zoomIn = new QShortcut(QKeySequence::ZoomIn, this);
    connect(zoomIn, &QShortcut::activated, this, [this] { ZoomBy(1); });
    // "+" shares its key with "=" on most keyboards: Ctrl and that key without Shift too.
    const QKeySequence ctrlEqual(Qt::CTRL | Qt::Key_Equal);
    if (!QKeySequence::keyBindings(QKeySequence::ZoomIn).contains(ctrlEqual)) {
        auto* zoomInEqual = new QShortcut(ctrlEqual, this);
        connect(zoomInEqual, &QShortcut::activated, this, [this] { ZoomBy(1); });
    }
    auto* zoomOut = new QShortcut(QKeySequence::ZoomOut, this);
    connect(zoomOut, &QShortcut::activated, this, [this] { ZoomBy(-1); });
    auto* actualSize = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), this);
    connect(actualSize, &QShortcut::activated, this, [this] { ZoomTo(Zoom{}); });

    connect(stageImage_, &StageImage::zoomWheel, this, [this](int steps, QPointF at) {
        ZoomBy(steps, stageImage_->mapTo(pictureScroll_->viewport(), at));
    });
}

void StageWindow::ZoomTo(Zoom zoom, std::optional<QPointF> anchor) {
    zoom_.To(zoom);
    ApplyZoom(anchor);
}

void StageWindow::ZoomBy(int steps, std::optional<QPointF> anchor) {
    zoom_.By(steps);
    ApplyZoom(anchor);
}

void StageWindow::FitToWindow() {
    const Rect whole = composer_.WholePicture();
    zoom_.Fit(pictureScroll_->maximumViewportSize(), QSize(whole.Width(), whole.Height()));
    ApplyZoom(QPointF(0, 0));
}

void StageWindow::ApplyZoom(std::optional<QPointF> anchor) {
    QScrollBar* h = pictureScroll_->horizontalScrollBar();
    QScrollBar* v = pictureScroll_->verticalScrollBar();
    const QWidget* viewport = pictureScroll_->viewport();
    const QPointF at = anchor.value_or(QPointF(viewport->width() / 2.0, viewport->height() / 2.0));
    const QPoint scroll = ZoomPolicy::ScrollKeeping(stageImage_->GetZoom(), zoom(),
                                                    QPoint(h->value(), v->value()), at);
    stageImage_->SetZoom(zoom());
    if (PlaceFrames())
        RedrawRect(composer_.WholePicture());
    h->setValue(scroll.x());
    v->setValue(scroll.y());
    ShowZoom();
}

bool StageWindow::FramesOnScreen() const {
    // Away from 1:1, or on a screen with more pixels than points, the frames are drawn on the
    // screen's pixels: scaled with the picture their numbers would be blocky or blurred.
    return !zoom().IsOne() || stageImage_->devicePixelRatioF() > 1.0;
}

bool StageWindow::PlaceFrames() {
    stageImage_->SetFramesInView(FramesOnScreen() && editMode_ != EditMode::EditMosaic);
    return composer_.SetFramesShown(!FramesOnScreen());
}

bool StageWindow::event(QEvent* event) {
    const bool done = QWidget::event(event);
    // Moved to a screen of another pixel ratio.
    if (event->type() == QEvent::ScreenChangeInternal && PlaceFrames())
        RedrawRect(composer_.WholePicture());
    return done;
}

void StageWindow::ShowZoom() {
    zoomBox_->setCurrentIndex(zoom_.BoxIndex());
    zoomBox_->setToolTip(zoom_.Percent());
}

void StageWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Fitted again once the layout has given the scroll area its new size.
    if (zoom_.Fits())
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (zoom_.Fits())
                    FitToWindow();
            },
            Qt::QueuedConnection);
}

void StageWindow::BuildPopup() {
    editPopup_ = new QMenu(this);
    auto add = [this](ActionCommand command, const QString& caption) {
        popupActions_[size_t(command)] = editPopup_->addAction(caption);
    };
    add(ActionCommand::EditText, QStringLiteral("テキストの編集"));
    editPopup_->addSeparator();
    add(ActionCommand::MoveBefore, QStringLiteral("一つ前に移動"));
    add(ActionCommand::MoveFront, QStringLiteral("最前面に移動"));
    editPopup_->addSeparator();
    add(ActionCommand::MoveAfter, QStringLiteral("一つ後ろに移動"));
    add(ActionCommand::MoveBack, QStringLiteral("最背面に移動"));
    editPopup_->addSeparator();
    add(ActionCommand::Delete, QStringLiteral("削除"));
}

void StageWindow::BuildHistoryControls() {
    // In the free room right of the stage text, leaving every other control where it was.
    undoButton_ = new QPushButton(QStringLiteral("元に戻す"), toolPanel_);
    undoButton_->setGeometry(548, 24, 88, 25);
    redoButton_ = new QPushButton(QStringLiteral("やり直し"), toolPanel_);
    redoButton_->setGeometry(548, 54, 88, 25);
    for (QPushButton* button : {undoButton_, redoButton_})
        button->setFocusPolicy(Qt::NoFocus);
    connect(undoButton_, &QPushButton::clicked, this, &StageWindow::Undo);
    connect(redoButton_, &QPushButton::clicked, this, &StageWindow::Redo);

    // While the stage text has the focus, it takes these keys for its own undo.
    undoAction_ = new QAction(this);
    undoAction_->setShortcuts(QKeySequence::Undo);
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)})
        if (!redoKeys.contains(key))
            redoKeys << key;
    redoAction_ = new QAction(this);
    redoAction_->setShortcuts(redoKeys);
    addAction(undoAction_);
    addAction(redoAction_);
    connect(undoAction_, &QAction::triggered, this, &StageWindow::Undo);
    connect(redoAction_, &QAction::triggered, this, &StageWindow::Redo);
    ShowHistory();
}

const StageHistory& StageWindow::history() const {
    return document_.History(stage_);
}

void StageWindow::ShowHistory() {
    const StageEdit* undo = history().NextUndo();
    const StageEdit* redo = history().NextRedo();
    undoButton_->setEnabled(undo);
    redoButton_->setEnabled(redo);
    undoAction_->setEnabled(undo);
    redoAction_->setEnabled(redo);
    undoButton_->setToolTip(undo ? QStringLiteral("元に戻す: ") + undo->Name()
                                 : QStringLiteral("元に戻す"));
    redoButton_->setToolTip(redo ? QStringLiteral("やり直し: ") + redo->Name()
                                 : QStringLiteral("やり直し"));
}

void StageWindow::Undo() {
    if (!held_)
        document_.Undo(stage_);
}

void StageWindow::Redo() {
    if (!held_)
        document_.Redo(stage_);
}

void StageWindow::FollowDocument() {
    // Every document signal names its stage; this window follows its own.
    const auto mine = [this](const Stage* stage) { return stage == &stage_; };
    connect(&document_, &ProjectDocument::stageAreaChanged, this,
            [this, mine](const Stage* stage, const Rect& area) {
                if (mine(stage))
                    RedrawRect(area);
            });
    connect(&document_, &ProjectDocument::actionTextsChanged, this,
            [this, mine](const Stage* stage, const std::vector<Rect>& framesBefore,
                         bool renumbered) {
                if (mine(stage))
                    RedrawFrames(framesBefore, renumbered);
            });
    connect(&document_, &ProjectDocument::stageTextChanged, this, [this, mine](const Stage* stage) {
        if (mine(stage))
            ShowStageText();
    });
    connect(&document_, &ProjectDocument::stageHistoryChanged, this,
            [this, mine](const Stage* stage) {
                if (mine(stage))
                    ShowHistory();
            });
}

void StageWindow::RedrawFrames(const std::vector<Rect>& framesBefore, bool renumbered) {
    // The current action text may be gone.
    if (!stage_.ActionAt(actionDrag_.CurrentAction()))
        actionDrag_.SetCurrentAction(-1);
    for (const Rect& area : composer_.ChangedFrameAreas(framesBefore, renumbered))
        RedrawRect(area);
}

void StageWindow::ShowStageText() {
    // Typing here changed it: the field shows it already and keeps its cursor.
    if (syncingStageText_)
        return;
    syncingStageText_ = true;
    stageTextEdit_->SetCp932Text(stage_.StageText());
    syncingStageText_ = false;
}

QRadioButton* StageWindow::modeButton(EditMode mode) const {
    return qobject_cast<QRadioButton*>(modeButtons_->button(int(mode)));
}

QAction* StageWindow::popupAction(ActionCommand command) const {
    return popupActions_[size_t(command)];
}

void StageWindow::RedrawRect(const Rect& rect) {
    // A hidden window composes nothing: showing it composes the whole view.
    if (!isVisible())
        return;
    const Rect composed = composer_.Compose(rect);
    if (!composed.IsEmpty())
        stageImage_->ShowArea(composed);
}

bool StageWindow::eventFilter(QObject* watched, QEvent* event) {
    // The line follows the picture's viewport, which moves when a scroll bar comes or goes.
    if (watched == pictureScroll_->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        const QRect port = pictureScroll_->viewport()->geometry();
        pointerLine_->setGeometry(port.left(), port.bottom() + 1, port.width(),
                                  pointerLine_->height());
    }
    return QWidget::eventFilter(watched, event);
}

void StageWindow::FitOnScreen(bool mayMove) {
    const QScreen* shown = screen();
    if (!shown)
        return;
    const QRect now = geometry();
    const QRect fitted =
        FitInside(now, FrameMargins(*this), shown->availableGeometry(), minimumSize());
    if (fitted.size() != now.size())
        resize(fitted.size());
    // move() places the frame where there is one; the difference is the same either way.
    if (mayMove && fitted.topLeft() != now.topLeft())
        move(pos() + (fitted.topLeft() - now.topLeft()));
}

void StageWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // The window manager has placed the window, now with its frame: it may reach past the
    // screen's edge, which nobody could see before.
    if (placing_ && event->spontaneous()) {
        placing_ = false;
        FitOnScreen(true);
    }
}

void StageWindow::showEvent(QShowEvent* event) {
    // Where the window manager places a new window is its choice; one placed before is kept.
    FitOnScreen(testAttribute(Qt::WA_Moved));
    placing_ = true;
    QWidget::showEvent(event);
    PlaceFrames(); // the screen's pixel ratio is known now; the whole view is composed below
    stageImage_->SetRaster(&composer_.Raster(), composer_.WholePicture());
    RedrawRect(composer_.WholePicture());
    // Without memory for the view the window stays blank; say so once it is on screen.
    if (composer_.Raster().isNull())
        QTimer::singleShot(0, this, [this] { Messages::TellNoMemory(this); });
}

// A hidden window never sees the release of a press made on it: the gesture ends here, as a
// release would end it but without the text dialog. The raster waits for the next showing.
void StageWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    placing_ = false;
    if (held_) {
        held_.reset();
        CurrentTool().Cancel();
    }
    composer_.ReleaseRaster();
    ShowPointer(std::nullopt);
    // A minimised window is hidden too, but stays visible to Qt and keeps its native window.
    if (!event->spontaneous() && !isVisible())
        QTimer::singleShot(0, this, &StageWindow::GiveBackNativeWindow);
}

// A closed window may not be shown again for a long time; its native window and backing store
// (a window-sized image each) and the freed view raster go back to the system. Showing the
// window creates them again; the window object, its history and its place stay.
void StageWindow::GiveBackNativeWindow() {
    if (isVisible() || !windowHandle())
        return;
    // Wherever the user or the window manager put it, that is where it comes back; a new native
    // window would otherwise be placed afresh.
    const QPoint place = pos();
    destroy();
    move(place);
    malloc_trim(0);
}

StageTool& StageWindow::CurrentTool() {
    switch (editMode_) {
    case EditMode::AddActionText:
        return addTool_;
    case EditMode::EditActionText:
        return editTool_;
    case EditMode::EditMosaic:
        break;
    }
    return mosaicPen_;
}

void StageWindow::ChangeMode(EditMode mode) {
    if (mode == editMode_)
        return;
    // Between the two action-text modes a drag goes on (their tools share it); a stroke of the
    // pen, or a drag when the pen is chosen, ends where it stands. The button stays held.
    if (held_ && (mode == EditMode::EditMosaic || editMode_ == EditMode::EditMosaic))
        CurrentTool().Cancel();
    editMode_ = mode;
    if (pointer_)
        ShowPointer(pointer_);
    const bool placed = PlaceFrames();
    if (composer_.SetMode(mode) || placed)
        RedrawRect(composer_.WholePicture());
}

void StageWindow::ChangeMosaicOnly() {
    if (composer_.SetMosaicOnly(mosaicOnlyCheck_->isChecked()))
        RedrawRect(composer_.WholePicture());
}

void StageWindow::ShowPenSize() {
    penSizeLabel_->setText(QStringLiteral("モザイクペンの太さ:") +
                           QString::number(penSizeSlider_->value()));
    penSizeLabel_->adjustSize();
    if (pointer_)
        ShowPointer(pointer_);
}

void StageWindow::PressOnView(Qt::MouseButton button, const QPoint& at) {
    if (held_ || (button != Qt::LeftButton && button != Qt::RightButton))
        return;
    const MouseButton pressed = button == Qt::LeftButton ? MouseButton::Left : MouseButton::Right;
    StageTool& tool = CurrentTool();
    tool.Press(pressed, at);
    if (tool.Busy())
        held_ = pressed;
    ShowPointer(at);
}

void StageWindow::MoveOnView(const QPoint& at) {
    if (held_)
        CurrentTool().Move(at);
    else
        CurrentTool().Hover(at);
    ShowPointer(at);
}

void StageWindow::ShowPointer(std::optional<QPoint> at) {
    pointer_ = at;
    stageImage_->SetPenOutline(editMode_ == EditMode::EditMosaic ? at : std::nullopt,
                               PenRadius());
    if (!at) {
        pointerLine_->clear();
        return;
    }
    QString line = QStringLiteral("位置: %1, %2").arg(at->x()).arg(at->y());
    const ActionText* action =
        editMode_ != EditMode::EditMosaic && actionDrag_.Dragging()
            ? stage_.ActionAt(actionDrag_.CurrentAction())
            : nullptr;
    if (action) {
        const Rect& r = action->GetRect();
        line += QStringLiteral("　矩形: 左 %1, 上 %2, 幅 %3, 高さ %4")
                    .arg(r.left)
                    .arg(r.top)
                    .arg(r.Width())
                    .arg(r.Height());
    }
    pointerLine_->setText(line);
}

void StageWindow::ReleaseOnView(Qt::MouseButton button, const QPoint& at) {
    const bool heldOne = (button == Qt::LeftButton && held_ == MouseButton::Left) ||
                         (button == Qt::RightButton && held_ == MouseButton::Right);
    if (!heldOne)
        return;
    held_.reset();
    CurrentTool().Release(at);
    ShowPointer(at);
}

int StageWindow::PenRadius() const {
    return penSizeSlider_->value();
}

std::optional<ActionCommand> StageWindow::ChooseCommand(const QPoint& at) {
    QAction* chosen = Dialogs::Instance().Popup(
        *editPopup_, stageImage_->mapToGlobal(stageImage_->ToView({at.x(), at.y(), at.x() + 1, at.y() + 1}).topLeft()));
    for (size_t i = 0; i < popupActions_.size(); ++i)
        if (chosen && chosen == popupActions_[i])
            return ActionCommand(i);
    return std::nullopt;
}

QByteArray StageWindow::AskText(const QByteArray& text) {
    ActionTextDialog dialog(this);
    dialog.textArea()->SetCp932Text(text);
    Dialogs::Instance().ExecModal(dialog);
    return dialog.textArea()->Cp932Text();
}

void StageWindow::SetPointerShape(Qt::CursorShape shape) {
    stageImage_->SetPointerShape(shape);
}

int StageWindow::HandleReach() const {
    // Two screen pixels in a reduced view; at 1:1 and above the tools' own reach.
    return zoom() < Zoom{} ? zoom().PictureSpan(2) : 0;
}

