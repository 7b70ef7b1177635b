#pragma once

#include "Project.h"

#include <QMainWindow>
#include <QString>
#include <map>
#include <memory>

class QAction;
class QMenu;
class QPushButton;
class StageListBox;
class SettingsWindow;
class StageWindow;
class ProgressWindow;

// The main window: owns the project, the stage list and the File menu. The stage windows live
// beside Project::Stages, created the first time a stage is shown and destroyed with the stage.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 287;
    static constexpr int kClientHeight = 412;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    Project& GetProject() { return project_; }
    const QString& CurrentFile() const { return currentFile_; }
    SettingsWindow* settingsWindow() const { return settingsWindow_.get(); }
    ProgressWindow* progressWindow() const { return progressWindow_; }
    // The window of the stage at position, or null when it was never shown.
    StageWindow* stageWindow(int position) const;

    void ClearProject();
    void RenumberStages();
    bool AddStageFromFile(const QString& path, int position);
    void DeleteStage(int position);
    void MoveStage(int from, int to);
    void OpenProject(const QString& path);
    void SaveProject(const QString& path);

    // Commands, each run through the standard error box.
    void NewN1Click();
    void OpenO1Click();
    void SaveS1Click();
    void SaveAsA1Click();
    void QuitQ1Click();
    void BtnAddClick();
    void BtnDelClick();
    void BtnEditClick();
    void BtnUpClick();
    void BtnDownClick();
    void BtnPropertyClick();
    void OnDroped(QPoint point);

    QMenu* FileF1 = nullptr;
    QAction* NewN1 = nullptr;
    QAction* OpenO1 = nullptr;
    QAction* SaveS1 = nullptr;
    QAction* SaveAsA1 = nullptr;
    QAction* QuitQ1 = nullptr;
    StageListBox* StageList = nullptr;
    QPushButton* BtnAdd = nullptr;
    QPushButton* BtnDel = nullptr;
    QPushButton* BtnEdit = nullptr;
    QPushButton* BtnUp = nullptr;
    QPushButton* BtnDown = nullptr;
    QPushButton* BtnProperty = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* MakeButton(const QString& caption, int top, void (MainWindow::*handler)());
    QAction* MakeMenuItem(const QString& caption, void (MainWindow::*handler)());
    const QImage* ThumbnailAt(int position) const;
    void DestroyStage(size_t position);
    void NewSettingsWindow();
    bool HasTwoStages();

    // Declared first so that it outlives the windows bound to it.
    Project project_;
    QString currentFile_;
    std::map<const Stage*, std::unique_ptr<StageWindow>> stageWindows_;
    std::unique_ptr<SettingsWindow> settingsWindow_;
    ProgressWindow* progressWindow_ = nullptr;
};
