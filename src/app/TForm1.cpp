/*
 * Builds the main window and carries out its commands on project_.Stages: add, delete, reorder,
 * open and save. The list widget holds only labels, which RenumberStages rebuilds, so a row number
 * is also an index into the vector and the selection must be set again after a change. Stage
 * windows live in a map keyed by the stage's address; they refer to their stage and are destroyed
 * before it. Commands from the menu, the buttons and the list pass through RunCommand, so a
 * standard exception thrown in one ends in an error box.
 */
#include "TForm1.h"

#include "Dialogs.h"
#include "SafeSave.h"
#include "StageListBox.h"
#include "StageListDelegate.h"
#include "StagewrightError.h"
#include "StandardError.h"
#include "TForm5.h"
#include "WholeFile.h"
#include "projectfile/ProjectFile.h"
#include "settings/TForm2.h"
#include "stage/TForm3.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>

namespace {
// Doubles as the mark for "no path yet": SaveS1Click compares currentFile_ with it.
const QString kUntitled = QStringLiteral("untitled");
const QString kStagewright = QStringLiteral("Stagewright");
const QString kSWright = QStringLiteral("SWright");
const QString kProjectFilter = QStringLiteral("Zanmoku File(*.zmk)|*.ZMK;*.zmk");

void Tell(QWidget* owner, const QString& text, const QString& caption) {
    Dialogs::Instance().Message(owner, text, caption);
}

// The caption for a file. Qt takes "[*]" in a title for the modified mark; doubled, it shows as
// written.
QString FileTitle(const QString& path) {
    return QFileInfo(path).fileName().replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}
} // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint) {
    // The menu must exist before the first MakeMenuItem call, which adds its action to it.
    FileF1 = menuBar()->addMenu(QStringLiteral("File(&F)"));
    NewN1 = MakeMenuItem(QStringLiteral("New(&N)"), &TForm1::NewN1Click);
    OpenO1 = MakeMenuItem(QStringLiteral("Open(&O)"), &TForm1::OpenO1Click);
    FileF1->addSeparator();
    SaveS1 = MakeMenuItem(QStringLiteral("Save(&S)"), &TForm1::SaveS1Click);
    SaveAsA1 = MakeMenuItem(QStringLiteral("SaveAs(&A)"), &TForm1::SaveAsA1Click);
    FileF1->addSeparator();
    QuitQ1 = MakeMenuItem(QStringLiteral("Quit(&Q)"), &TForm1::QuitQ1Click);

    auto* client = new QWidget(this);
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    StageList = new StageListBox(client);
    StageList->setGeometry(0, 0, 185, 409);
    // The items carry only text; the delegate gets each picture by row through this callback,
    // which gives null for a row without a stage.
    StageList->setItemDelegate(
        new StageListDelegate([this](int position) { return ThumbnailAt(position); }, StageList));
    connect(StageList, &StageListBox::DoubleClicked, this,
            [this] { RunCommand(this, [this] { BtnEditClick(); }); });
    connect(StageList, &StageListBox::Dropped, this,
            [this](QPoint point) { RunCommand(this, [this, point] { OnDroped(point); }); });

    BtnAdd = MakeButton(QStringLiteral("ステージの追加"), 0, &TForm1::BtnAddClick);
    BtnDel = MakeButton(QStringLiteral("ステージの削除"), 32, &TForm1::BtnDelClick);
    BtnEdit = MakeButton(QStringLiteral("ステージの設定"), 64, &TForm1::BtnEditClick);
    BtnUp = MakeButton(QStringLiteral("↑"), 104, &TForm1::BtnUpClick);
    BtnDown = MakeButton(QStringLiteral("↓"), 136, &TForm1::BtnDownClick);
    BtnProperty = MakeButton(QStringLiteral("ファイルの設定"), 176, &TForm1::BtnPropertyClick);
    // Each call puts its second widget right after its first, so the chain has to be built from
    // the top down.
    setTabOrder(StageList, BtnAdd);
    setTabOrder(BtnAdd, BtnDel);
    setTabOrder(BtnDel, BtnEdit);
    setTabOrder(BtnEdit, BtnUp);
    setTabOrder(BtnUp, BtnDown);
    setTabOrder(BtnDown, BtnProperty);

    // Fixed size: the client area plus the menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    currentFile_ = kUntitled;
    NewSettingsWindow();
    setWindowTitle(currentFile_);
    progressWindow_ = new TForm5(this);
}

// Takes things down in order of dependence: the rows whose delegate reads the thumbnails, each
// window with its stage, then the settings window, which was built on project_.Settings.
TForm1::~TForm1() {
    StageList->clear();
    while (!project_.Stages.empty())
        DestroyStage(0);
    settingsWindow_.reset();
}

QAction* TForm1::MakeMenuItem(const QString& caption, void (TForm1::*handler)()) {
    QAction* action = FileF1->addAction(caption);
    // The handler is copied into the lambda, and the signal's checked flag is dropped. RunCommand
    // catches what the handler throws before it can reach Qt's event loop.
    connect(action, &QAction::triggered, this,
            [this, handler] { RunCommand(this, [this, handler] { (this->*handler)(); }); });
    return action;
}

QPushButton* TForm1::MakeButton(const QString& caption, int top, void (TForm1::*handler)()) {
    // The parent is the central widget, so the constructor has to set that before it makes
    // buttons.
    auto* button = new QPushButton(caption, centralWidget());
    button->setGeometry(192, top, 89, 25);
    connect(button, &QPushButton::clicked, this,
            [this, handler] { RunCommand(this, [this, handler] { (this->*handler)(); }); });
    return button;
}

// Null means either a position without a stage or a stage whose window was never opened, so
// callers have to test the result.
TForm3* TForm1::StageWindow(int position) const {
    if (position < 0 || size_t(position) >= project_.Stages.size())
        return nullptr;
    const auto it = stageWindows_.find(project_.Stages[size_t(position)].get());
    return it == stageWindows_.end() ? nullptr : it->second.get();
}

// The pointer is borrowed from the stage and must not be kept across a change of the stage list.
const QImage* TForm1::ThumbnailAt(int position) const {
    if (position < 0 || size_t(position) >= project_.Stages.size())
        return nullptr;
    return &project_.Stages[size_t(position)]->ThumbNail();
}

// The position must name a stage; it is not checked here. Later stages move down by one, which is
// why emptying the project repeats position 0.
void TForm1::DestroyStage(size_t position) {
    // The window refers to its stage, so it goes first.
    stageWindows_.erase(project_.Stages[position].get());
    project_.Stages.erase(project_.Stages.begin() + ptrdiff_t(position));
}

void TForm1::NewSettingsWindow() {
    // The old window refers to the settings, so it goes before they are reset, and the new one is
    // built on the fresh values.
    settingsWindow_.reset();
    project_.Settings = FileSettings();
    settingsWindow_ = std::make_unique<TForm2>(project_.Settings, this);
}

void TForm1::ClearProject() {
    StageList->clear();
    while (!project_.Stages.empty())
        DestroyStage(0);
    NewSettingsWindow();
}

// Open windows survive this and only take their new number. The selection ends up empty, so a
// caller that wants one has to select after this call.
void TForm1::RenumberStages() {
    StageList->clear();
    for (size_t i = 0; i < project_.Stages.size(); ++i) {
        const int number = int(i) + 1;
        StageList->addItem(QStringLiteral("Stage%1").arg(number));
        if (TForm3* window = StageWindow(int(i)))
            window->SetStageNumber(number);
    }
    StageList->SelectPosition(-1);
}

// The new stage stays local until every check has passed, so a refusal or an exception leaves the
// project as it was.
bool TForm1::AddStageFromFile(const QString& path, int position) {
    QByteArray bytes;
    switch (WholeFile::Read(path, bytes)) {
    case WholeFile::Result::CannotOpen:
        Tell(this, QStringLiteral("そのファイルは開けません。"), kStagewright);
        return false;
    case WholeFile::Result::NoMemory:
        Tell(this, QStringLiteral("画像読み込みに必要なメモリが確保できません。"), kSWright);
        return false;
    case WholeFile::Result::ShortRead:
        Tell(this, QStringLiteral("画像読み込み時に矛盾が発生しました。"), kSWright);
        return false;
    case WholeFile::Result::Ok:
        break;
    }
    // A corrupt picture throws out of here; the stage is not in the project yet.
    auto stage = std::make_unique<Stage>();
    if (!stage->LoadPicture(bytes.constData(), bytes.size())) {
        Tell(this, QStringLiteral("JPEGファイルではありません。"), kSWright);
        return false;
    }
    // The first stage sets the size for those added later. If its right and bottom are 640 and
    // 480, a picture with 640 and 481 is refused.
    if (!project_.Stages.empty()) {
        const Rect& first = project_.Stages.front()->GetPictureRect();
        const Rect& added = stage->GetPictureRect();
        if (added.right != first.right || added.bottom != first.bottom) {
            Tell(this, QStringLiteral("画像のサイズが異なります。"), kStagewright);
            return false;
        }
    }
    // Without a selection position is -1 and the stage goes last. With three stages and position 1
    // it becomes Stage2, and the former Stage2 becomes Stage3.
    if (position < 0 || size_t(position) >= project_.Stages.size())
        project_.Stages.push_back(std::move(stage));
    else
        project_.Stages.insert(project_.Stages.begin() + position, std::move(stage));
    RenumberStages();
    return true;
}

void TForm1::DeleteStage(int position) {
    if (position < 0 || size_t(position) >= project_.Stages.size())
        return;
    // Closing comes first so that the window's close handling runs while its stage still exists.
    if (TForm3* window = StageWindow(position))
        window->close();
    DestroyStage(size_t(position));
    RenumberStages();
}

// Here to is the final index, counted after the removal. Moving 0 to 2 in A B C D leaves B C D,
// then gives B C A D. Only the owning pointer moves, so the stage keeps its address and its entry
// in stageWindows_.
void TForm1::MoveStage(int from, int to) {
    const int count = int(project_.Stages.size());
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    auto moved = std::move(project_.Stages[size_t(from)]);
    project_.Stages.erase(project_.Stages.begin() + from);
    project_.Stages.insert(project_.Stages.begin() + to, std::move(moved));
    RenumberStages();
}

void TForm1::NewN1Click() {
    ClearProject();
}

void TForm1::QuitQ1Click() {
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    for (size_t i = 0; i < project_.Stages.size(); ++i)
        if (TForm3* window = StageWindow(int(i)))
            window->close();
    // Used without a null test because the constructor and ClearProject both leave a settings
    // window in place.
    settingsWindow_->close();
    QMainWindow::closeEvent(event);
}

void TForm1::BtnAddClick() {
    // The new stage goes before the selected one, or last when nothing is selected.
    const int position = StageList->SelectedPosition();
    const QString path = Dialogs::Instance().OpenFile(
        this, QStringLiteral("JPEG Image(*.jpg)|*.JPG;*.jpg;*.JPEG;*.jpeg"));
    if (path.isEmpty())
        return;
    AddStageFromFile(path, position);
}

void TForm1::BtnDelClick() {
    const int position = StageList->SelectedPosition();
    if (position < 0)
        return;
    if (!Dialogs::Instance().Message(this, QStringLiteral("本当に削除しますか？"), kSWright,
                                     Dialogs::Buttons::OkCancel))
        return;
    DeleteStage(position);
}

void TForm1::BtnEditClick() {
    const int position = StageList->SelectedPosition();
    if (position < 0 || size_t(position) >= project_.Stages.size())
        return;
    Stage* stage = project_.Stages[size_t(position)].get();
    // This makes an empty slot for a stage opened for the first time; StageWindow returns null for
    // such a slot.
    auto& window = stageWindows_[stage];
    if (!window) {
        window = std::make_unique<TForm3>(*stage, this);
        window->SetStageNumber(position + 1);
    }
    // A window already open may be minimized or covered, so showing it is followed by raising and
    // activating it.
    window->show();
    window->raise();
    window->activateWindow();
}

void TForm1::BtnPropertyClick() {
    settingsWindow_->show();
    settingsWindow_->raise();
    settingsWindow_->activateWindow();
}

void TForm1::BtnUpClick() {
    const int i = StageList->SelectedPosition();
    // Covers both no selection (-1) and the first stage (0), which has nowhere to go.
    if (i < 1)
        return;
    MoveStage(i, i - 1);
    // MoveStage has cleared the selection; setting it to the new place lets repeated clicks carry
    // the same stage further.
    StageList->SelectPosition(i - 1);
}

void TForm1::BtnDownClick() {
    const int i = StageList->SelectedPosition();
    if (i < 0 || i >= int(project_.Stages.size()) - 1)
        return;
    MoveStage(i, i + 1);
    StageList->SelectPosition(i + 1);
}

// The stage being dragged is taken to be the selected one. A drop below the last row gives -1 as
// the target, which MoveStage turns down, so the order stays.
void TForm1::OnDroped(QPoint point) {
    const int from = StageList->SelectedPosition();
    const QModelIndex target = StageList->indexAt(point);
    const int to = target.isValid() ? target.row() : -1;
    MoveStage(from, to);
    StageList->SelectPosition(to);
}

void TForm1::OpenO1Click() {
    const QString path = Dialogs::Instance().OpenFile(this, kProjectFilter);
    if (path.isEmpty())
        return;
    OpenProject(path);
}

void TForm1::OpenProject(const QString& path) {
    // The old project goes before the file is examined, so a failed open ends with an empty
    // project and not the previous one.
    ClearProject();
    QFile file(path);
    // Only plain files: opening a FIFO would wait for a writer and hang the editor.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw StagewrightError(QStringLiteral("ﾌｧｲﾙ %1 は開けません").arg(path));
    bool read = false;
    try {
        read = ReadProject(file, project_, progressWindow_);
    } catch (...) {
        // Reading fills project_ in place and may have stopped halfway. The progress window is
        // ended and the partial stages dropped before the exception travels on to whoever reports
        // it.
        progressWindow_->End();
        ClearProject();
        throw;
    }
    progressWindow_->End();
    if (read) {
        // ClearProject built the settings window on default values, so it has to be refreshed from
        // the loaded ones. The title and currentFile_ change only on this path, after a successful
        // read.
        RenumberStages();
        settingsWindow_->ShowSettings();
        setWindowTitle(FileTitle(path));
        currentFile_ = path;
    } else {
        Tell(this, QStringLiteral("このファイルは読めません。"), kSWright);
        ClearProject();
    }
}

// Both save commands ask this first, so a project that is too small is refused before a file
// dialog opens.
bool TForm1::HasTwoStages() {
    if (project_.Stages.size() >= 2)
        return true;
    Tell(this, QStringLiteral("最低２つ以上のステージが必要です。"), kSWright);
    return false;
}

void TForm1::SaveS1Click() {
    if (!HasTwoStages())
        return;
    if (currentFile_ == kUntitled)
        SaveAsA1Click();
    else
        SaveProject(currentFile_);
}

void TForm1::SaveAsA1Click() {
    if (!HasTwoStages())
        return;
    const QString path =
        Dialogs::Instance().SaveFile(this, kProjectFilter, currentFile_, QStringLiteral("zmk"));
    if (path.isEmpty())
        return;
    setWindowTitle(FileTitle(path));
    currentFile_ = path;
    SaveProject(path);
}

void TForm1::SaveProject(const QString& path) {
    // The writer sees only a device, and SafeSave chooses what stands behind it. Success is
    // silent; the two failures have messages of their own.
    const SafeSave::Result result =
        SafeSave::Write(path, [this](QIODevice& device) { return WriteProject(device, project_); });
    if (result == SafeSave::Result::CannotCreate)
        Tell(this, QStringLiteral("保存用ファイルのオープンに失敗しました。"), kSWright);
    else if (result == SafeSave::Result::WriteFailed)
        Tell(this, QStringLiteral("保存に失敗しました。"), kSWright);
}
