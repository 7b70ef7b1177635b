#include "app/MainWindow.h"

#include "NewStage.h"
#include "ProjectFiles.h"
#include "app/BringBack.h"
#include "app/Dialogs.h"
#include "app/Messages.h"
#include "app/ProgressWindow.h"
#include "app/StageListDelegate.h"
#include "app/StageListModel.h"
#include "app/StageListView.h"
#include "app/StandardError.h"
#include "app/settings/SettingsWindow.h"
#include "app/stage/StageWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>

namespace {
const QString kUntitled = QStringLiteral("untitled");
const QString kProjectFilter = QStringLiteral("Zanmoku File(*.zmk)|*.ZMK;*.zmk");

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
    fileMenu_ = menuBar()->addMenu(QStringLiteral("File(&F)"));
    newMenuItem_ = MakeMenuItem(QStringLiteral("New(&N)"), &MainWindow::newProject);
    openMenuItem_ = MakeMenuItem(QStringLiteral("Open(&O)"), &MainWindow::open);
    fileMenu_->addSeparator();
    saveMenuItem_ = MakeMenuItem(QStringLiteral("Save(&S)"), &MainWindow::save);
    saveAsMenuItem_ = MakeMenuItem(QStringLiteral("SaveAs(&A)"), &MainWindow::saveAs);
    fileMenu_->addSeparator();
    quitMenuItem_ = MakeMenuItem(QStringLiteral("Quit(&Q)"), &MainWindow::quit);

    auto* client = new QWidget(this);
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    stageListModel_ = std::make_unique<StageListModel>(project_);
    // However the stage list changes (a command, a drop on the list), the windows follow it.
    const StageListModel* model = stageListModel_.get();
    connect(model, &StageListModel::rowsInserted, this, &MainWindow::RenumberStages);
    connect(model, &StageListModel::rowsRemoved, this, &MainWindow::RenumberStages);
    connect(model, &StageListModel::rowsMoved, this, &MainWindow::RenumberStages);
    connect(model, &StageListModel::modelReset, this, &MainWindow::RenumberStages);
    stageList_ = new StageListView(client);
    stageList_->setGeometry(0, 0, 185, 409);
    stageList_->setItemDelegate(new StageListDelegate(stageList_));
    stageList_->setModel(stageListModel_.get());
    connect(stageList_, &StageListView::DoubleClicked, this,
            [this] { RunCommand(this, [this] { editSelectedStage(); }); });

    addStageButton_ = MakeButton(QStringLiteral("ステージの追加"), 0, &MainWindow::addStage);
    deleteStageButton_ =
        MakeButton(QStringLiteral("ステージの削除"), 32, &MainWindow::deleteSelectedStage);
    editStageButton_ =
        MakeButton(QStringLiteral("ステージの設定"), 64, &MainWindow::editSelectedStage);
    moveUpButton_ = MakeButton(QStringLiteral("↑"), 104, &MainWindow::moveSelectedStageUp);
    moveDownButton_ = MakeButton(QStringLiteral("↓"), 136, &MainWindow::moveSelectedStageDown);
    fileSettingsButton_ =
        MakeButton(QStringLiteral("ファイルの設定"), 176, &MainWindow::showFileSettings);
    setTabOrder(stageList_, addStageButton_);
    setTabOrder(addStageButton_, deleteStageButton_);
    setTabOrder(deleteStageButton_, editStageButton_);
    setTabOrder(editStageButton_, moveUpButton_);
    setTabOrder(moveUpButton_, moveDownButton_);
    setTabOrder(moveDownButton_, fileSettingsButton_);

    // Fixed size: the client area plus the menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    currentFile_ = kUntitled;
    NewSettingsWindow();
    setWindowTitle(currentFile_);
    progressWindow_ = new ProgressWindow(this);
}

MainWindow::~MainWindow() {
    // The windows refer to their stages, so they go first.
    stageWindows_.clear();
    stageListModel_->ReplaceStages({});
    settingsWindow_.reset();
}

QAction* MainWindow::MakeMenuItem(const QString& caption, void (MainWindow::*command)()) {
    QAction* action = fileMenu_->addAction(caption);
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
    if (position < 0 || size_t(position) >= project_.Stages.size())
        return nullptr;
    const auto it = stageWindows_.find(project_.Stages[size_t(position)].get());
    return it == stageWindows_.end() ? nullptr : it->second.get();
}

void MainWindow::DestroyStage(size_t position) {
    // The window refers to its stage, so it goes first.
    stageWindows_.erase(project_.Stages[position].get());
    stageListModel_->TakeStage(int(position));
}

void MainWindow::NewSettingsWindow() {
    settingsWindow_.reset();
    project_.Settings = FileSettings();
    settingsWindow_ = std::make_unique<SettingsWindow>(project_.Settings, this);
}

void MainWindow::ClearProject() {
    // The windows refer to their stages, so they go first.
    stageWindows_.clear();
    stageListModel_->ReplaceStages({});
    NewSettingsWindow();
}

void MainWindow::RenumberStages() {
    for (size_t i = 0; i < project_.Stages.size(); ++i)
        if (StageWindow* window = stageWindow(int(i)))
            window->SetStageNumber(int(i) + 1);
    stageList_->SelectPosition(-1);
}

bool MainWindow::AddStageFromFile(const QString& path, int position) {
    QByteArray bytes;
    if (!Messages::ReadPictureFile(this, path, bytes))
        return false;
    std::unique_ptr<Stage> stage;
    const Outcome made = NewStage::FromJpeg(std::move(bytes), project_, stage);
    switch (made.failure) {
    case Outcome::Failure::None:
        stageListModel_->InsertStage(position, std::move(stage));
        return true;
    case Outcome::Failure::NotJpeg:
        Messages::TellNotJpeg(this);
        return false;
    case Outcome::Failure::WrongPictureSize:
        Messages::Tell(this, QStringLiteral("画像のサイズが異なります。"), Messages::Stagewright());
        return false;
    default:
        ShowStandardError(this, made.reason);
        return false;
    }
}

void MainWindow::DeleteStage(int position) {
    if (position < 0 || size_t(position) >= project_.Stages.size())
        return;
    if (StageWindow* window = stageWindow(position))
        window->close();
    DestroyStage(size_t(position));
}

void MainWindow::MoveStage(int from, int to) {
    stageListModel_->MoveStage(from, to);
}

void MainWindow::newProject() {
    ClearProject();
}

void MainWindow::quit() {
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    for (size_t i = 0; i < project_.Stages.size(); ++i)
        if (StageWindow* window = stageWindow(int(i)))
            window->close();
    settingsWindow_->close();
    QMainWindow::closeEvent(event);
}

void MainWindow::addStage() {
    const int position = stageList_->SelectedPosition();
    const QString path = Dialogs::Instance().OpenFile(
        this, QStringLiteral("JPEG Image(*.jpg)|*.JPG;*.jpg;*.JPEG;*.jpeg"));
    if (path.isEmpty())
        return;
    AddStageFromFile(path, position);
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
    if (position < 0 || size_t(position) >= project_.Stages.size())
        return;
    Stage* stage = project_.Stages[size_t(position)].get();
    auto& window = stageWindows_[stage];
    if (!window) {
        window = std::make_unique<StageWindow>(*stage, this);
        window->SetStageNumber(position + 1);
    }
    BringBack(*window);
}

void MainWindow::showFileSettings() {
    BringBack(*settingsWindow_);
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
    if (i < 0 || i >= int(project_.Stages.size()) - 1)
        return;
    MoveStage(i, i + 1);
    stageList_->SelectPosition(i + 1);
}

void MainWindow::open() {
    const QString path = Dialogs::Instance().OpenFile(this, kProjectFilter);
    if (path.isEmpty())
        return;
    OpenProject(path);
}

void MainWindow::OpenProject(const QString& path) {
    ClearProject();
    Project read;
    Outcome opened;
    try {
        opened = ProjectFiles::Open(path, read, progressWindow_);
    } catch (...) {
        progressWindow_->End();
        ClearProject();
        throw;
    }
    using Failure = Outcome::Failure;
    if (opened.failure == Failure::CannotOpen) {
        ShowStandardError(this, QStringLiteral("ﾌｧｲﾙ %1 は開けません").arg(path));
        return;
    }
    progressWindow_->End();
    switch (opened.failure) {
    case Failure::None:
        stageListModel_->ReplaceStages(std::move(read.Stages));
        project_.Settings = std::move(read.Settings);
        project_.FileKey = read.FileKey;
        settingsWindow_->ShowSettings();
        setWindowTitle(FileTitle(path));
        currentFile_ = path;
        return;
    case Failure::Refused:
        Messages::Tell(this, QStringLiteral("このファイルは読めません。"), Messages::SWright());
        ClearProject();
        return;
    case Failure::OutOfMemory:
        ClearProject();
        ShowStandardError(this, QStringLiteral("Out of memory"));
        return;
    default:
        ClearProject();
        ShowStandardError(this, opened.reason);
        return;
    }
}

bool MainWindow::MaySave() {
    if (ProjectFiles::MaySave(project_).failure != Outcome::Failure::TooFewStages)
        return true;
    Messages::Tell(this, QStringLiteral("最低２つ以上のステージが必要です。"), Messages::SWright());
    return false;
}

void MainWindow::save() {
    if (!MaySave())
        return;
    if (currentFile_ == kUntitled)
        saveAs();
    else
        SaveProject(currentFile_);
}

void MainWindow::saveAs() {
    if (!MaySave())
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
    using Failure = Outcome::Failure;
    const Outcome saved = ProjectFiles::Save(path, project_, &project_.FileKey);
    switch (saved.failure) {
    case Failure::None:
        return;
    // A folder's name is a file that cannot be created.
    case Failure::IsDirectory:
    case Failure::CannotCreate:
        Messages::Tell(this, QStringLiteral("保存用ファイルのオープンに失敗しました。"),
                       Messages::SWright());
        return;
    // A stage read without its picture cannot be written: a failed write, the old file kept.
    default:
        Messages::Tell(this, QStringLiteral("保存に失敗しました。"), Messages::SWright());
        return;
    }
}
