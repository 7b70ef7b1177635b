#pragma once

#include "ProjectDocument.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

class FileCommands;
class ProgressWindow;
class QAction;
class QMenu;
class QPushButton;
class RecentFiles;
class RecoveryOffer;
class SessionEnd;
class SettingsWindow;
class StageCommands;
class StageListModel;
class StageListView;
class StageWindows;

// The main window: owns the project's document and builds the stage list, the buttons and the
// File, Edit and Help menus, wiring them to the commands kept beside it (FileCommands,
// StageCommands, HelpCommands, RecentFiles), to the stage windows (StageWindows) and to the
// recovery copy (RecoveryOffer); WindowPlaces places it. Its controls carry object names.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 287;
    static constexpr int kClientHeight = 412;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    ProjectDocument& document() { return document_; }
    const Project& project() const { return document_.project(); }

    // At start: the work left behind, then the file asked for.
    void OfferRecovery();
    bool MayDiscardChanges();
    void OpenProject(const QString& path);
    // SIGTERM, SIGHUP and SIGINT leave unsaved work in a recovery copy (see SessionEnd).
    void CatchEndSignals();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A project file dropped onto the window is opened as Open opens one.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Each control runs its command through the standard error box.
    QAction* MakeMenuItem(QMenu* menu, const char* name, const QString& caption,
                          QKeySequence::StandardKey key, std::function<void()> command);
    QPushButton* MakeButton(const char* name, const QString& caption, int top,
                            std::function<void()> command);
    void BuildRecentFilesMenu(QMenu* fileMenu);
    void BuildHelpMenu();
    void NewSettingsWindow();
    void ShowFileTitle();
    void ShowProjectSteps();

    void EditSelectedStage();
    void MoveSelectedStage(int by);
    void ShowFileSettings();

    // Declared first so that it outlives the windows bound to it.
    ProjectDocument document_;
    std::unique_ptr<StageListModel> stageListModel_;
    std::unique_ptr<StageWindows> stageWindows_;
    std::unique_ptr<SettingsWindow> settingsWindow_;
    ProgressWindow* progressWindow_ = nullptr;
    std::unique_ptr<RecoveryOffer> recovery_;
    std::unique_ptr<FileCommands> files_;
    std::unique_ptr<StageCommands> stages_;
    std::unique_ptr<SessionEnd> sessionEnd_;

    RecentFiles* recentFiles_ = nullptr;
    QAction* saveMenuItem_ = nullptr;
    QAction* undoMenuItem_ = nullptr;
    QAction* redoMenuItem_ = nullptr;
    StageListView* stageList_ = nullptr;
};
