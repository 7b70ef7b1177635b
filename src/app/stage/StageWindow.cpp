/*
 * Builds the window around one stage and carries input and changes between its parts. Mouse events
 * go from the view to the ToolRouter, and undo, redo and typed stage text go to the document; the
 * document's signals come back through FollowDocument, which redraws or refreshes only what
 * concerns this stage. In turn the tools ask the window for the pen radius, the popup command, the
 * dialog text and the pointer shape. Showing the window composes the picture, and hiding it ends
 * any gesture before the raster is given up.
 */
#include "app/stage/StageWindow.h"

#include "ProjectDocument.h"
#include "app/Dialogs.h"
#include "app/HeapTrim.h"
#include "app/Messages.h"
#include "app/RedoKeys.h"
#include "app/ScreenFit.h"
#include "app/stage/ActionTextDialog.h"
#include "app/stage/Cp932TextEdit.h"
#include "app/stage/StageImage.h"
#include "app/stage/StageView.h"
#include "app/stage/ToolRouter.h"
#include "app/texts/StageWindowTexts.h"
#include "stage/Stage.h"
#include "view/ViewRules.h"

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
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

// The tools receive this window as their host before the slider and the view exist, so none of the
// host's methods may be called until BuildLayout has run. BuildLayout comes before the other steps
// because they put controls on toolPanel_ or use view_. FollowDocument comes last, when everything
// its handlers touch is there.
StageWindow::StageWindow(ProjectDocument& document, const Stage& stage, QWidget* owner)
    : QWidget(owner, Qt::Window), document_(document), stage_(stage), composer_(stage) {
    tools_ = new ToolRouter(document, stage, composer_, *this, this);
    tools_->setObjectName(QStringLiteral("tools"));
    resize(679, 455);
    BuildLayout();
    // Every control of the panel stays in view, with a little of the picture and its line.
    setMinimumSize(679, toolPanel_->height() + 64 + view_->PointerLine().height() +
                            view_->horizontalScrollBar()->sizeHint().height());
    BuildPopup();
    BuildStagePopup();
    BuildHistoryControls();
    BuildZoom();
    FollowDocument();
}

StageWindow::~StageWindow() = default;

void StageWindow::SetStageNumber(int number) {
    setWindowTitle(StageWindowTexts::Caption(number));
}

void StageWindow::BuildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    toolPanel_ = new QFrame(this);
    toolPanel_->setObjectName(QStringLiteral("toolPanel"));
    toolPanel_->setFrameShape(QFrame::Panel);
    toolPanel_->setFrameShadow(QFrame::Raised);
    // The controls sit at fixed places, the lowest being the pen slider, which ends at 120 + 17 =
    // 137. The panel's height is therefore fixed, and the view, added with stretch 1, takes all
    // the height a larger window gives.
    toolPanel_->setFixedHeight(145);
    layout->addWidget(toolPanel_);

    auto* modeSelector = new QGroupBox(StageWindowTexts::ModeGroup(), toolPanel_);
    modeSelector->setObjectName(QStringLiteral("modeSelector"));
    modeSelector->setGeometry(8, 8, 169, 65);
    // The caption on the frame's top line, as in the settings window's groups: below a caption
    // of its own the three items would not get the height of their marks.
    modeSelector->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 6px; padding: 0px 2px; }"));
    auto* modeLayout = new QVBoxLayout(modeSelector);
    modeLayout->setContentsMargins(6, 7, 2, 1);
    modeLayout->setSpacing(0);
    modeButtons_ = new QButtonGroup(this);
    const EditMode modes[] = {EditMode::AddActionText, EditMode::EditActionText,
                              EditMode::EditMosaic};
    const QString names[] = {QStringLiteral("addMode"), QStringLiteral("editMode"),
                             QStringLiteral("mosaicMode")};
    for (const EditMode mode : modes) {
        auto* button = new QRadioButton(StageWindowTexts::Mode(mode), modeSelector);
        // The mode's number is both the index into names and the button's id, so names must keep
        // the enum's order; the id is cast back to the mode when a button is clicked.
        button->setObjectName(names[int(mode)]);
        modeLayout->addWidget(button);
        modeButtons_->addButton(button, int(mode));
    }
    modeButtons_->button(0)->setChecked(true);
    connect(modeButtons_, &QButtonGroup::idClicked, this,
            [this](int id) { ChangeMode(EditMode(id)); });

    mosaicOnlyCheck_ = new QCheckBox(StageWindowTexts::MosaicOnly(), toolPanel_);
    mosaicOnlyCheck_->setObjectName(QStringLiteral("mosaicOnly"));
    mosaicOnlyCheck_->setGeometry(16, 80, 161, 17);
    connect(mosaicOnlyCheck_, &QCheckBox::clicked, this,
            [this] { view_->SetMosaicOnly(mosaicOnlyCheck_->isChecked()); });

    penSizeLabel_ = new QLabel(StageWindowTexts::PenSizeLabel(), toolPanel_);
    penSizeLabel_->setObjectName(QStringLiteral("penSizeLabel"));
    penSizeLabel_->move(16, 104);
    penSizeLabel_->setMinimumWidth(160);
    penSizeLabel_->adjustSize();

    penSizeSlider_ = new QSlider(Qt::Horizontal, toolPanel_);
    penSizeSlider_->setObjectName(QStringLiteral("penSize"));
    penSizeSlider_->setGeometry(8, 120, 169, 17);
    penSizeSlider_->setRange(1, 50);
    penSizeSlider_->setValue(10);
    penSizeSlider_->setTickInterval(1);
    penSizeSlider_->setSingleStep(1);
    penSizeSlider_->setTickPosition(QSlider::TicksBelow);
    penSizeSlider_->setAccessibleName(StageWindowTexts::PenSize());
    // Connected after the starting value is set, because ShowPenSize reads view_, which is created
    // further down.
    connect(penSizeSlider_, &QSlider::valueChanged, this, &StageWindow::ShowPenSize);

    auto* stageTextLabel = new QLabel(StageWindowTexts::StageText(), toolPanel_);
    stageTextLabel->setObjectName(QStringLiteral("stageTextLabel"));
    stageTextLabel->move(184, 5);
    stageTextLabel->adjustSize();

    stageTextEdit_ = new Cp932TextEdit(toolPanel_);
    stageTextEdit_->setObjectName(QStringLiteral("stageText"));
    stageTextEdit_->setGeometry(185, 24, 353, 105);
    stageTextEdit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    stageTextEdit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    stageTextEdit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    stageTextEdit_->SetCp932Text(stage_.StageText());
    stageTextEdit_->setAccessibleName(StageWindowTexts::StageText());
    // Connected after the field is filled, so the starting text does not count as an edit. While
    // typed text goes to the document, the flag is up: the document's stageTextChanged leads back
    // to ShowStageText, which would otherwise fill the field again under the user's cursor.
    connect(stageTextEdit_, &QPlainTextEdit::textChanged, this, [this] {
        if (syncingStageText_)
            return;
        syncingStageText_ = true;
        document_.SetStageText(stage_, stageTextEdit_->Cp932Text());
        syncingStageText_ = false;
    });

    view_ = new StageView(stage_, composer_, this);
    view_->setObjectName(QStringLiteral("stageView"));
    layout->addWidget(view_, 1);
    connect(view_, &StageView::left, this, [this] { ShowPointer(std::nullopt); });
    connect(view_, &StageView::pressed, this, [this](Qt::MouseButton button, QPoint at) {
        if (tools_->Press(button, at))
            ShowPointer(at);
    });
    connect(view_, &StageView::moved, this, [this](QPoint at) {
        // The tool moves first, so that ShowPointer reads the dragged action text's rectangle as
        // it is after this move.
        tools_->Move(at);
        ShowPointer(at);
    });
    connect(view_, &StageView::released, this, [this](Qt::MouseButton button, QPoint at) {
        if (tools_->Release(button, at))
            ShowPointer(at);
    });
}

void StageWindow::BuildZoom() {
    // At the right end of the panel, below the undo and redo buttons.
    zoomBox_ = new QComboBox(toolPanel_);
    zoomBox_->setObjectName(QStringLiteral("zoomBox"));
    // As wide as "fit the window" needs, reaching a little left of the buttons above.
    zoomBox_->setGeometry(544, 108, 133, 22);
    // The entries follow kSteps one for one with the fit entry last, so an index below FitIndex
    // serves directly as an index into kSteps.
    for (const Zoom& step : Zoom::kSteps)
        zoomBox_->addItem(ZoomPolicy::StepCaption(step));
    zoomBox_->addItem(StageWindowTexts::FitWindow());
    // activated comes only from the user's choice; the setCurrentIndex in ShowZoom does not emit
    // it, so following a zoom does not start another one.
    connect(zoomBox_, &QComboBox::activated, this, [this](int index) {
        if (index >= ZoomPolicy::FitIndex())
            view_->FitToWindow();
        else if (index >= 0)
            view_->ZoomTo(Zoom::kSteps[size_t(index)]);
    });
    connect(view_, &StageView::zoomChanged, this, &StageWindow::ShowZoom);
    // zoomChanged tells only of later changes, so the box is set to the starting zoom by hand.
    ShowZoom();

    // Gives back a handler holding its own copy of steps, since the parameter is gone when the
    // shortcut fires.
    const auto zoomBy = [this](int steps) { return [this, steps] { view_->ZoomBy(steps); }; };
    auto* zoomIn = new QShortcut(QKeySequence::ZoomIn, this);
    connect(zoomIn, &QShortcut::activated, this, zoomBy(1));
    // "+" shares its key with "=" on most keyboards: Ctrl and that key without Shift too.
    const QKeySequence ctrlEqual(Qt::CTRL | Qt::Key_Equal);
    // Added only where the platform's zoom-in keys do not include it already: two shortcuts on the
    // same keys in one window are ambiguous to Qt, and neither would emit activated.
    if (!QKeySequence::keyBindings(QKeySequence::ZoomIn).contains(ctrlEqual)) {
        auto* zoomInEqual = new QShortcut(ctrlEqual, this);
        connect(zoomInEqual, &QShortcut::activated, this, zoomBy(1));
    }
    auto* zoomOut = new QShortcut(QKeySequence::ZoomOut, this);
    connect(zoomOut, &QShortcut::activated, this, zoomBy(-1));
    auto* actualSize = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), this);
    connect(actualSize, &QShortcut::activated, this, [this] { view_->ZoomTo(Zoom{}); });
}

void StageWindow::ShowZoom() {
    zoomBox_->setCurrentIndex(view_->Policy().BoxIndex());
    zoomBox_->setToolTip(view_->Policy().Percent());
}

void StageWindow::BuildPopup() {
    editPopup_ = new QMenu(this);
    editPopup_->setObjectName(QStringLiteral("editPopup"));
    auto add = [this](ActionCommand command, const QString& name) {
        QAction* action = editPopup_->addAction(StageWindowTexts::Command(command));
        action->setObjectName(name);
        // Stored under the command's number, not its place in the menu: Delete is entry 5,
        // although with the separators it is the ninth item. ChooseCommand turns the index back
        // into the command.
        popupActions_[size_t(command)] = action;
    };
    add(ActionCommand::EditText, QStringLiteral("editText"));
    editPopup_->addSeparator();
    add(ActionCommand::MoveBefore, QStringLiteral("moveBefore"));
    add(ActionCommand::MoveFront, QStringLiteral("moveFront"));
    editPopup_->addSeparator();
    add(ActionCommand::MoveAfter, QStringLiteral("moveAfter"));
    add(ActionCommand::MoveBack, QStringLiteral("moveBack"));
    editPopup_->addSeparator();
    add(ActionCommand::Delete, QStringLiteral("delete"));
}

void StageWindow::BuildStagePopup() {
    stagePopup_ = new QMenu(this);
    stagePopup_->setObjectName(QStringLiteral("stagePopup"));
    const auto add = [this](const QString& caption, const char* name, Qt::Key key,
                            void (StageWindow::*wanted)()) {
        QAction* action = stagePopup_->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(QKeySequence(key));
        // The window needs the action too: a shortcut that belongs only to a closed popup menu
        // does not fire, so Page Up and Page Down would do nothing until the popup was open.
        addAction(action);
        connect(action, &QAction::triggered, this, wanted);
    };
    add(StageWindowTexts::NextStage(), "nextStage", Qt::Key_PageDown,
        &StageWindow::nextStageWanted);
    add(StageWindowTexts::PreviousStage(), "previousStage", Qt::Key_PageUp,
        &StageWindow::previousStageWanted);
    // Wherever on the panel no control has a menu of its own.
    toolPanel_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(toolPanel_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowStagePopup(toolPanel_->mapToGlobal(at)); });
}

void StageWindow::ShowStagePopup(const QPoint& globalPos) {
    if (QAction* chosen = Dialogs::Instance().Popup(*stagePopup_, globalPos))
        chosen->trigger();
}

void StageWindow::OfferStagePopup(const QPoint& at) {
    ShowStagePopup(view_->GlobalPoint(at));
}

// Gathers what another window needs to look like this one. TakePlace and TakeZoomAndMode apply
// everything but the scroll position; ScrollTo has to come after them, because a zoom sets the
// scroll bars itself.
StageWindow::Look StageWindow::CurrentLook() const {
    return {geometry(),
            windowState(),
            view_->Zoom(),
            view_->Policy().Fits(),
            {view_->horizontalScrollBar()->value(), view_->verticalScrollBar()->value()},
            tools_->Mode()};
}

void StageWindow::TakeZoomAndMode(const Look& look) {
    // A fitted view is fitted afresh to this window's own area, and goes on following its size;
    // copying the zoom alone would lose both.
    if (look.fits)
        view_->FitToWindow();
    else
        view_->ZoomTo(look.zoom);
    if (QAbstractButton* button = modeButtons_->button(int(look.mode)))
        button->setChecked(true);
    // Checking a button in code does not emit idClicked, so the mode has to be changed explicitly.
    ChangeMode(look.mode);
}

void StageWindow::TakePlace(const Look& look) {
    setGeometry(look.geometry);
    // A maximised or full-screen state is carried over, but a minimised one is dropped, so that
    // the window taking the place comes up open.
    setWindowState(look.states & ~Qt::WindowMinimized);
    TakeZoomAndMode(look);
}

// Does nothing on a visible window, which is still showing a raster of its own.
void StageWindow::TakeRasterOf(StageWindow& from) {
    if (!isVisible())
        view_->TakeRasterOf(*from.view_);
}

void StageWindow::ScrollTo(const QPoint& scroll) {
    // The scroll bars keep a value within their range.
    view_->horizontalScrollBar()->setValue(scroll.x());
    view_->verticalScrollBar()->setValue(scroll.y());
}

void StageWindow::BuildHistoryControls() {
    // In the free room right of the stage text, leaving every other control where it was.
    undoButton_ = new QPushButton(StageWindowTexts::Undo(), toolPanel_);
    undoButton_->setObjectName(QStringLiteral("undoButton"));
    undoButton_->setGeometry(548, 24, 88, 25);
    redoButton_ = new QPushButton(StageWindowTexts::Redo(), toolPanel_);
    redoButton_->setObjectName(QStringLiteral("redoButton"));
    redoButton_->setGeometry(548, 54, 88, 25);
    // Without focus on click, pressing a button leaves the keyboard where it was, for instance in
    // the stage text.
    for (QPushButton* button : {undoButton_, redoButton_})
        button->setFocusPolicy(Qt::NoFocus);
    connect(undoButton_, &QPushButton::clicked, this, &StageWindow::Undo);
    connect(redoButton_, &QPushButton::clicked, this, &StageWindow::Redo);

    // While the stage text has the focus, it takes these keys for its own undo.
    undoAction_ = new QAction(this);
    undoAction_->setObjectName(QStringLiteral("undoAction"));
    undoAction_->setShortcuts(QKeySequence::Undo);
    redoAction_ = new QAction(this);
    redoAction_->setObjectName(QStringLiteral("redoAction"));
    redoAction_->setShortcuts(RedoKeys());
    addAction(undoAction_);
    addAction(redoAction_);
    connect(undoAction_, &QAction::triggered, this, &StageWindow::Undo);
    connect(redoAction_, &QAction::triggered, this, &StageWindow::Redo);
    ShowHistory();
}

void StageWindow::ShowHistory() {
    const StageHistory& history = document_.History(stage_);
    // Either step is null when history has nothing in that direction. The pointer then turns into
    // false for setEnabled, which greys the button and also stops the action's keys, and the
    // tooltip falls back to the plain caption.
    const StageEdit* undo = history.NextUndo();
    const StageEdit* redo = history.NextRedo();
    undoButton_->setEnabled(undo);
    redoButton_->setEnabled(redo);
    undoAction_->setEnabled(undo);
    redoAction_->setEnabled(redo);
    undoButton_->setToolTip(
        undo ? StageWindowTexts::UndoStep(StageWindowTexts::StepName(undo->Kind()))
             : StageWindowTexts::Undo());
    redoButton_->setToolTip(
        redo ? StageWindowTexts::RedoStep(StageWindowTexts::StepName(redo->Kind()))
             : StageWindowTexts::Redo());
}

// Refused while a mouse button is held for a tool: the stage would change under a gesture that is
// still running and has yet to end as a step of its own.
void StageWindow::Undo() {
    if (!tools_->Held())
        document_.Undo(stage_);
}

void StageWindow::Redo() {
    if (!tools_->Held())
        document_.Redo(stage_);
}

void StageWindow::FollowDocument() {
    // Every document signal names its stage; this window follows its own.
    const auto mine = [this](const Stage* stage) { return stage == &stage_; };
    connect(&document_, &ProjectDocument::stageAreaChanged, this,
            [this, mine](const Stage* stage, const Rect& area) {
                if (mine(stage))
                    view_->RedrawRect(area);
            });
    // framesBefore holds the frames' areas from before the change, since the stage itself has only
    // the new ones by now. Without them a moved or deleted action text would leave its old frame
    // in the picture.
    connect(
        &document_, &ProjectDocument::actionTextsChanged, this,
        [this, mine](const Stage* stage, const std::vector<Rect>& framesBefore, bool renumbered) {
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
    tools_->ForgetGoneAction();
    // Each area is composed and shown by itself, so distant frames do not cause everything between
    // them to be drawn again.
    for (const Rect& area : composer_.ChangedFrameAreas(framesBefore, renumbered))
        view_->RedrawRect(area);
}

void StageWindow::ShowStageText() {
    // Typing here changed it: the field shows it already and keeps its cursor.
    if (syncingStageText_)
        return;
    // The opposite direction of the same guard: filling the field emits textChanged, which would
    // send the text back to the document as if it had been typed, for example right after an undo.
    syncingStageText_ = true;
    stageTextEdit_->SetCp932Text(stage_.StageText());
    syncingStageText_ = false;
}

void StageWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // The window manager has placed the window, now with its frame: it may reach past the
    // screen's edge, which nobody could see before.
    if (placing_ && event->spontaneous()) {
        // Cleared before KeepOnScreen, whose own move can bring another event from the window
        // system. It also limits the correction to the first such move after showing, so the user
        // can later drag the window past the edge.
        placing_ = false;
        KeepOnScreen(*this, OnScreen::Fit);
    }
}

// Qt sets WA_Moved once a position has been given in code, as TakePlace and GiveBackNativeWindow
// do. Only then is the position itself already settled here; otherwise the fit waits for
// moveEvent, which placing_ arms.
void StageWindow::showEvent(QShowEvent* event) {
    // Where the window manager places a new window is its choice; one placed before is kept.
    KeepOnScreen(*this, testAttribute(Qt::WA_Moved) ? OnScreen::Fit : OnScreen::FitSize);
    placing_ = true;
    QWidget::showEvent(event);
    // RedrawRect skips a view that is not visible. Qt marks the window and its children visible
    // before it delivers this event, so the whole picture is composed here.
    view_->ShowWhole();
    // Without memory for the view the window stays blank; say so once it is on screen.
    if (composer_.Raster().isNull())
        QTimer::singleShot(0, this, [this] { Messages::TellNoMemory(this); });
}

// A hidden window never sees the release of a press made on it: the gesture ends here, as a
// release would end it but without the text dialog. The raster waits for the next showing.
void StageWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    placing_ = false;
    // The gesture ends before the raster goes: ending it may change the document, and the
    // resulting redraw still reaches the composer when the window is only minimised, as Qt then
    // counts it as visible.
    tools_->Cancel();
    view_->ReleaseRaster();
    // Takes away the pen's outline and the text of the pointer line, which would otherwise still
    // be there at the next showing.
    ShowPointer(std::nullopt);
    // A minimised window is hidden too, but stays visible to Qt and keeps its native window.
    if (!event->spontaneous() && !isVisible())
        QTimer::singleShot(0, this, &StageWindow::GiveBackNativeWindow);
}

// Showing the window creates them again; the window object, its history and its place stay.
void StageWindow::GiveBackNativeWindow() {
    // Runs from a timer after the hide is complete, so the window may have been shown again by
    // then, or may have no native window left to give back.
    if (isVisible() || !windowHandle())
        return;
    // Wherever the user or the window manager put it, that is where it comes back; a new native
    // window would otherwise be placed afresh.
    const QPoint place = pos();
    destroy();
    // Setting the position also marks the window as moved, so the next showEvent treats it as one
    // placed before.
    move(place);
    TrimHeapSoon();
}

void StageWindow::ChangeMode(EditMode mode) {
    // TakeZoomAndMode also calls this with the mode already chosen; the tools and the view are
    // then left as they are.
    if (mode == tools_->Mode())
        return;
    // The tools change first because ShowPointer reads the mode from them. Showing the pointer
    // again makes the pen's outline appear or vanish at once, without waiting for the mouse to
    // move.
    tools_->SetMode(mode);
    if (view_->Pointer())
        ShowPointer(view_->Pointer());
    view_->SetMode(mode);
}

void StageWindow::ShowPenSize() {
    penSizeLabel_->setText(StageWindowTexts::PenSizeLabel(penSizeSlider_->value()));
    penSizeLabel_->adjustSize();
    // Draws the outline at the new radius straight away; with the pointer off the view there is no
    // outline to update.
    if (view_->Pointer())
        ShowPointer(view_->Pointer());
}

void StageWindow::ShowPointer(std::optional<QPoint> at) {
    const bool pen = tools_->Mode() == EditMode::EditMosaic;
    // The pen's outline and a dragged rectangle exclude each other. The rectangle is read from the
    // stage, so it is the one the document holds now; a null action text simply leaves it out of
    // the line.
    const ActionText* dragged = !pen && tools_->Drag().Dragging()
                                    ? stage_.ActionAt(tools_->Drag().CurrentAction())
                                    : nullptr;
    view_->ShowPointer(at, pen ? std::optional<int>(PenRadius()) : std::nullopt,
                       dragged ? std::optional<Rect>(dragged->GetRect()) : std::nullopt);
}

int StageWindow::PenRadius() const {
    // The slider's range keeps this between 1 and 50 picture pixels.
    return penSizeSlider_->value();
}

std::optional<ActionCommand> StageWindow::ChooseCommand(const QPoint& at) {
    QAction* chosen = Dialogs::Instance().Popup(*editPopup_, view_->GlobalPoint(at));
    // A popup closed without a choice gives null, which matches no entry, so the result is empty.
    for (size_t i = 0; i < popupActions_.size(); ++i)
        if (chosen && chosen == popupActions_[i])
            return ActionCommand(i);
    return std::nullopt;
}

QByteArray StageWindow::AskText(const QByteArray& text) {
    ActionTextDialog dialog(this);
    dialog.textArea()->SetCp932Text(text);
    // The dialog's result is not looked at: whichever way it closes, the text then in the field is
    // what the caller gets.
    Dialogs::Instance().ExecModal(dialog);
    return dialog.textArea()->Cp932Text();
}

void StageWindow::SetPointerShape(Qt::CursorShape shape) {
    view_->Image().SetPointerShape(shape);
}

int StageWindow::HandleReach() const {
    // The leading :: picks the free function of the same name; without it the name would find this
    // method, which takes no zoom.
    return ::HandleReach(view_->Zoom());
}
