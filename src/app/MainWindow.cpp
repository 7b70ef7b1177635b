#include "app/MainWindow.h"

#include "ProjectFiles.h"
#include "app/BringBack.h"
#include "app/Dialogs.h"
#include "app/Messages.h"
#include "app/ProgressWindow.h"
#include "app/ScreenFit.h"
#include "app/StageListDelegate.h"
#include "app/StageListModel.h"
#include "app/StageListView.h"
#include "app/StandardError.h"
#include "app/settings/SettingsWindow.h"
#include "app/stage/StageWindow.h"
#include "app/texts/RecoveryTexts.h"
#include "files/NameOrder.h"
#include "files/NativePath.h"
#include "files/WholeFile.h"
#include "recovery/AbandonedCopy.h"
#include "recovery/RecoveryCopy.h"
#include "recovery/RecoveryFolder.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <utility>

namespace {
const QString kUntitled = QStringLiteral("untitled");
const QString kProjectFilter = QStringLiteral("Zanmoku File(*.zmk)|*.ZMK;*.zmk");
const QString kPictureFilter = QStringLiteral("JPEG Image(*.jpg)|*.JPG;*.jpg;*.JPEG;*.jpeg");

// The project file a drag carries: one local file named *.zmk in any case, or empty.
QString DraggedProject(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl& url = data->urls().constFirst();
    if (!url.isLocalFile() ||
        !url.toLocalFile().endsWith(QStringLiteral(".zmk"), Qt::CaseInsensitive))
        return {};
    return url.toLocalFile();
}

// The caption for a file. Qt takes "[*]" in a title for the modified mark; doubled, it shows as
// written.
QString FileTitle(const QString& path) {
    return NativePath::Readable(QFileInfo(path).fileName())
        .replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

// The system's words under the message, so that a full disk reads differently from a lost one.
QString WithCause(const QString& text, const QString& cause) {
    return cause.isEmpty() ? text : text + QLatin1Char('\n') + cause;
}
} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint) {
    fileMenu_ = menuBar()->addMenu(QStringLiteral("File(&F)"));
    newMenuItem_ = MakeMenuItem(fileMenu_, QStringLiteral("New(&N)"), QKeySequence::New,
                                &MainWindow::newProject);
    openMenuItem_ = MakeMenuItem(fileMenu_, QStringLiteral("Open(&O)"), QKeySequence::Open,
                                 &MainWindow::open);
    fileMenu_->addSeparator();
    saveMenuItem_ = MakeMenuItem(fileMenu_, QStringLiteral("Save(&S)"), QKeySequence::Save,
                                 &MainWindow::save);
    saveAsMenuItem_ = MakeMenuItem(fileMenu_, QStringLiteral("SaveAs(&A)"), QKeySequence::SaveAs,
                                   &MainWindow::saveAs);
    fileMenu_->addSeparator();
    quitMenuItem_ = MakeMenuItem(fileMenu_, QStringLiteral("Quit(&Q)"), QKeySequence::Quit,
                                 &MainWindow::quit);
    editMenu_ = menuBar()->addMenu(QStringLiteral("Edit(&E)"));
    undoMenuItem_ =
        MakeMenuItem(editMenu_, QString(), QKeySequence::Undo, &MainWindow::undo);
    redoMenuItem_ =
        MakeMenuItem(editMenu_, QString(), QKeySequence::Redo, &MainWindow::redo);

    auto* client = new QWidget(this);
    // As wide as designed; taller when the user wants to see more stages at once.
    client->setMinimumSize(kClientWidth, kClientHeight);
    client->setMaximumWidth(kClientWidth);
    client->installEventFilter(this);
    setCentralWidget(client);

    stageListModel_ = std::make_unique<StageListModel>(document_);
    // However the stages change (a command, a drop on the list), the windows follow them.
    connect(&document_, &ProjectDocument::stageAboutToBeRemoved, this,
            [this](int position) { stageWindows_.erase(&document_.StageAt(position)); });
    connect(&document_, &ProjectDocument::projectAboutToBeReset, this,
            [this] { stageWindows_.clear(); });
    connect(&document_, &ProjectDocument::projectReset, this, &MainWindow::NewSettingsWindow);
    connect(&document_, &ProjectDocument::stageInserted, this, &MainWindow::RenumberStages);
    connect(&document_, &ProjectDocument::stageRemoved, this, &MainWindow::RenumberStages);
    connect(&document_, &ProjectDocument::stageMoved, this, &MainWindow::RenumberStages);
    connect(&document_, &ProjectDocument::projectReset, this, &MainWindow::RenumberStages);
    connect(&document_, &ProjectDocument::fileChanged, this, &MainWindow::ShowFileTitle);
    connect(&document_, &ProjectDocument::modifiedChanged, this, &QWidget::setWindowModified);
    connect(&document_, &ProjectDocument::projectHistoryChanged, this,
            &MainWindow::ShowProjectSteps);
    stageList_ = new StageListView(client);
    stageList_->setGeometry(0, 0, 185, 409);
    stageList_->setItemDelegate(new StageListDelegate(stageList_));
    stageList_->setModel(stageListModel_.get());
    stageList_->setAccessibleName(QStringLiteral("ステージ一覧"));
    connect(stageList_, &StageListView::DoubleClicked, this,
            [this] { RunCommand(this, [this] { editSelectedStage(); }); });
    connect(stageList_, &StageListView::OpenRequested, this,
            [this] { RunCommand(this, [this] { editSelectedStage(); }); });
    connect(stageList_, &StageListView::DeleteRequested, this,
            [this] { RunCommand(this, [this] { deleteSelectedStage(); }); });
    // After the drop has ended: the file manager waits for it, and adding may ask the user.
    connect(
        stageList_, &StageListView::PicturesDropped, this,
        [this](const QStringList& paths, const QStringList& others, int position) {
            RunCommand(this, [&] { AddStagesFromFiles(paths, position, others); });
        },
        Qt::QueuedConnection);
    setAcceptDrops(true);

    addStageButton_ = MakeButton(QStringLiteral("ステージの追加"), 0, &MainWindow::addStage);
    deleteStageButton_ =
        MakeButton(QStringLiteral("ステージの削除"), 32, &MainWindow::deleteSelectedStage);
    editStageButton_ =
        MakeButton(QStringLiteral("ステージの設定"), 64, &MainWindow::editSelectedStage);
    moveUpButton_ = MakeButton(QStringLiteral("↑"), 104, &MainWindow::moveSelectedStageUp);
    moveDownButton_ = MakeButton(QStringLiteral("↓"), 136, &MainWindow::moveSelectedStageDown);
    moveUpButton_->setAccessibleName(QStringLiteral("ステージを上へ移動"));
    moveDownButton_->setAccessibleName(QStringLiteral("ステージを下へ移動"));
    fileSettingsButton_ =
        MakeButton(QStringLiteral("ファイルの設定"), 176, &MainWindow::showFileSettings);
    setTabOrder(stageList_, addStageButton_);
    setTabOrder(addStageButton_, deleteStageButton_);
    setTabOrder(deleteStageButton_, editStageButton_);
    setTabOrder(editStageButton_, moveUpButton_);
    setTabOrder(moveUpButton_, moveDownButton_);
    setTabOrder(moveDownButton_, fileSettingsButton_);

    // The client area plus the menu bar, at first and at the smallest; only the height may grow.
    setFixedWidth(minimumSizeHint().width());
    resize(minimumSizeHint());

    NewSettingsWindow();
    ShowFileTitle();
    ShowProjectSteps();
    progressWindow_ = new ProgressWindow(this);

    recoveryCopy_ = std::make_unique<RecoveryCopy>(RecoveryFolder::Default(), [this] {
        const QString& path = document_.FilePath();
        return RecoveryCopy::Contents{document_.project().Snapshot(),
                                      path.isEmpty() ? document_.ProposedPath() : path};
    });
    connect(recoveryCopy_.get(), &RecoveryCopy::noCopyCanBeKept, this, [this](const Outcome& why) {
        Messages::Tell(this,
                       RecoveryTexts::NoRecoveryCopy(
                           NativePath::Readable(recoveryCopy_->FolderPath()), why.cause),
                       Messages::SWright());
    });
    // Whatever changed the project, the copy follows; once nothing differs from the file there
    // is nothing to recover.
    const auto changed = [this] {
        if (document_.IsModified())
            recoveryCopy_->Changed();
    };
    connect(&document_, &ProjectDocument::stageAreaChanged, this, changed);
    connect(&document_, &ProjectDocument::actionTextsChanged, this, changed);
    connect(&document_, &ProjectDocument::stageTextChanged, this, changed);
    connect(&document_, &ProjectDocument::stageHistoryChanged, this, changed);
    connect(&document_, &ProjectDocument::projectHistoryChanged, this, changed);
    connect(&document_, &ProjectDocument::settingsChanged, this, changed);
    connect(&document_, &ProjectDocument::modifiedChanged, this, [this](bool modified) {
        if (modified)
            recoveryCopy_->Changed();
        else
            recoveryCopy_->Discard();
    });
}

MainWindow::~MainWindow() {
    // A normal end: the copy goes with the editor. It asks the document for its contents.
    recoveryCopy_.reset();
    // The windows refer to the document, so they go first.
    stageWindows_.clear();
    settingsWindow_.reset();
    stageListModel_.reset();
}

QString MainWindow::currentFile() const {
    return document_.FilePath().isEmpty() ? kUntitled : document_.FilePath();
}

void MainWindow::ShowFileTitle() {
    // "[*]" is where Qt shows the mark of unsaved changes.
    setWindowTitle(
        (document_.FilePath().isEmpty() ? kUntitled : FileTitle(document_.FilePath())) +
        QStringLiteral("[*]"));
    setWindowModified(document_.IsModified());
}

void MainWindow::ShowProjectSteps() {
    const ProjectHistory& history = document_.projectHistory();
    const auto show = [](QAction* item, const QString& caption, const ProjectEdit* step) {
        item->setEnabled(step);
        // A step's name is no mnemonic.
        item->setText(step ? caption + QStringLiteral(": ") +
                                 QString(step->Name()).replace(QLatin1Char('&'),
                                                               QStringLiteral("&&"))
                           : caption);
    };
    show(undoMenuItem_, QStringLiteral("Undo(&U)"), history.NextUndo());
    show(redoMenuItem_, QStringLiteral("Redo(&R)"), history.NextRedo());
}

void MainWindow::ShareCommandsWith(QWidget& window) {
    window.addAction(saveMenuItem_);
}

QAction* MainWindow::MakeMenuItem(QMenu* menu, const QString& caption,
                                  QKeySequence::StandardKey key, void (MainWindow::*command)()) {
    QAction* action = menu->addAction(caption);
    action->setShortcuts(key);
    connect(action, &QAction::triggered, this,
            [this, command] { RunCommand(this, [this, command] { (this->*command)(); }); });
    return action;
}

QPushButton* MainWindow::MakeButton(const QString& caption, int top,
                                    void (MainWindow::*command)()) {
    auto* button = new QPushButton(caption, centralWidget());
    button->setGeometry(192, top, 89, 25);
    connect(button, &QPushButton::clicked, this,
            [this, command] { RunCommand(this, [this, command] { (this->*command)(); }); });
    return button;
}

StageWindow* MainWindow::stageWindow(int position) const {
    if (position < 0 || position >= document_.StageCount())
        return nullptr;
    const auto it = stageWindows_.find(&document_.StageAt(position));
    return it == stageWindows_.end() ? nullptr : it->second.get();
}

// Every clearing of the project gives a fresh, hidden settings window with the defaults.
void MainWindow::NewSettingsWindow() {
    settingsWindow_.reset();
    settingsWindow_ = std::make_unique<SettingsWindow>(document_, this);
    ShareCommandsWith(*settingsWindow_);
    // Its changes are the project's steps.
    settingsWindow_->addActions({undoMenuItem_, redoMenuItem_});
}

void MainWindow::ClearProject() {
    document_.Clear();
}

void MainWindow::RenumberStages() {
    for (int i = 0; i < document_.StageCount(); ++i)
        if (StageWindow* window = stageWindow(i))
            window->SetStageNumber(i + 1);
    stageList_->SelectPosition(-1);
}

bool MainWindow::AddStageFromFile(const QString& path, int position) {
    QByteArray bytes;
    if (!Messages::ReadPictureFile(this, path, bytes))
        return false;
    const Outcome added = document_.AddStageFromJpeg(std::move(bytes), position);
    switch (added.failure) {
    case Outcome::Failure::None:
        return true;
    case Outcome::Failure::NotJpeg:
        Messages::TellNotJpeg(this);
        return false;
    case Outcome::Failure::WrongPictureSize:
        Messages::Tell(this, Messages::WrongSizeText(), Messages::Stagewright());
        return false;
    default:
        ShowStandardError(this, added.reason);
        return false;
    }
}

bool MainWindow::AddStagesFromFiles(QStringList paths, int position,
                                    const QStringList& notPictures) {
    if (paths.size() == 1 && notPictures.isEmpty())
        return AddStageFromFile(paths.constFirst(), position);
    NameOrder::Sort(paths);
    std::vector<QByteArray> pictures;
    QStringList read;
    std::vector<std::pair<QString, QString>> refused; // path, why
    const auto refuse = [&](const QString& path, const QString& why) {
        refused.emplace_back(path, why);
    };
    for (const QString& path : notPictures)
        refuse(path, Messages::NotJpegText());
    for (const QString& path : paths) {
        QByteArray bytes;
        const Outcome::Failure failure = WholeFile::Read(path, bytes).failure;
        if (failure != Outcome::Failure::None) {
            refuse(path, Messages::PictureReadProblem(failure));
            continue;
        }
        pictures.push_back(std::move(bytes));
        read << path;
    }
    const std::vector<Outcome> outcomes =
        document_.AddStagesFromJpegs(std::move(pictures), position);
    // Named in the order of the names, whichever rule refused them.
    for (qsizetype i = 0; i < read.size(); ++i) {
        switch (outcomes[size_t(i)].failure) {
        case Outcome::Failure::None:
            break;
        case Outcome::Failure::NotJpeg:
            refuse(read[i], Messages::NotJpegText());
            break;
        case Outcome::Failure::WrongPictureSize:
            refuse(read[i], Messages::WrongSizeText());
            break;
        default:
            refuse(read[i], StandardErrorText(outcomes[size_t(i)].reason));
            break;
        }
    }
    if (!refused.empty()) {
        std::sort(refused.begin(), refused.end(),
                  [](const auto& a, const auto& b) { return NameOrder::Before(a.first, b.first); });
        QString text = QStringLiteral("次のファイルは追加できませんでした。\n");
        for (const auto& [path, why] : refused)
            text += QStringLiteral("\n%1: %2")
                        .arg(NativePath::Readable(QFileInfo(path).fileName()), why);
        Messages::Tell(this, text, Messages::Stagewright());
    }
    return refused.size() < size_t(paths.size() + notPictures.size());
}

void MainWindow::DeleteStage(int position) {
    if (position < 0 || position >= document_.StageCount())
        return;
    if (StageWindow* window = stageWindow(position))
        window->close();
    document_.RemoveStage(position);
}

void MainWindow::MoveStage(int from, int to) {
    document_.MoveStage(from, to);
}

bool MainWindow::MayDiscardChanges() {
    if (!document_.IsModified())
        return true;
    const QStringList choices{QStringLiteral("保存"), QStringLiteral("保存しない"),
                              QStringLiteral("キャンセル")};
    switch (Dialogs::Instance().Choose(this, QStringLiteral("変更を保存しますか？"),
                                       Messages::SWright(), choices)) {
    case 0:
        save();
        return !document_.IsModified();
    case 1:
        recoveryCopy_->Discard();
        return true;
    default:
        return false;
    }
}

void MainWindow::OfferRecovery() {
    QStringList setAside;
    std::vector<AbandonedCopy> copies = AbandonedCopy::FindIn(RecoveryFolder::Default(), setAside);
    if (!setAside.isEmpty())
        Messages::Tell(this, RecoveryTexts::UnsafeCopiesSetAside(setAside.join(u'\n')),
                       Messages::SWright());
    const QStringList choices{QStringLiteral("復元"), QStringLiteral("破棄"),
                              QStringLiteral("キャンセル")};
    for (AbandonedCopy& copy : copies) {
        const QString name = copy.OriginalPath().isEmpty()
                                 ? kUntitled
                                 : NativePath::Readable(QFileInfo(copy.OriginalPath()).fileName());
        const QString text =
            QStringLiteral("前回保存されなかった作業があります。復元しますか？\n\n%1\n%2")
                .arg(name, copy.WrittenAt().toLocalTime().toString(
                               QStringLiteral("yyyy/MM/dd HH:mm:ss")));
        switch (Dialogs::Instance().Choose(this, text, Messages::SWright(), choices)) {
        case 0: {
            if (!MayDiscardChanges())
                return;
            const Outcome opened = document_.OpenRecovered(copy.CopyPath(), copy.OriginalPath());
            if (!opened) {
                ShowOpenFailure(opened, copy.CopyPath());
                copy.SetAside();
                continue;
            }
            // The abandoned copy goes only once this editor's own holds the work.
            recoveryCopy_->WriteNow();
            recoveryCopy_->Flush();
            copy.Delete();
            return;
        }
        case 1:
            copy.Delete();
            break;
        default:
            copy.Release();
            break;
        }
    }
}

void MainWindow::newProject() {
    if (!MayDiscardChanges())
        return;
    ClearProject();
    // A new project has no file yet: saving it must never replace the one open before.
    document_.SetFilePath(QString());
}

void MainWindow::quit() {
    close();
}

void MainWindow::undo() {
    document_.UndoProject();
}

void MainWindow::redo() {
    document_.RedoProject();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!MayDiscardChanges()) {
        event->ignore();
        return;
    }
    for (int i = 0; i < document_.StageCount(); ++i)
        if (StageWindow* window = stageWindow(i))
            window->close();
    settingsWindow_->close();
    QMainWindow::closeEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (DraggedProject(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QString path = DraggedProject(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // After the drop has ended, as with pictures dropped on the list.
    QMetaObject::invokeMethod(
        this,
        [this, path] {
            RunCommand(this, [&] {
                if (MayDiscardChanges())
                    OpenProject(path);
            });
        },
        Qt::QueuedConnection);
}

void MainWindow::addStage() {
    const int position = stageList_->SelectedPosition();
    const QStringList paths =
        Dialogs::Instance().OpenFiles(this, kPictureFilter, Dialogs::Folder::Pictures);
    if (paths.isEmpty())
        return;
    AddStagesFromFiles(paths, position);
}

void MainWindow::deleteSelectedStage() {
    const int position = stageList_->SelectedPosition();
    if (position < 0)
        return;
    if (!Dialogs::Instance().Message(this, QStringLiteral("本当に削除しますか？"),
                                     Messages::SWright(), Dialogs::Buttons::OkCancel))
        return;
    DeleteStage(position);
}

void MainWindow::editSelectedStage() {
    const int position = stageList_->SelectedPosition();
    if (position < 0 || position >= document_.StageCount())
        return;
    const Stage& stage = document_.StageAt(position);
    auto& window = stageWindows_[&stage];
    if (!window) {
        window = std::make_unique<StageWindow>(document_, stage, this);
        window->SetStageNumber(position + 1);
        ShareCommandsWith(*window);
    }
    BringBack(*window);
}

void MainWindow::showFileSettings() {
    if (!settingsWindow_->isVisible())
        PlaceBeside(*settingsWindow_);
    BringBack(*settingsWindow_);
}

void MainWindow::PlaceBeside(QWidget& window) const {
    // Sized now as showing it would size it, so that it is placed at the size it will have.
    if (!window.testAttribute(Qt::WA_Resized))
        window.adjustSize();
    const QSize frame = window.size().grownBy(FrameMargins(window));
    const QScreen* shown = screen();
    window.move(::PlaceBeside(frameGeometry(), frame, shown ? shown->availableGeometry() : QRect()));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The list takes the height the window is given.
    if (stageList_ && watched == centralWidget() && event->type() == QEvent::Resize)
        stageList_->resize(stageList_->width(), centralWidget()->height() - 3);
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::moveSelectedStageUp() {
    const int i = stageList_->SelectedPosition();
    if (i < 1)
        return;
    MoveStage(i, i - 1);
    stageList_->SelectPosition(i - 1);
}

void MainWindow::moveSelectedStageDown() {
    const int i = stageList_->SelectedPosition();
    if (i < 0 || i >= document_.StageCount() - 1)
        return;
    MoveStage(i, i + 1);
    stageList_->SelectPosition(i + 1);
}

void MainWindow::open() {
    if (!MayDiscardChanges())
        return;
    const QString path =
        Dialogs::Instance().OpenFile(this, kProjectFilter, Dialogs::Folder::Projects);
    if (path.isEmpty())
        return;
    OpenProject(path);
}

void MainWindow::OpenProject(const QString& path) {
    const Outcome opened = document_.Open(path, progressWindow_);
    progressWindow_->End();
    ShowOpenFailure(opened, path);
}

void MainWindow::ShowOpenFailure(const Outcome& opened, const QString& path) {
    using Failure = Outcome::Failure;
    switch (opened.failure) {
    case Failure::None:
        return;
    case Failure::CannotOpen:
        ShowStandardError(this,
                          QStringLiteral("ﾌｧｲﾙ %1 は開けません").arg(NativePath::Readable(path)));
        return;
    case Failure::Refused:
        Messages::Tell(this, QStringLiteral("このファイルは読めません。"), Messages::SWright());
        return;
    case Failure::OutOfMemory:
        ShowStandardError(this, QStringLiteral("Out of memory"));
        return;
    case Failure::CorruptPicture:
        // What decoding the picture raised, in the decoder's words.
        ShowStandardError(this, opened.cause.isEmpty() ? opened.reason : opened.cause);
        return;
    default:
        ShowStandardError(this, opened.reason);
        return;
    }
}

bool MainWindow::MaySave() {
    if (ProjectFiles::MaySave(project()).failure != Outcome::Failure::TooFewStages)
        return true;
    Messages::Tell(this, QStringLiteral("最低２つ以上のステージが必要です。"), Messages::SWright());
    return false;
}

void MainWindow::save() {
    if (!MaySave())
        return;
    if (document_.FilePath().isEmpty())
        saveAs();
    else
        SaveProject(document_.FilePath());
}

void MainWindow::saveAs() {
    if (!MaySave())
        return;
    const QString path =
        Dialogs::Instance().SaveFile(this, kProjectFilter,
                                     document_.ProposedPath().isEmpty() ? currentFile()
                                                                        : document_.ProposedPath(),
                                     QStringLiteral("zmk"));
    if (path.isEmpty())
        return;
    document_.SetFilePath(path);
    SaveProject(path);
}

void MainWindow::SaveProject(const QString& path) {
    using Failure = Outcome::Failure;
    const Outcome saved = document_.Save(path);
    switch (saved.failure) {
    case Failure::None:
        // The file is in place and the project counts as saved; only its durability is in doubt.
        if (!saved.reason.isEmpty())
            Messages::Tell(this, Messages::SavedButMayBeLostText(saved.cause),
                           Messages::SWright());
        return;
    // A folder's name is a file that cannot be created.
    case Failure::IsDirectory:
    case Failure::CannotCreate:
        Messages::Tell(this, WithCause(QStringLiteral("保存用ファイルのオープンに失敗しました。"),
                                       saved.cause),
                       Messages::SWright());
        return;
    // A stage read without its picture cannot be written: a failed write, the old file kept.
    default:
        Messages::Tell(this, WithCause(QStringLiteral("保存に失敗しました。"), saved.cause),
                       Messages::SWright());
        return;
    }
}
