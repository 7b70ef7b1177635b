#pragma once

#include "MonkeyDialogs.h"
#include "Project.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

class MainWindow;
class ProjectDocument;
class QWidget;
class StageWindow;

// Plays seeded random user actions on the editor's real windows and checks, after each, that
// what the windows show agrees with the document, that the unsaved mark is right, that a saved
// file reads back as the project, and in the end that undoing every step gives back the project
// as it was opened.
class Monkey {
public:
    struct Options {
        uint64_t seed = 1;
        long actions = 1000;
        // With minutes, the run ends by time instead of by count.
        double minutes = 0;
        // Seconds between the process figures printed (0: none).
        int reportEvery = 0;
        bool verbose = false;
    };

    // A check that failed: the run stops there.
    struct Finding : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // root: a private folder for its files.
    Monkey(const Options& options, const QString& root);
    ~Monkey();

    // 0 when every check held; prints the seed and the action of a finding otherwise.
    int Run();
    long ActionsDone() const { return done_; }

private:
    using Action = void (Monkey::*)();
    struct Choice {
        const char* name;
        int weight;
        Action action;
    };

    // The editor.
    void StartEditor();
    void EndEditor();
    // The histories start from the project as it is now.
    void BeginHistories();
    MainWindow& Window() const { return *window_; }
    ProjectDocument& Document() const;

    // Fixtures.
    void MakeFiles();
    QString PictureFile(const QString& name, const QByteArray& bytes);

    // Answers for the dialogs.
    int Pick(int count);
    bool Chance(int percent) { return Pick(100) < percent; }
    QString ProjectToOpen();
    QString PictureToOpen(bool forProject);
    QStringList PicturesToOpen();
    QString ProjectToSave();
    int FillModal(QDialog& dialog);
    QAction* ChoosePopupItem(QMenu& menu);
    QString RandomText(bool multiLine);
    void Log(const QString& line);

    // The actions: the main window.
    void AddPictures();
    void DeleteStage();
    void MoveUp();
    void MoveDown();
    void EditStage();
    void ListKeys();
    void DropPictures();
    void DropProject();
    void NewProject();
    void OpenProject();
    void OpenRecent();
    void SaveProject();
    void SaveProjectAs();
    void UndoProject();
    void RedoProject();
    void ProjectKeys();
    void HelpItems();
    void Quit();
    void Crash();
    // Stage windows.
    StageWindow* SomeStageWindow();
    void ChooseMode();
    void MosaicOnly();
    void PenSize();
    void ZoomStage();
    void MouseGesture();
    void StageText();
    void StageTextKeys();
    void UndoStage();
    void RedoStage();
    void StepStage();
    void CloseStageWindow();
    // The settings window.
    QWidget& ShownSettings();
    void SettingsChoice();
    void SettingsText();
    void AboutPicture();
    void UndoRedoAll();

    // Checks.
    void Check();
    void CheckList();
    void CheckCaptions();
    void CheckStageWindows();
    void CheckSettings();
    void CheckUnsavedMark();
    void ReadBack(const QString& path);
    // Undoes every step of every history and compares with the project as opened; then redoes
    // them and compares with the project before.
    void CheckUndoAll(bool redoAfter);
    [[noreturn]] void Fail(const QString& what) const;
    void Note(const QString& finding);

    void SelectRow(int row);
    void AdvanceClock();
    void ReportFigures(double minutes);

    Options options_;
    QString root_;
    std::mt19937_64 random_;
    std::chrono::milliseconds clock_{0};
    std::unique_ptr<MainWindow> window_;
    MonkeyDialogs* dialogs_ = nullptr;
    std::unique_ptr<Dialogs> previousDialogs_;
    std::vector<Choice> choices_;
    int totalWeight_ = 0;
    long done_ = 0;
    QString current_; // the action being played, for a finding

    QString okFolder_;
    QString faultyFolder_;
    // Pictures by their size, then the ones that may never join.
    std::map<int, QStringList> picturesBySize_;
    QStringList badPictures_;
    QStringList projectNames_;
    QStringList brokenProjects_;
    QString starter_; // a project file made at the start
    // What each file written or read holds, as read back.
    std::map<QString, Project> files_;
    // The project as opened, when the histories began.
    Project asOpened_;
    bool historiesBegan_ = true;
    // The project came from a recovery copy: it differs from its file with no step to show.
    bool restored_ = false;
    QString noted_;
};
