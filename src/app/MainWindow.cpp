/*
 * Builds the editor's main window and turns what the user does there into commands on one project
 * document. Menu items, buttons and list signals go through RunCommand to the command objects or
 * the document; the document's signals come back to renew the title, the Undo and Redo captions,
 * the selection and the settings window. The command objects are built in an order in which each
 * finds its arguments ready, and are taken down while the document still stands. Closing passes
 * through closeEvent, which may refuse it.
 */
#include "app/MainWindow.h"

#include "app/BringBack.h"
#include "app/FileCommands.h"
#include "app/HelpCommands.h"
#include "app/InterfaceLanguage.h"
#include "app/ProgressWindow.h"
#include "app/RecentFiles.h"
#include "app/RecoveryOffer.h"
#include "app/RedoKeys.h"
#include "app/ScreenFit.h"
#include "app/SessionEnd.h"
#include "app/StageCommands.h"
#include "app/StageListButtons.h"
#include "app/StageListDelegate.h"
#include "app/StageListModel.h"
#include "app/StageListView.h"
#include "app/StageWindows.h"
#include "app/StandardError.h"
#include "app/WindowPlaces.h"
#include "app/settings/SettingsWindow.h"
#include "app/stage/StageWindow.h"
#include "app/texts/HelpTexts.h"
#include "app/texts/MainWindowTexts.h"
#include "app/texts/StepNames.h"
#include "files/NativePath.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QPushButton>

namespace {
// The caption for a file. Qt takes "[*]" in a title for the modified mark; doubled, it shows as
// written.
QString FileTitle(const QString& path) {
    // A file named "a[*]b" becomes "a[*][*]b", which the title bar shows as "a[*]b".
    return NativePath::Readable(QFileInfo(path).fileName())
        .replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}
} // namespace

// Many handlers are connected before the members they use exist: the File items reach files_,
// which is made near the end. They read the member when they run, not when they are connected, so
// nothing here may trigger a command before the constructor is done.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint) {
    using namespace MainWindowTexts;
    QMenu* fileMenu = menuBar()->addMenu(FileMenu());
    fileMenu->setObjectName(QStringLiteral("fileMenu"));
    MakeMenuItem(fileMenu, "newMenuItem", NewMenuItem(), QKeySequence::New,
                 [this] { files_->New(); });
    MakeMenuItem(fileMenu, "openMenuItem", OpenMenuItem(), QKeySequence::Open,
                 [this] { files_->Open(); });
    BuildRecentFilesMenu(fileMenu);
    fileMenu->addSeparator();
    saveMenuItem_ = MakeMenuItem(fileMenu, "saveMenuItem", SaveMenuItem(), QKeySequence::Save,
                                 [this] { files_->Save(); });
    MakeMenuItem(fileMenu, "saveAsMenuItem", SaveAsMenuItem(), QKeySequence::SaveAs,
                 [this] { files_->SaveAs(); });
    fileMenu->addSeparator();
    MakeMenuItem(fileMenu, "quitMenuItem", QuitMenuItem(), QKeySequence::Quit, [this] { close(); });
    QMenu* editMenu = menuBar()->addMenu(EditMenu());
    editMenu->setObjectName(QStringLiteral("editMenu"));
    // The caption is left empty because ShowProjectSteps writes it, at the end of construction and
    // after each change of the history.
    undoMenuItem_ = MakeMenuItem(editMenu, "undoMenuItem", QString(), QKeySequence::Undo,
                                 [this] { document_.UndoProject(); });
    redoMenuItem_ = MakeMenuItem(editMenu, "redoMenuItem", QString(), QKeySequence::Redo,
                                 [this] { document_.RedoProject(); });
    // Replaces the standard Redo keys that MakeMenuItem has just set.
    redoMenuItem_->setShortcuts(RedoKeys());
    BuildHelpMenu();

    auto* client = new QWidget(this);
    // As wide as designed; taller when the user wants to see more stages at once.
    client->setMinimumSize(kClientWidth, kClientHeight);
    client->setMaximumWidth(kClientWidth);
    // Lets eventFilter stretch the stage list when the client is resized. The filter is in place
    // before the list exists, hence its null check there.
    client->installEventFilter(this);
    setCentralWidget(client);

    stageListModel_ = std::make_unique<StageListModel>(document_);
    // The parts beside the window are its children by name, but owned here: they go before the
    // document they refer to. The commands that work from every window work from the stage
    // windows too.
    stageWindows_ =
        std::make_unique<StageWindows>(document_, *this, QList<QAction*>{saveMenuItem_});
    stageWindows_->setObjectName(QStringLiteral("stageWindows"));
    // A QObject that is deleted takes itself off its parent's list of children. The unique_ptr can
    // therefore own an object that also has a parent, as long as it deletes the object before the
    // window's base destructor deletes the remaining children.
    stageWindows_->setParent(this);
    stages_ = std::make_unique<StageCommands>(document_, *this, *stageWindows_);
    stages_->setObjectName(QStringLiteral("stageCommands"));
    stages_->setParent(this);
    // The reset replaces the whole settings window, so settingsWindow_ must be read afresh at each
    // use; a pointer kept across a reset would dangle.
    connect(&document_, &ProjectDocument::projectReset, this, &MainWindow::NewSettingsWindow);
    // After every change of the stage list no stage is selected.
    const auto deselect = [this] { stageList_->SelectPosition(-1); };
    connect(&document_, &ProjectDocument::stageInserted, this, deselect);
    connect(&document_, &ProjectDocument::stageRemoved, this, deselect);
    connect(&document_, &ProjectDocument::stageMoved, this, deselect);
    connect(&document_, &ProjectDocument::projectReset, this, deselect);
    connect(&document_, &ProjectDocument::fileChanged, this, &MainWindow::ShowFileTitle);
    connect(&document_, &ProjectDocument::modifiedChanged, this, &QWidget::setWindowModified);
    connect(&document_, &ProjectDocument::projectHistoryChanged, this,
            &MainWindow::ShowProjectSteps);
    stageList_ = new StageListView(client);
    stageList_->setObjectName(QStringLiteral("stageList"));
    // The height of 409 is kClientHeight less 3, the same margin eventFilter keeps when the window
    // grows.
    stageList_->setGeometry(0, 0, 185, 409);
    stageList_->setItemDelegate(new StageListDelegate(stageList_));
    stageList_->setModel(stageListModel_.get());
    stageList_->setAccessibleName(StageList());
    connect(stageList_, &StageListView::DoubleClicked, this,
            [this] { RunCommand(this, [this] { EditSelectedStage(); }); });
    connect(stageList_, &StageListView::OpenRequested, this,
            [this] { RunCommand(this, [this] { EditSelectedStage(); }); });
    connect(stageList_, &StageListView::DeleteRequested, this, [this] {
        RunCommand(this, [this] { stages_->Delete(stageList_->SelectedPosition()); });
    });
    // After the drop has ended: the file manager waits for it, and adding may ask the user.
    connect(
        stageList_, &StageListView::PicturesDropped, this,
        [this](const QStringList& paths, const QStringList& others, int position) {
            RunCommand(this, [&] { stages_->AddFromFiles(paths, position, others); });
        },
        Qt::QueuedConnection);
    setAcceptDrops(true);

    // The last number before each command is the button's top. Buttons of a group are 32 apart and
    // a new group starts after 40: 0, 32, 64, then 104, 136, then 176.
    QPushButton* addStage =
        MakeButton("addStageButton", StepName(ProjectStep::AddStage), 0,
                   [this] { stages_->AddChosen(stageList_->SelectedPosition()); });
    QPushButton* deleteStage =
        MakeButton("deleteStageButton", StepName(ProjectStep::DeleteStage), 32,
                   [this] { stages_->Delete(stageList_->SelectedPosition()); });
    QPushButton* editStage =
        MakeButton("editStageButton", EditStageButton(), 64, [this] { EditSelectedStage(); });
    QPushButton* moveUp =
        MakeButton("moveUpButton", MoveUpButton(), 104, [this] { MoveSelectedStage(-1); });
    QPushButton* moveDown =
        MakeButton("moveDownButton", MoveDownButton(), 136, [this] { MoveSelectedStage(1); });
    moveUp->setAccessibleName(MoveUpName());
    moveDown->setAccessibleName(MoveDownName());
    QPushButton* fileSettings =
        MakeButton("fileSettingsButton", FileSettingsButton(), 176, [this] { ShowFileSettings(); });
    new StageListButtons(*stageList_, *deleteStage, *editStage, *moveUp, *moveDown);
    // Undone or redone, the stage a step put back or moved is the one selected.
    connect(&document_, &ProjectDocument::stageStepped, stageList_, &StageListView::SelectPosition);
    connect(stageWindows_.get(), &StageWindows::steppedTo, stageList_,
            &StageListView::SelectPosition);
    // Each call places one control after another, so the pairs must follow in sequence to form one
    // chain, from the list down the column of buttons.
    setTabOrder(stageList_, addStage);
    setTabOrder(addStage, deleteStage);
    setTabOrder(deleteStage, editStage);
    setTabOrder(editStage, moveUp);
    setTabOrder(moveUp, moveDown);
    setTabOrder(moveDown, fileSettings);

    // The client area plus the menu bar, at first and at the smallest; only the height may grow.
    setFixedWidth(minimumSizeHint().width());
    // The hint comes from the client's minimum size and the menu bar, so the menus and the client
    // must be in place by now.
    resize(minimumSizeHint());

    // No reset has been signalled to this window yet, so the first settings window is made by
    // hand. WindowPlaces needs its size just below.
    NewSettingsWindow();
    // Before it is shown: where it was left, or where the settings window has room beside it.
    new WindowPlaces(*this, settingsWindow_->frameGeometry().size());
    ShowFileTitle();
    ShowProjectSteps();
    progressWindow_ = new ProgressWindow(this);
    progressWindow_->setObjectName(QStringLiteral("progressWindow"));

    // The recovery copy belongs to this object and is handed to both files_ and sessionEnd_, so it
    // is made before them and destroyed after them.
    recovery_ = std::make_unique<RecoveryOffer>(document_, *this);
    recovery_->setObjectName(QStringLiteral("recoveryOffer"));
    recovery_->setParent(this);
    files_ = std::make_unique<FileCommands>(document_, *this, *progressWindow_, recovery_->copy());
    files_->setObjectName(QStringLiteral("fileCommands"));
    files_->setParent(this);
    // A file that was used enters the recent list and one that failed to open leaves it.
    // recentFiles_ has existed since the File menu was built, but files_ only from here on.
    connect(files_.get(), &FileCommands::fileUsed, recentFiles_, &RecentFiles::Add);
    connect(files_.get(), &FileCommands::openFailed, recentFiles_, &RecentFiles::Remove);
    sessionEnd_ = std::make_unique<SessionEnd>(document_, *files_, recovery_->copy());
    sessionEnd_->setObjectName(QStringLiteral("sessionEnd"));
    sessionEnd_->setParent(this);
}

// The parts go in an order that respects what they were built from: sessionEnd_ was given files_
// and the recovery copy, files_ the recovery copy, stages_ the stage windows. Resetting them here,
// not leaving it to the members' own order, keeps the window and its document whole meanwhile.
MainWindow::~MainWindow() {
    // A normal end: the copy goes with the editor. It asks the document for its contents.
    sessionEnd_.reset();
    files_.reset();
    recovery_.reset();
    // The windows refer to the document, so they go first.
    stages_.reset();
    stageWindows_.reset();
    settingsWindow_.reset();
    // The list view is a child widget and outlives its model; Qt's item views let go of a model
    // that is destroyed.
    stageListModel_.reset();
}

void MainWindow::OfferRecovery() {
    recovery_->Offer(*files_);
}

bool MainWindow::MayDiscardChanges() {
    return files_->MayDiscardChanges();
}

void MainWindow::OpenProject(const QString& path) {
    files_->OpenProject(path);
}

void MainWindow::CatchEndSignals() {
    sessionEnd_->CatchSignals();
}

QAction* MainWindow::MakeMenuItem(QMenu* menu, const char* name, const QString& caption,
                                  QKeySequence::StandardKey key, std::function<void()> command) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    // Sets all the keys the platform binds to this standard command, which may be several or none.
    action->setShortcuts(key);
    // The lambda keeps its own copy of command, and mutable lets that copy be passed on as a
    // non-const object.
    connect(action, &QAction::triggered, this,
            [this, command]() mutable { RunCommand(this, command); });
    return action;
}

QPushButton* MainWindow::MakeButton(const char* name, const QString& caption, int top,
                                    std::function<void()> command) {
    // The parent is the central widget, so setCentralWidget must have run before the first button
    // is made.
    auto* button = new QPushButton(caption, centralWidget());
    button->setObjectName(QLatin1String(name));
    // The column starts 7 to the right of the list, which is 185 wide, and ends at 192 + 89 = 281,
    // inside the client width of 287.
    button->setGeometry(192, top, 89, 25);
    connect(button, &QPushButton::clicked, this,
            [this, command]() mutable { RunCommand(this, command); });
    return button;
}

void MainWindow::BuildRecentFilesMenu(QMenu* fileMenu) {
    recentFiles_ = new RecentFiles(*fileMenu, this);
    recentFiles_->setObjectName(QStringLiteral("recentFiles"));
    connect(recentFiles_, &RecentFiles::chosen, this,
            [this](const QString& path) { RunCommand(this, [&] { files_->OpenListed(path); }); });
}

void MainWindow::BuildHelpMenu() {
    QMenu* helpMenu = menuBar()->addMenu(HelpTexts::HelpMenu());
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    auto* help = new HelpCommands(*this);
    help->setObjectName(QStringLiteral("helpCommands"));
    // Like MakeMenuItem, but for items without a shortcut. This helper is called only within this
    // function, so it may capture by reference; the handler it connects outlives the function and
    // therefore copies command.
    const auto item = [&](const char* name, const QString& caption, std::function<void()> command) {
        QAction* action = helpMenu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this,
                [this, command]() mutable { RunCommand(this, command); });
    };
    // The guide in the editor's language; Japanese until it may speak another.
    item("guideMenuItem", HelpTexts::GuideMenuItem(), [help] { help->ShowGuide(InterfaceLanguage::Current()); });
    item("aboutMenuItem", HelpTexts::AboutMenuItem(), [help] { help->ShowAbout(); });
    item("aboutQtMenuItem", HelpTexts::AboutQt(), [help] { help->ShowAboutQt(); });
}

void MainWindow::ShowFileTitle() {
    // "[*]" is where Qt shows the mark of unsaved changes.
    setWindowTitle((document_.FilePath().isEmpty() ? MainWindowTexts::Untitled()
                                                   : FileTitle(document_.FilePath())) +
                   QStringLiteral("[*]"));
    // Sets the mark directly as well, since at construction no modifiedChanged has arrived to do
    // it.
    setWindowModified(document_.IsModified());
}

void MainWindow::ShowProjectSteps() {
    const ProjectHistory& history = document_.projectHistory();
    const auto show = [](QAction* item, const QString& caption, const ProjectEdit* step) {
        // step is null when there is nothing to undo or redo; the item is then disabled and shows
        // the bare caption.
        item->setEnabled(step);
        // A step's name is no mnemonic.
        item->setText(
            step ? caption + QStringLiteral(": ") +
                       StepName(step->Kind()).replace(QLatin1Char('&'), QStringLiteral("&&"))
                 : caption);
    };
    show(undoMenuItem_, MainWindowTexts::UndoMenuItem(), history.NextUndo());
    show(redoMenuItem_, MainWindowTexts::RedoMenuItem(), history.NextRedo());
}

// Every clearing of the project gives a fresh, hidden settings window with the defaults.
void MainWindow::NewSettingsWindow() {
    // The old window is destroyed before the new one is built, so the two never stand side by side
    // under the same object name.
    settingsWindow_.reset();
    settingsWindow_ = std::make_unique<SettingsWindow>(document_, this);
    settingsWindow_->setObjectName(QStringLiteral("settingsWindow"));
    // Its changes are the project's steps.
    settingsWindow_->addActions({saveMenuItem_, undoMenuItem_, redoMenuItem_});
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // At the session's end the user has answered already, or could not be asked.
    if (!sessionEnd_->Answered() && !files_->MayDiscardChanges()) {
        // An ignored close event keeps the window open. The Quit item calls close() and so meets
        // the same question.
        event->ignore();
        return;
    }
    // The other windows are closed only once the close is certain; a refused close leaves them as
    // they were.
    stageWindows_->CloseAll();
    settingsWindow_->close();
    QMainWindow::closeEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Qt sends move events only to a widget that accepted the enter event, so both must judge the
    // drag by the same test.
    dragMoveEvent(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (FileCommands::DraggedProject(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    // An empty path means that the drag holds no project to open.
    const QString path = FileCommands::DraggedProject(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    // Accepted before the file is opened, because the drag's source needs its answer now. The
    // queued call keeps a copy of path, as the event is gone by the time it runs.
    event->acceptProposedAction();
    // After the drop has ended, as with pictures dropped on the list.
    QMetaObject::invokeMethod(
        this, [this, path] { RunCommand(this, [&] { files_->OpenDropped(path); }); },
        Qt::QueuedConnection);
}

void MainWindow::EditSelectedStage() {
    const int position = stageList_->SelectedPosition();
    // With no stage selected the position is negative, and the command does nothing.
    if (position < 0 || position >= document_.StageCount())
        return;
    stageWindows_->Show(position);
}

void MainWindow::MoveSelectedStage(int by) {
    const int from = stageList_->SelectedPosition();
    const int to = from + by;
    // from needs its own test: with nothing selected, -1 moved down by 1 gives 0, which would pass
    // as a valid target. With three stages, moving position 2 down gives 3 and is refused.
    if (from < 0 || to < 0 || to >= document_.StageCount())
        return;
    document_.MoveStage(from, to);
    // The stageMoved signal clears the selection, so the stage is selected again after the move.
    // Pressing the button repeatedly thus carries the same stage along.
    stageList_->SelectPosition(to);
}

void MainWindow::ShowFileSettings() {
    // Only a hidden window is placed; one already showing stays where the user put it.
    if (!settingsWindow_->isVisible())
        KeepOnScreen(*settingsWindow_, OnScreen::Beside, this);
    BringBack(*settingsWindow_);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The list takes the height the window is given.
    if (stageList_ && watched == centralWidget() && event->type() == QEvent::Resize)
        stageList_->resize(stageList_->width(), centralWidget()->height() - 3);
    // The event is passed on, not consumed, so the client still handles its own resize.
    return QMainWindow::eventFilter(watched, event);
}
