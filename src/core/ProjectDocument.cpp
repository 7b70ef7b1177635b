/*
 * Changes the open project, tells of it by signals and keeps steps to take changes back. Two
 * levels of history work side by side: projectHistory_ for the list of stages and the settings,
 * and one history in each stage's record for edits inside that stage. Edits of a gesture change
 * the stage at once, and Record then closes them with a single step. Whether the project is
 * modified follows from the project history's clean position, a count of differing stages and a
 * flag for changes no step holds.
 */
#include "ProjectDocument.h"

#include "NewStage.h"
#include "ProjectFiles.h"
#include "ProjectStepAccess.h"
#include "ProjectSteps.h"

#include <utility>

ProjectDocument::ProjectDocument(QObject* parent)
    : QObject(parent), clock_([] {
          // A steady clock never runs backward, so setting the system's time cannot disturb the
          // times given to setting steps.
          return std::chrono::duration_cast<std::chrono::milliseconds>(
              std::chrono::steady_clock::now().time_since_epoch());
      }) {
    // Connected first, so changed() comes right beside each of them.
    connect(this, &ProjectDocument::stageAreaChanged, this, &ProjectDocument::changed);
    connect(this, &ProjectDocument::actionTextsChanged, this, &ProjectDocument::changed);
    connect(this, &ProjectDocument::stageTextChanged, this, &ProjectDocument::changed);
    connect(this, &ProjectDocument::stageHistoryChanged, this, &ProjectDocument::changed);
    connect(this, &ProjectDocument::stageInserted, this, &ProjectDocument::changed);
    connect(this, &ProjectDocument::stageRemoved, this, &ProjectDocument::changed);
    connect(this, &ProjectDocument::stageMoved, this, &ProjectDocument::changed);
    connect(this, &ProjectDocument::projectReset, this, &ProjectDocument::changed);
    connect(this, &ProjectDocument::settingsChanged, this, &ProjectDocument::changed);
    connect(this, &ProjectDocument::projectHistoryChanged, this, &ProjectDocument::changed);
}

ProjectDocument::~ProjectDocument() = default;

// Records are keyed by the stage's address, so a stage keeps its record when it moves in the list.
// For a stage that is not in the project, at() throws std::out_of_range.
StageRecord& ProjectDocument::RecordOf(const Stage& stage) {
    return records_.at(&stage);
}

const StageRecord& ProjectDocument::RecordOf(const Stage& stage) const {
    return records_.at(&stage);
}

// The stages are the document's own, made non-const; the record proves the stage is one of them.
Stage& ProjectDocument::Editable(const Stage& stage) {
    (void)RecordOf(stage);
    return const_cast<Stage&>(stage);
}

// Copies where the action texts stand. Callers take this before an edit, so that
// actionTextsChanged can carry the old frames while the stage already holds the new ones.
std::vector<Rect> ProjectDocument::Frames(const Stage& stage) const {
    std::vector<Rect> frames;
    frames.reserve(stage.ActionTexts().size());
    for (const auto& action : stage.ActionTexts())
        frames.push_back(action->GetRect());
    return frames;
}

void ProjectDocument::SetFilePath(const QString& path) {
    // Cleared ahead of the early return, so that even setting the same path drops a proposed one.
    proposedPath_.clear();
    if (path == filePath_)
        return;
    filePath_ = path;
    emit fileChanged(filePath_);
}

void ProjectDocument::Rename(const QString& path) {
    if (path == filePath_) {
        SetFilePath(path);
        return;
    }
    SetFilePath(path);
    // A new name counts as a change that no step holds: undoing every step does not make the
    // project unmodified again, but MarkSaved or a reset does.
    changedWithoutStep_ = true;
    UpdateModified();
}

void ProjectDocument::UpdateModified() {
    // Any one of the three is enough, and the signal goes out only when the answer flips.
    const bool modified =
        changedWithoutStep_ || differingStages_ > 0 || !projectHistory_.IsClean();
    if (modified == modified_)
        return;
    modified_ = modified;
    emit modifiedChanged(modified_);
}

void ProjectDocument::UpdateStage(StageRecord& record) {
    const bool differs = record.gestureChanges || !record.history.IsClean();
    // record.differs remembers whether this stage is already in the count, so repeated calls count
    // it once. A stage going from clean to edited adds 1, and undoing back to its saved position
    // subtracts 1.
    if (differs != record.differs) {
        record.differs = differs;
        differingStages_ += differs ? 1 : -1;
    }
    UpdateModified();
}

void ProjectDocument::GestureChanged(const Stage& stage) {
    StageRecord& record = RecordOf(stage);
    // Later changes of the same gesture stop here, as the stage is already counted as differing
    // until Record or MarkSaved looks at it again.
    if (record.gestureChanges)
        return;
    record.gestureChanges = true;
    UpdateStage(record);
}

void ProjectDocument::ResetHistories() {
    records_.clear();
    // Indexing creates an empty record for each stage. Its new history starts clean, which is why
    // the count of differing stages can start at zero.
    for (const auto& stage : project_.Stages)
        records_[stage.get()];
    projectHistory_ = ProjectHistory();
    changedWithoutStep_ = false;
    differingStages_ = 0;
}

// Empties the stages and settings but leaves the file's path alone; Open sets or empties that
// afterwards.
void ProjectDocument::Clear() {
    emit projectAboutToBeReset();
    project_.Stages.clear();
    project_.Settings = FileSettings();
    ResetHistories();
    emit projectReset();
    emit settingsChanged();
    emit projectHistoryChanged();
    UpdateModified();
}

void ProjectDocument::Replace(Project project, const QString& path) {
    emit projectAboutToBeReset();
    project_ = std::move(project);
    // The records must match the new stages before projectReset goes out, since a listener that
    // asks for a stage's History would otherwise meet a missing record.
    ResetHistories();
    emit projectReset();
    emit settingsChanged();
    emit projectHistoryChanged();
    SetFilePath(path);
    UpdateModified();
}

Outcome ProjectDocument::Open(const QString& path, ProgressObserver* progress) {
    // The old project goes before the new one is read, so the two are not held in memory together.
    // A failed read therefore leaves an empty document, not the former one.
    Clear();
    Project read;
    const Outcome opened = ProjectFiles::Open(path, read, progress);
    if (opened)
        Replace(std::move(read), path);
    else
        SetFilePath(QString()); // what is left is no file's content
    return opened;
}

Outcome ProjectDocument::OpenRecovered(const QString& copyPath, const QString& originalPath,
                                       bool keepName) {
    const Outcome opened = Open(copyPath);
    if (!opened)
        return opened;
    const bool named = keepName && !originalPath.isEmpty();
    // SetFilePath clears the proposed path, so the proposal has to be set after it. With keepName
    // false and an original a.zmk, the document has no path and proposes a.zmk.
    SetFilePath(named ? originalPath : QString());
    proposedPath_ = named ? QString() : originalPath;
    // Set after Open, whose reset clears it: recovered content counts as modified from the start,
    // though its histories are empty.
    changedWithoutStep_ = true;
    UpdateModified();
    return opened;
}

Outcome ProjectDocument::Save(const QString& path) {
    std::array<uint8_t, 2> key{};
    const Outcome saved = ProjectFiles::Save(path, project_, &key);
    // A failed save leaves the key, the path and the clean positions as they were, so the project
    // still counts as modified if it did before.
    if (saved)
        MarkSaved(path, key);
    return saved;
}

void ProjectDocument::MarkSaved(const QString& path, const std::array<uint8_t, 2>& fileKey) {
    project_.FileKey = fileKey;
    // The count is built anew from zero in the loop, together with each record's differs, so that
    // the two agree.
    differingStages_ = 0;
    for (auto& [stage, record] : records_) {
        record.history.SetClean();
        // A gesture still under way has changes that no step holds yet, so its stage goes on
        // counting as differing after the save.
        record.differs = record.gestureChanges;
        differingStages_ += record.differs ? 1 : 0;
    }
    projectHistory_.SetClean();
    changedWithoutStep_ = false;
    SetFilePath(path);
    UpdateModified();
}

void ProjectDocument::PushProjectStep(std::unique_ptr<ProjectEdit> step) {
    projectHistory_.Push(std::move(step));
    UpdateModified();
    emit projectHistoryChanged();
}

// Puts a stage in without pushing a step, for new stages and for steps being undone or redone
// alike. A record that comes back with its stage brings its own history and its place in the count
// of differing stages.
void ProjectDocument::PutStage(int position, std::unique_ptr<Stage> stage, StageRecord record) {
    emit stageAboutToBeInserted(position);
    if (record.differs)
        ++differingStages_;
    // Done before the stage is moved away, while its address can still be read, and before
    // stageInserted, so that listeners find the record.
    records_[stage.get()] = std::move(record);
    project_.InsertStage(position, std::move(stage));
    emit stageInserted(position);
}

// The reverse of PutStage: the stage leaves together with its record, so that a later undo can
// restore its history too. position must name a stage, as the record found is used without a
// check.
std::unique_ptr<Stage> ProjectDocument::TakeStageOut(int position, StageRecord& record) {
    emit stageAboutToBeRemoved(position);
    std::unique_ptr<Stage> stage = project_.TakeStage(position);
    const auto it = records_.find(stage.get());
    if (it->second.differs)
        --differingStages_;
    record = std::move(it->second);
    records_.erase(it);
    emit stageRemoved(position);
    return stage;
}

void ProjectDocument::MoveStageTo(int from, int to) {
    emit stageAboutToBeMoved(from, to);
    project_.MoveStage(from, to);
    emit stageMoved(from, to);
}

void ProjectDocument::ApplySettings(const FileSettings& settings) {
    project_.Settings = settings;
    emit settingsChanged();
}

int ProjectDocument::InsertStage(int position, std::unique_ptr<Stage> stage) {
    std::vector<std::unique_ptr<Stage>> stages;
    stages.push_back(std::move(stage));
    return InsertStages(position, std::move(stages));
}

int ProjectDocument::InsertStages(int position, std::vector<std::unique_ptr<Stage>> stages) {
    const int count = StageCount();
    // Settled here because the step needs the real position: with three stages and position -1,
    // two new ones go in at 3 and 4.
    const int at = position < 0 || position >= count ? count : position;
    // Made while the vector still owns the stages; the loop below moves them out one by one. The
    // whole batch is one step, so one undo takes it back.
    std::unique_ptr<ProjectEdit> step = ProjectSteps::StagesAdded(at, stages);
    for (size_t i = 0; i < stages.size(); ++i)
        PutStage(at + int(i), std::move(stages[i]), StageRecord());
    PushProjectStep(std::move(step));
    return at;
}

Outcome ProjectDocument::AddStageFromJpeg(QByteArray jpeg, int position) {
    std::unique_ptr<Stage> stage;
    const Outcome made = NewStage::FromJpeg(std::move(jpeg), project_, stage);
    if (made)
        InsertStage(position, std::move(stage));
    return made;
}

std::vector<Outcome> ProjectDocument::AddStagesFromJpegs(std::vector<QByteArray> jpegs,
                                                         int position) {
    std::vector<Outcome> outcomes;
    std::vector<std::unique_ptr<Stage>> joining;
    for (QByteArray& jpeg : jpegs) {
        // In an empty project the first picture that succeeds sets the size for those after it: of
        // 800 x 600, 640 x 480 and 800 x 600, the second fails and the other two join. The
        // outcomes keep the order of the pictures given.
        const Stage* sizeFrom = !project_.Stages.empty() ? project_.Stages.front().get()
                                : !joining.empty()       ? joining.front().get()
                                                         : nullptr;
        std::unique_ptr<Stage> stage;
        outcomes.push_back(NewStage::FromJpeg(std::move(jpeg), sizeFrom, stage));
        if (stage)
            joining.push_back(std::move(stage));
    }
    if (!joining.empty())
        InsertStages(position, std::move(joining));
    return outcomes;
}

void ProjectDocument::RemoveStage(int position) {
    if (position < 0 || position >= StageCount())
        return;
    StageRecord record;
    std::unique_ptr<Stage> stage = TakeStageOut(position, record);
    // The step now owns the stage and its record, which keeps the stage's own undo history alive
    // while it is out of the project.
    PushProjectStep(ProjectSteps::StageDeleted(position, std::move(stage), std::move(record)));
}

bool ProjectDocument::MoveStage(int from, int to) {
    const int count = StageCount();
    if (from < 0 || from >= count || to < 0 || to >= count)
        return false;
    // A move to the same place succeeds but makes no step and sends no signal.
    if (from == to)
        return true;
    MoveStageTo(from, to);
    PushProjectStep(ProjectSteps::StageMoved(from, to));
    return true;
}

// The one path for settings that can be undone: change is applied in place, then only the named
// setting is compared with its former value. If it is the same, there is neither a signal nor a
// step, so setting a value again does not make the project modified.
template <class Change>
void ProjectDocument::ChangeSetting(ProjectStep setting, Change change) {
    FileSettings before = project_.Settings;
    change(project_.Settings);
    if (ProjectSteps::SameSetting(setting, before, project_.Settings))
        return;
    emit settingsChanged();
    PushProjectStep(
        ProjectSteps::SettingChanged(setting, std::move(before), project_.Settings, clock_()));
}

void ProjectDocument::SetRule(int index) {
    ChangeSetting(ProjectStep::Rule, [&](FileSettings& s) { s.SetRule(index); });
}

void ProjectDocument::SetAdult(bool adult) {
    ChangeSetting(ProjectStep::Adult, [&](FileSettings& s) { s.SetAdult(adult); });
}

void ProjectDocument::SetAboutText(const QByteArray& text) {
    ChangeSetting(ProjectStep::AboutText, [&](FileSettings& s) { s.SetAboutText(text); });
}

void ProjectDocument::SetUrl(const QByteArray& url) {
    ChangeSetting(ProjectStep::Url, [&](FileSettings& s) { s.SetUrl(url); });
}

void ProjectDocument::SetPassword(const QByteArray& password) {
    ChangeSetting(ProjectStep::Password, [&](FileSettings& s) { s.SetPassword(password); });
}

void ProjectDocument::SetAppearTiming(int index) {
    ChangeSetting(ProjectStep::AppearTiming, [&](FileSettings& s) { s.SetAppearTiming(index); });
}

void ProjectDocument::SetAppearPlace(int index) {
    ChangeSetting(ProjectStep::AppearPlace, [&](FileSettings& s) { s.SetAppearPlace(index); });
}

Outcome ProjectDocument::LoadAboutPicture(const QByteArray& jpeg) {
    Outcome loaded;
    // The lambda runs before ChangeSetting returns, so loaded is filled by then. A load that
    // leaves the picture as it was makes no step, and the caller learns of the failure from the
    // outcome alone.
    ChangeSetting(ProjectStep::LoadAboutPicture, [&](FileSettings& s) {
        loaded = s.LoadAboutPicture(jpeg.constData(), jpeg.size(), s.AppearFlags());
    });
    return loaded;
}

void ProjectDocument::ClearAboutPicture() {
    if (project_.Settings.AboutJpeg().isEmpty()) {
        // The shown picture turns white even when there was none to drop.
        project_.Settings.ClearAboutPicture();
        emit settingsChanged();
        // Leaves without a step, as there is no picture data that an undo could bring back.
        return;
    }
    ChangeSetting(ProjectStep::ClearAboutPicture, [](FileSettings& s) { s.ClearAboutPicture(); });
}

bool ProjectDocument::UndoProject() { return StepProject(true); }

bool ProjectDocument::RedoProject() { return StepProject(false); }

bool ProjectDocument::StepProject(bool back) {
    // This already moves the history's position, so UpdateModified below sees the new one.
    ProjectEdit* step = back ? projectHistory_.StepBack() : projectHistory_.StepForward();
    if (!step)
        return false;
    // The first stage the step puts back or moves is the one it is about.
    int touched = -1;
    const auto touch = [&touched](int position) {
        if (touched < 0)
            touched = position;
    };
    // These connections last for this step only and catch the signals that PutStage and
    // MoveStageTo send while it runs. A step that puts stages in at 2 and then 3 reports 2.
    const QMetaObject::Connection inserted = connect(this, &ProjectDocument::stageInserted, touch);
    const QMetaObject::Connection moved =
        connect(this, &ProjectDocument::stageMoved, [&touch](int, int to) { touch(to); });
    ProjectStepAccess access(*this);
    back ? step->Undo(access) : step->Redo(access);
    // Both must go before the return, because they refer to touched, a local variable.
    disconnect(inserted);
    disconnect(moved);
    UpdateModified();
    emit projectHistoryChanged();
    // Stays at -1 for a step that only takes stages out or changes settings, and then no stage is
    // announced.
    if (touched >= 0)
        emit stageStepped(touched);
    return true;
}

// Steps reach the document through these forwarders. The methods behind them send the signals and,
// for stages put in or taken out, keep the records, but push no step, so undoing does not add to
// the history.
void ProjectStepAccess::PutStage(int position, std::unique_ptr<Stage> stage, StageRecord record) {
    document_.PutStage(position, std::move(stage), std::move(record));
}

std::unique_ptr<Stage> ProjectStepAccess::TakeStageOut(int position, StageRecord& record) {
    return document_.TakeStageOut(position, record);
}

void ProjectStepAccess::MoveStageTo(int from, int to) { document_.MoveStageTo(from, to); }

void ProjectStepAccess::ApplySettings(const FileSettings& settings) {
    document_.ApplySettings(settings);
}

void ProjectDocument::PaintMosaic(const Stage& stage, const Rect& box, bool value) {
    Editable(stage).PaintMosaic(box, value);
    // Marks the change as part of a gesture; no step exists until Record is called with the edit.
    GestureChanged(stage);
    emit stageAreaChanged(&stage, PenDisc::Area(box));
}

void ProjectDocument::InsertAction(const Stage& stage, int position, const Rect& rect,
                                   const QByteArray& text) {
    std::vector<Rect> before = Frames(stage);
    Editable(stage).InsertAction(position, std::make_unique<ActionText>(rect, text));
    GestureChanged(stage);
    // The last argument is true where positions may have changed, as here, where the action texts
    // after the new one shift by one. Changing only a frame or a text passes false.
    emit actionTextsChanged(&stage, before, true);
}

void ProjectDocument::RemoveAction(const Stage& stage, int position) {
    if (!stage.ActionAt(position))
        return;
    std::vector<Rect> before = Frames(stage);
    Editable(stage).TakeAction(position);
    GestureChanged(stage);
    emit actionTextsChanged(&stage, before, true);
}

bool ProjectDocument::RestackAction(const Stage& stage, int from, int to) {
    std::vector<Rect> before = Frames(stage);
    if (!Editable(stage).RestackAction(from, to))
        return false;
    // Restacking to the same place still sends the signal and returns true, but does not make the
    // stage count as changed.
    if (from != to)
        GestureChanged(stage);
    emit actionTextsChanged(&stage, before, true);
    return true;
}

void ProjectDocument::SetActionRect(const Stage& stage, int position, const Rect& rect) {
    const ActionText* action = stage.ActionAt(position);
    // An unknown position or an equal frame ends here, before the stage is marked as changed.
    if (!action || action->GetRect() == rect)
        return;
    std::vector<Rect> before = Frames(stage);
    Editable(stage).SetActionRect(position, rect);
    GestureChanged(stage);
    emit actionTextsChanged(&stage, before, false);
}

void ProjectDocument::SetActionText(const Stage& stage, int position, const QByteArray& text) {
    const ActionText* action = stage.ActionAt(position);
    if (!action || action->GetText() == text)
        return;
    std::vector<Rect> before = Frames(stage);
    Editable(stage).SetActionText(position, text);
    GestureChanged(stage);
    emit actionTextsChanged(&stage, before, false);
}

// Ends a gesture by turning its changes into one step. A null edit stands for a gesture with
// nothing to keep: the mark is taken off, and the stage differs only if its history does.
void ProjectDocument::Record(const Stage& stage, std::unique_ptr<StageEdit> edit) {
    StageRecord& record = RecordOf(stage);
    record.gestureChanges = false;
    // Read before the move below, which leaves edit null.
    const bool stepped = edit != nullptr;
    record.history.Push(std::move(edit));
    UpdateStage(record);
    if (stepped)
        emit stageHistoryChanged(&stage);
}

void ProjectDocument::SetStageText(const Stage& stage, const QByteArray& text) {
    if (stage.StageText() == text)
        return;
    // Built before the text is replaced, because it needs the old text as well as the new. This
    // change is no gesture, so its step is pushed right here.
    std::unique_ptr<StageEdit> edit = StageTextEdit(stage.StageText(), text);
    Editable(stage).SetStageText(text);
    StageRecord& record = RecordOf(stage);
    record.history.Push(std::move(edit));
    UpdateStage(record);
    emit stageTextChanged(&stage);
    emit stageHistoryChanged(&stage);
}

const StageHistory& ProjectDocument::History(const Stage& stage) const {
    return RecordOf(stage).history;
}

// Tells listeners what an undone or redone edit changed, by the same signals as the first time.
// The history has already moved, so the modified state is brought up to date before any of them
// goes out.
void ProjectDocument::Applied(const Stage& stage, const StageEdit& edit,
                              const std::vector<Rect>& framesBefore) {
    StageRecord& record = RecordOf(stage);
    UpdateStage(record);
    switch (edit.Changes()) {
    case StageEdit::Part::Mask:
        emit stageAreaChanged(&stage, edit.MaskArea());
        break;
    case StageEdit::Part::ActionTexts:
    case StageEdit::Part::ActionOrder:
        emit actionTextsChanged(&stage, framesBefore,
                                edit.Changes() == StageEdit::Part::ActionOrder);
        break;
    case StageEdit::Part::StageText:
        emit stageTextChanged(&stage);
        break;
    }
    emit stageHistoryChanged(&stage);
}

bool ProjectDocument::Undo(const Stage& stage) {
    // Must be taken first, as the next line already changes the stage.
    const std::vector<Rect> before = Frames(stage);
    const StageEdit* edit = RecordOf(stage).history.Undo(Editable(stage));
    if (edit)
        Applied(stage, *edit, before);
    return edit;
}

bool ProjectDocument::Redo(const Stage& stage) {
    const std::vector<Rect> before = Frames(stage);
    const StageEdit* edit = RecordOf(stage).history.Redo(Editable(stage));
    // Null means there was nothing to do again; no signal is sent and the result is false.
    if (edit)
        Applied(stage, *edit, before);
    return edit;
}
