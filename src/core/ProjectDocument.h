#pragma once

#include "Outcome.h"
#include "Project.h"
#include "ProjectEdit.h"
#include "Rect.h"
#include "StageRecord.h"
#include "stage/StageEdit.h"

#include <QObject>
#include <QString>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class ProgressObserver;

// The project being edited, as a document: the project, the file it came from (none while
// untitled), one undo history per stage and one for the project as a whole, and whether the
// project differs from what was last opened or saved.
//
// Every change goes through here, and each is announced, so that the windows repaint from what
// the document says changed and never keep their own idea of the project. Stages are named by
// the stage object itself (their positions change when stages move); every operation that takes
// one expects a stage of this document.
class ProjectDocument : public QObject {
    Q_OBJECT
public:
    explicit ProjectDocument(QObject* parent = nullptr);
    ~ProjectDocument() override;

    const Project& project() const { return project_; }
    int StageCount() const { return int(project_.Stages.size()); }
    // The stage at position, which must name one.
    const Stage& StageAt(int position) const { return *project_.Stages[size_t(position)]; }

    // The file the project was last opened from or saved to; empty while untitled.
    const QString& FilePath() const { return filePath_; }
    void SetFilePath(const QString& path);
    // Names the project after another file before it is written there (Save As): until a save
    // succeeds it differs from that file.
    void Rename(const QString& path);
    // The name to propose when an untitled project is saved: the file a restored copy was made
    // from, or empty.
    const QString& ProposedPath() const { return proposedPath_; }
    // Whether the project differs from what was last opened or saved: a step in a history
    // since, or a change that has no step yet (a gesture in progress, a stage added or moved,
    // a setting).
    bool IsModified() const { return modified_; }

    // Empties the project: no stage, default settings. The file and its key stay.
    void Clear();
    // Takes over a project read from path; nothing differs from the file then.
    void Replace(Project project, const QString& path);
    // Clears the project and reads the file at path into it; a file refused leaves it cleared
    // and untitled.
    Outcome Open(const QString& path, ProgressObserver* progress = nullptr);
    // Reads a copy kept of a project that was never saved (see RecoveryCopy) as a project that
    // differs from every file. With keepName (originalPath is there as it was when the copy was
    // made) it takes originalPath as its file; otherwise it is untitled, to be saved under
    // originalPath or another name.
    Outcome OpenRecovered(const QString& copyPath, const QString& originalPath, bool keepName);
    // Writes the project to path, which becomes its file; nothing differs from it then. A
    // failure leaves the file that was there, and the document, as they were.
    Outcome Save(const QString& path);

    // Stages, each change one step of the project's history. InsertStage puts the stage before
    // position (appends it for a position that names no stage) and returns where it went.
    int InsertStage(int position, std::unique_ptr<Stage> stage);
    // A stage of a JPEG picture's bytes, inserted so, when the picture may join the project.
    Outcome AddStageFromJpeg(QByteArray jpeg, int position);
    // Stages of several pictures, each checked as AddStageFromJpeg checks one (in an empty
    // project the first that joins sets the size), the ones that may join inserted in order
    // before position as one step. One outcome per picture, in the order given.
    std::vector<Outcome> AddStagesFromJpegs(std::vector<QByteArray> jpegs, int position);
    void RemoveStage(int position);
    // Moves the stage at from so that it ends at to; false, and nothing moves, unless both
    // name stages.
    bool MoveStage(int from, int to);

    // The file settings. Each change is a step of the project's history; typing on in one text
    // merges into the step before it until the user pauses.
    const FileSettings& Settings() const { return project_.Settings; }
    void SetRule(int index);
    void SetAdult(bool adult);
    void SetAboutText(const QByteArray& text);
    void SetUrl(const QByteArray& url);
    void SetPassword(const QByteArray& password);
    void SetAppearTiming(int index);
    void SetAppearPlace(int index);
    // As FileSettings::LoadAboutPicture with the appearance the user chose; a failure changes
    // nothing.
    Outcome LoadAboutPicture(const QByteArray& jpeg);
    void ClearAboutPicture();

    // A stage's changes while a gesture goes on; the gesture then ends with Record.
    void PaintMosaic(const Stage& stage, const Rect& box, bool value);
    void InsertAction(const Stage& stage, int position, const Rect& rect, const QByteArray& text);
    void RemoveAction(const Stage& stage, int position);
    // False, and nothing changes, unless both positions name action texts.
    bool RestackAction(const Stage& stage, int from, int to);
    void SetActionRect(const Stage& stage, int position, const Rect& rect);
    void SetActionText(const Stage& stage, int position, const QByteArray& text);
    // A finished gesture of the stage as one step of its history, made by the changes above;
    // null when in the end it changed nothing.
    void Record(const Stage& stage, std::unique_ptr<StageEdit> edit);

    // The stage text, as one step that merges with the typing before it.
    void SetStageText(const Stage& stage, const QByteArray& text);

    const StageHistory& History(const Stage& stage) const;
    // Takes back the stage's last step, or does again the last one taken back; false when
    // there was none.
    bool Undo(const Stage& stage);
    bool Redo(const Stage& stage);
    const ProjectHistory& projectHistory() const { return projectHistory_; }
    // Takes back the project's last step (a stage added, deleted or moved, a setting), or does
    // again the last one taken back; false when there was none.
    bool UndoProject();
    bool RedoProject();

    // Typing in a settings text merges into one step while the keys come closer than this.
    static constexpr std::chrono::milliseconds kTypingPause{1500};
    using Clock = std::function<std::chrono::milliseconds()>;
    // The time the pauses are measured with; a steady clock unless a test sets its own.
    void SetClock(Clock clock) { clock_ = std::move(clock); }

signals:
    // Picture coordinates, right and bottom exclusive.
    void stageAreaChanged(const Stage* stage, const Rect& area);
    // The stage's action texts changed (rectangles, texts, order); framesBefore holds the
    // rectangles they had before, front first, so that their old frames can be wiped.
    // Renumbered: positions changed (an action text added, deleted or restacked, even onto its
    // own place), and so every frame's number.
    void actionTextsChanged(const Stage* stage, const std::vector<Rect>& framesBefore,
                            bool renumbered);
    void stageTextChanged(const Stage* stage);
    // A step came or went, or was undone or redone.
    void stageHistoryChanged(const Stage* stage);

    void stageAboutToBeInserted(int position);
    void stageInserted(int position);
    void stageAboutToBeRemoved(int position);
    void stageRemoved(int position);
    void stageAboutToBeMoved(int from, int to);
    void stageMoved(int from, int to);
    // Every stage and the settings are replaced (cleared, or a file read).
    void projectAboutToBeReset();
    void projectReset();

    void settingsChanged();
    // A step of the project's history came or went, or was undone or redone.
    void projectHistoryChanged();
    // A step of the project's history undone or redone put back or moved the stage now at
    // position (after projectHistoryChanged).
    void stageStepped(int position);
    // Beside each of the signals above but the ones before a change: for those that only need
    // to know that something changed.
    void changed();
    void fileChanged(const QString& path);
    void modifiedChanged(bool modified);

private:
    friend class ProjectStepAccess;

    StageRecord& RecordOf(const Stage& stage);
    const StageRecord& RecordOf(const Stage& stage) const;
    Stage& Editable(const Stage& stage);
    std::vector<Rect> Frames(const Stage& stage) const;
    // A gesture changed the stage.
    void GestureChanged(const Stage& stage);
    void Applied(const Stage& stage, const StageEdit& edit, const std::vector<Rect>& framesBefore);
    void UpdateStage(StageRecord& record);
    void UpdateModified();
    void ResetHistories();
    // Takes back (back) or does again the project's next step.
    bool StepProject(bool back);
    // The changes the project's steps make, announced like any other but recording nothing.
    void PutStage(int position, std::unique_ptr<Stage> stage, StageRecord record);
    std::unique_ptr<Stage> TakeStageOut(int position, StageRecord& record);
    // Puts the stages side by side before position (at the end for a position that names no
    // stage), as one step; returns where the first went.
    int InsertStages(int position, std::vector<std::unique_ptr<Stage>> stages);
    void MoveStageTo(int from, int to);
    void ApplySettings(const FileSettings& settings);
    void PushProjectStep(std::unique_ptr<ProjectEdit> step);
    // Changes one setting through change, as one step when it changed anything.
    template <class Change>
    void ChangeSetting(ProjectStep setting, Change change);
    void MarkSaved(const QString& path, const std::array<uint8_t, 2>& fileKey);

    Project project_;
    QString filePath_;
    QString proposedPath_;
    std::unordered_map<const Stage*, StageRecord> records_;
    ProjectHistory projectHistory_;
    Clock clock_;
    // The project differs from its file with no step to show for it.
    bool changedWithoutStep_ = false;
    // Stages whose history is away from the saved state or that a gesture is changing.
    int differingStages_ = 0;
    bool modified_ = false;
};
