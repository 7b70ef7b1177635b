#include "MainWindow.h"

#include "Dialogs.h"
#include "SafeSave.h"
#include "StageListBox.h"
#include "StageListDelegate.h"
#include "StagewrightError.h"
#include "StandardError.h"
#include "ProgressWindow.h"
#include "WholeFile.h"
#include "projectfile/ProjectFile.h"
#include "settings/SettingsWindow.h"
#include "stage/StageWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>

namespace {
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

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint) {
    FileF1 = menuBar()->addMenu(QStringLiteral("File(&F)"));
    NewN1 = MakeMenuItem(QStringLiteral("New(&N)"), &MainWindow::NewN1Click);
    OpenO1 = MakeMenuItem(QStringLiteral("Open(&O)"), &MainWindow::OpenO1Click);
    FileF1->addSeparator();
    SaveS1 = MakeMenuItem(QStringLiteral("Save(&S)"), &MainWindow::SaveS1Click);
    SaveAsA1 = MakeMenuItem(QStringLiteral("SaveAs(&A)"), &MainWindow::SaveAsA1Click);
    FileF1->addSeparator();
    QuitQ1 = MakeMenuItem(QStringLiteral("Quit(&Q)"), &MainWindow::QuitQ1Click);

    auto* client = new QWidget(this);
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    StageList = new StageListBox(client);
    StageList->setGeometry(0, 0, 185, 409);
    StageList->setItemDelegate(
        new StageListDelegate([this](int position) { return ThumbnailAt(position); }, StageList));
    connect(StageList, &StageListBox::DoubleClicked, this,
            [this] { RunCommand(this, [this] { BtnEditClick(); }); });
    connect(StageList, &StageListBox::Dropped, this,
            [this](QPoint point) { RunCommand(this, [this, point] { OnDroped(point); }); });

    BtnAdd = MakeButton(QStringLiteral("ステージの追加"), 0, &MainWindow::BtnAddClick);
    BtnDel = MakeButton(QStringLiteral("ステージの削除"), 32, &MainWindow::BtnDelClick);
    BtnEdit = MakeButton(QStringLiteral("ステージの設定"), 64, &MainWindow::BtnEditClick);
    BtnUp = MakeButton(QStringLiteral("↑"), 104, &MainWindow::BtnUpClick);
    BtnDown = MakeButton(QStringLiteral("↓"), 136, &MainWindow::BtnDownClick);
    BtnProperty = MakeButton(QStringLiteral("ファイルの設定"), 176, &MainWindow::BtnPropertyClick);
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
    progressWindow_ = new ProgressWindow(this);
}

MainWindow::~MainWindow() {
    StageList->clear();
    while (!project_.Stages.empty())
        DestroyStage(0);
    settingsWindow_.reset();
}

QAction* MainWindow::MakeMenuItem(const QString& caption, void (MainWindow::*handler)()) {
    QAction* action = FileF1->addAction(caption);
    connect(action, &QAction::triggered, this,
            [this, handler] { RunCommand(this, [this, handler] { (this->*handler)(); }); });
    return action;
}

QPushButton* MainWindow::MakeButton(const QString& caption, int top, void (MainWindow::*handler)()) {
    auto* button = new QPushButton(caption, centralWidget());
    button->setGeometry(192, top, 89, 25);
    connect(button, &QPushButton::clicked, this,
            [this, handler] { RunCommand(this, [this, handler] { (this->*handler)(); }); });
    return button;
}

StageWindow* MainWindow::stageWindow(int position) const {
    if (position < 0 || size_t(position) >= project_.Stages.size())
        return nullptr;
    const auto it = stageWindows_.find(project_.Stages[size_t(position)].get());
    return it == stageWindows_.end() ? nullptr : it->second.get();
}

const QImage* MainWindow::ThumbnailAt(int position) const {
    if (position < 0 || size_t(position) >= project_.Stages.size())
        return nullptr;
    return &project_.Stages[size_t(position)]->ThumbNail();
}

void MainWindow::DestroyStage(size_t position) {
    // The window refers to its stage, so it goes first.
    stageWindows_.erase(project_.Stages[position].get());
    project_.Stages.erase(project_.Stages.begin() + ptrdiff_t(position));
}

void MainWindow::NewSettingsWindow() {
    settingsWindow_.reset();
    project_.Settings = FileSettings();
    settingsWindow_ = std::make_unique<SettingsWindow>(project_.Settings, this);
}

void MainWindow::ClearProject() {
    StageList->clear();
    while (!project_.Stages.empty())
        DestroyStage(0);
    NewSettingsWindow();
}

void MainWindow::RenumberStages() {
    StageList->clear();
    for (size_t i = 0; i < project_.Stages.size(); ++i) {
        const int number = int(i) + 1;
        StageList->addItem(QStringLiteral("Stage%1").arg(number));
        if (StageWindow* window = stageWindow(int(i)))
            window->SetStageNumber(number);
    }
    StageList->SelectPosition(-1);
}

bool MainWindow::AddStageFromFile(const QString& path, int position) {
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
    if (!project_.Stages.empty()) {
        const Rect& first = project_.Stages.front()->GetPictureRect();
        const Rect& added = stage->GetPictureRect();
        if (added.right != first.right || added.bottom != first.bottom) {
            Tell(this, QStringLiteral("画像のサイズが異なります。"), kStagewright);
            return false;
        }
    }
    if (position < 0 || size_t(position) >= project_.Stages.size())
        project_.Stages.push_back(std::move(stage));
    else
        project_.Stages.insert(project_.Stages.begin() + position, std::move(stage));
    RenumberStages();
    return true;
}

void MainWindow::DeleteStage(int position) {
    if (position < 0 || size_t(position) >= project_.Stages.size())
        return;
    if (StageWindow* window = stageWindow(position))
        window->close();
    DestroyStage(size_t(position));
    RenumberStages();
}

void MainWindow::MoveStage(int from, int to) {
    const int count = int(project_.Stages.size());
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    auto moved = std::move(project_.Stages[size_t(from)]);
    project_.Stages.erase(project_.Stages.begin() + from);
    project_.Stages.insert(project_.Stages.begin() + to, std::move(moved));
    RenumberStages();
}

void MainWindow::NewN1Click() {
    ClearProject();
}

void MainWindow::QuitQ1Click() {
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    for (size_t i = 0; i < project_.Stages.size(); ++i)
        if (StageWindow* window = stageWindow(int(i)))
            window->close();
    settingsWindow_->close();
    QMainWindow::closeEvent(event);
}

void MainWindow::BtnAddClick() {
    const int position = StageList->SelectedPosition();
    const QString path = Dialogs::Instance().OpenFile(
        this, QStringLiteral("JPEG Image(*.jpg)|*.JPG;*.jpg;*.JPEG;*.jpeg"));
    if (path.isEmpty())
        return;
    AddStageFromFile(path, position);
}

void MainWindow::BtnDelClick() {
    const int position = StageList->SelectedPosition();
    if (position < 0)
        return;
    if (!Dialogs::Instance().Message(this, QStringLiteral("本当に削除しますか？"), kSWright,
                                     Dialogs::Buttons::OkCancel))
        return;
    DeleteStage(position);
}

void MainWindow::BtnEditClick() {
    const int position = StageList->SelectedPosition();
    if (position < 0 || size_t(position) >= project_.Stages.size())
        return;
    Stage* stage = project_.Stages[size_t(position)].get();
    auto& window = stageWindows_[stage];
    if (!window) {
        window = std::make_unique<StageWindow>(*stage, this);
        window->SetStageNumber(position + 1);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void MainWindow::BtnPropertyClick() {
    settingsWindow_->show();
    settingsWindow_->raise();
    settingsWindow_->activateWindow();
}

void MainWindow::BtnUpClick() {
    const int i = StageList->SelectedPosition();
    if (i < 1)
        return;
    MoveStage(i, i - 1);
    StageList->SelectPosition(i - 1);
}

void MainWindow::BtnDownClick() {
    const int i = StageList->SelectedPosition();
    if (i < 0 || i >= int(project_.Stages.size()) - 1)
        return;
    MoveStage(i, i + 1);
    StageList->SelectPosition(i + 1);
}

void MainWindow::OnDroped(QPoint point) {
    const int from = StageList->SelectedPosition();
    const QModelIndex target = StageList->indexAt(point);
    const int to = target.isValid() ? target.row() : -1;
    MoveStage(from, to);
    StageList->SelectPosition(to);
}

void MainWindow::OpenO1Click() {
    const QString path = Dialogs::Instance().OpenFile(this, kProjectFilter);
    if (path.isEmpty())
        return;
    OpenProject(path);
}

void MainWindow::OpenProject(const QString& path) {
    ClearProject();
    QFile file(path);
    // Only plain files: opening a FIFO would wait for a writer and hang the editor.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw StagewrightError(QStringLiteral("ﾌｧｲﾙ %1 は開けません").arg(path));
    bool read = false;
    try {
        read = ReadProject(file, project_, progressWindow_);
    } catch (...) {
        progressWindow_->End();
        ClearProject();
        throw;
    }
    progressWindow_->End();
    if (read) {
        RenumberStages();
        settingsWindow_->ShowSettings();
        setWindowTitle(FileTitle(path));
        currentFile_ = path;
    } else {
        Tell(this, QStringLiteral("このファイルは読めません。"), kSWright);
        ClearProject();
    }
}

bool MainWindow::HasTwoStages() {
    if (project_.Stages.size() >= 2)
        return true;
    Tell(this, QStringLiteral("最低２つ以上のステージが必要です。"), kSWright);
    return false;
}

void MainWindow::SaveS1Click() {
    if (!HasTwoStages())
        return;
    if (currentFile_ == kUntitled)
        SaveAsA1Click();
    else
        SaveProject(currentFile_);
}

void MainWindow::SaveAsA1Click() {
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

void MainWindow::SaveProject(const QString& path) {
    const SafeSave::Result result =
        SafeSave::Write(path, [this](QIODevice& device) { return WriteProject(device, project_); });
    if (result == SafeSave::Result::CannotCreate)
        Tell(this, QStringLiteral("保存用ファイルのオープンに失敗しました。"), kSWright);
    else if (result == SafeSave::Result::WriteFailed)
        Tell(this, QStringLiteral("保存に失敗しました。"), kSWright);
}
