#pragma once

#include "ProjectDocument.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QString>
#include <map>
#include <memory>

class QAction;
class QMenu;
class QPushButton;
class StageListModel;
class StageListView;
class SettingsWindow;
class StageWindow;
class ProgressWindow;
class RecoveryCopy;

// The main window: owns the project's document, the stage list and the File and Edit menus.
// The stage windows live beside the document's stages, created the first time a stage is shown
// and destroyed with the stage.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 287;
    static constexpr int kClientHeight = 412;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    ProjectDocument& document() { return document_; }
    const Project& project() const { return document_.project(); }
    // The file's path, or "untitled".
    QString currentFile() const;
    SettingsWindow* settingsWindow() const { return settingsWindow_.get(); }
    ProgressWindow* progressWindow() const { return progressWindow_; }
    // The copy kept of the project while it has unsaved changes.
    RecoveryCopy& recoveryCopy() const { return *recoveryCopy_; }
    // The window of the stage at position, or null when it was never shown.
    StageWindow* stageWindow(int position) const;

    QMenu* fileMenu() const { return fileMenu_; }
    QAction* newMenuItem() const { return newMenuItem_; }
    QAction* openMenuItem() const { return openMenuItem_; }
    QAction* saveMenuItem() const { return saveMenuItem_; }
    QAction* saveAsMenuItem() const { return saveAsMenuItem_; }
    QAction* quitMenuItem() const { return quitMenuItem_; }
    QMenu* editMenu() const { return editMenu_; }
    QAction* undoMenuItem() const { return undoMenuItem_; }
    QAction* redoMenuItem() const { return redoMenuItem_; }
    StageListView* stageList() const { return stageList_; }
    StageListModel* stageListModel() const { return stageListModel_.get(); }
    QPushButton* addStageButton() const { return addStageButton_; }
    QPushButton* deleteStageButton() const { return deleteStageButton_; }
    QPushButton* editStageButton() const { return editStageButton_; }
    QPushButton* moveUpButton() const { return moveUpButton_; }
    QPushButton* moveDownButton() const { return moveDownButton_; }
    QPushButton* fileSettingsButton() const { return fileSettingsButton_; }

    // The project's own operations; the commands below are built on them.
    void ClearProject();
    bool AddStageFromFile(const QString& path, int position);
    // Pictures chosen or dropped together, in the order of their names, as one step; each is
    // checked as one picture is, and the ones refused are named together in one message, with
    // the files dropped beside them that are no JPEG by name (notPictures). False when none was
    // added.
    bool AddStagesFromFiles(QStringList paths, int position, const QStringList& notPictures = {});
    void DeleteStage(int position);
    void MoveStage(int from, int to);
    void OpenProject(const QString& path);
    void SaveProject(const QString& path);

    // Before the project is discarded: when it has unsaved changes, asks whether to save them.
    // False when they are to be kept: the user cancelled, or chose to save and the save did not
    // happen (refused, cancelled or failed).
    bool MayDiscardChanges();
    // At start: offers the work that editors which ended without saving it left behind, newest
    // first, until the user restores one or has answered for each.
    void OfferRecovery();

    // The commands of the menus, the buttons and the list. The controls run each through the
    // standard error box.
    void newProject();
    void open();
    void save();
    void saveAs();
    void quit();
    void undo();
    void redo();
    void addStage();
    void deleteSelectedStage();
    void editSelectedStage();
    void moveSelectedStageUp();
    void moveSelectedStageDown();
    void showFileSettings();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A project file dropped onto the window is opened as Open opens one.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QPushButton* MakeButton(const QString& caption, int top, void (MainWindow::*command)());
    QAction* MakeMenuItem(QMenu* menu, const QString& caption, QKeySequence::StandardKey key,
                          void (MainWindow::*command)());
    // Gives the stage windows their numbers and leaves no stage selected; after every change
    // of the stage list.
    void RenumberStages();
    void NewSettingsWindow();
    // Moves a window that opens to the side of this one, inside the screen.
    void PlaceBeside(QWidget& window) const;
    void ShowFileTitle();
    void ShowProjectSteps();
    // Makes the commands that work from every window work from window too.
    void ShareCommandsWith(QWidget& window);
    // False, after telling the user, when the project may not be saved yet.
    bool MaySave();
    void ShowOpenFailure(const Outcome& failure, const QString& path);

    // Declared first so that it outlives the windows bound to it.
    ProjectDocument document_;
    std::unique_ptr<StageListModel> stageListModel_;
    std::map<const Stage*, std::unique_ptr<StageWindow>> stageWindows_;
    std::unique_ptr<SettingsWindow> settingsWindow_;
    ProgressWindow* progressWindow_ = nullptr;
    std::unique_ptr<RecoveryCopy> recoveryCopy_;

    QMenu* fileMenu_ = nullptr;
    QAction* newMenuItem_ = nullptr;
    QAction* openMenuItem_ = nullptr;
    QAction* saveMenuItem_ = nullptr;
    QAction* saveAsMenuItem_ = nullptr;
    QAction* quitMenuItem_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QAction* undoMenuItem_ = nullptr;
    QAction* redoMenuItem_ = nullptr;
    StageListView* stageList_ = nullptr;
    QPushButton* addStageButton_ = nullptr;
    QPushButton* deleteStageButton_ = nullptr;
    QPushButton* editStageButton_ = nullptr;
    QPushButton* moveUpButton_ = nullptr;
    QPushButton* moveDownButton_ = nullptr;
    QPushButton* fileSettingsButton_ = nullptr;
};
