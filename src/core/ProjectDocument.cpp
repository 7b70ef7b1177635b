#include "ProjectDocument.h"

#include "NewStage.h"
#include "ProjectFiles.h"

#include <utility>

ProjectDocument::ProjectDocument(QObject* parent)
    : QObject(parent), clock_([] {
          return std::chrono::duration_cast<std::chrono::milliseconds>(
              std::chrono::steady_clock::now().time_since_epoch());
      }) {}

ProjectDocument::~ProjectDocument() = default;

ProjectDocument::StageRecord& ProjectDocument::RecordOf(const Stage& stage) {
    return records_.at(&stage);
}

const ProjectDocument::StageRecord& ProjectDocument::RecordOf(const Stage& stage) const {
    return records_.at(&stage);
}

// The stages are the document's own, made non-const; the record proves the stage is one of them.
Stage& ProjectDocument::Editable(const Stage& stage) {
    (void)RecordOf(stage);
    return const_cast<Stage&>(stage);
}

std::vector<Rect> ProjectDocument::Frames(const Stage& stage) const {
    std::vector<Rect> frames;
    frames.reserve(stage.ActionTexts().size());
    for (const auto& action : stage.ActionTexts())
        frames.push_back(action->GetRect());
    return frames;
}

void ProjectDocument::SetFilePath(const QString& path) {
    proposedPath_.clear();
    if (path == filePath_)
        return;
    filePath_ = path;
    emit fileChanged(filePath_);
}

void ProjectDocument::UpdateModified() {
    const bool modified =
        changedWithoutStep_ || differingStages_ > 0 || !projectHistory_.IsClean();
    if (modified == modified_)
        return;
    modified_ = modified;
    emit modifiedChanged(modified_);
}

void ProjectDocument::UpdateStage(StageRecord& record) {
    const bool differs = record.gestureChanges || !record.history.IsClean();
    if (differs != record.differs) {
        record.differs = differs;
        differingStages_ += differs ? 1 : -1;
    }
    UpdateModified();
}

void ProjectDocument::GestureChanged(const Stage& stage) {
    StageRecord& record = RecordOf(stage);
    if (record.gestureChanges)
        return;
    record.gestureChanges = true;
    UpdateStage(record);
}

void ProjectDocument::ResetHistories() {
    records_.clear();
    for (const auto& stage : project_.Stages)
        records_[stage.get()];
    projectHistory_ = ProjectHistory();
    changedWithoutStep_ = false;
    differingStages_ = 0;
}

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
    ResetHistories();
    emit projectReset();
    emit settingsChanged();
    emit projectHistoryChanged();
    SetFilePath(path);
    UpdateModified();
}

Outcome ProjectDocument::Open(const QString& path, ProgressObserver* progress) {
    Clear();
    Project read;
    const Outcome opened = ProjectFiles::Open(path, read, progress);
    if (opened)
        Replace(std::move(read), path);
    else
        SetFilePath(QString()); // what is left is no file's content
    return opened;
}

Outcome ProjectDocument::OpenRecovered(const QString& copyPath, const QString& originalPath) {
    const Outcome opened = Open(copyPath);
    if (!opened)
        return opened;
    SetFilePath(QString());
    proposedPath_ = originalPath;
    changedWithoutStep_ = true;
    UpdateModified();
    return opened;
}

Outcome ProjectDocument::Save(const QString& path) {
    std::array<uint8_t, 2> key{};
    const Outcome saved = ProjectFiles::Save(path, project_, &key);
    if (saved)
        MarkSaved(path, key);
    return saved;
}

void ProjectDocument::MarkSaved(const QString& path, const std::array<uint8_t, 2>& fileKey) {
    project_.FileKey = fileKey;
    differingStages_ = 0;
    for (auto& [stage, record] : records_) {
        record.history.SetClean();
        record.differs = record.gestureChanges;
        differingStages_ += record.differs ? 1 : 0;
    }
    projectHistory_.SetClean();
    changedWithoutStep_ = false;
    SetFilePath(path);
    UpdateModified();
}

namespace {
// The memory a stage holds, with its history: what a step that holds the stage counts.
size_t StageBytes(const Stage& stage, const StageHistory& history) {
    size_t bytes = sizeof stage + size_t(stage.JpegData().size()) +
                   size_t(stage.ImageBuffer().sizeInBytes()) + size_t(stage.Mask().Size()) +
                   size_t(stage.StageText().size()) + history.Bytes();
    for (const auto& action : stage.ActionTexts())
        bytes += sizeof *action + size_t(action->GetText().size());
    return bytes;
}

} // namespace

// Stages added side by side, or a stage deleted. They are in the project while an addition is
// done or a deletion undone; the rest of the time the step holds them, with their histories, so
// that they come back as they were.
class ProjectDocument::StagePresence : public ProjectEdit {
public:
    // count stages just added from position on.
    StagePresence(int position, int count, size_t bytes)
        : added_(true), position_(position), bytes_(bytes), stages_(size_t(count)),
          records_(size_t(count)) {}
    // A stage just taken out of position.
    StagePresence(int position, std::unique_ptr<Stage> stage, StageRecord record)
        : added_(false), position_(position),
          bytes_(sizeof *this + StageBytes(*stage, record.history)), stages_(1), records_(1) {
        stages_[0] = std::move(stage);
        records_[0] = std::move(record);
    }

    QString Name() const override {
        return StepName(added_ ? ProjectStep::AddStage : ProjectStep::DeleteStage);
    }
    void Undo(ProjectDocument& document) override {
        added_ ? TakeOut(document) : PutBack(document);
    }
    void Redo(ProjectDocument& document) override {
        added_ ? PutBack(document) : TakeOut(document);
    }
    size_t Bytes() const override { return bytes_; }

private:
    void TakeOut(ProjectDocument& document) {
        for (size_t i = stages_.size(); i-- > 0;)
            stages_[i] = document.TakeStageOut(position_ + int(i), records_[i]);
    }
    void PutBack(ProjectDocument& document) {
        for (size_t i = 0; i < stages_.size(); ++i) {
            document.PutStage(position_ + int(i), std::move(stages_[i]), std::move(records_[i]));
            records_[i] = StageRecord();
        }
    }

    bool added_;
    int position_;
    size_t bytes_;
    std::vector<std::unique_ptr<Stage>> stages_;
    std::vector<StageRecord> records_;
};

class ProjectDocument::StageMove : public ProjectEdit {
public:
    StageMove(int from, int to) : from_(from), to_(to) {}
    QString Name() const override { return StepName(ProjectStep::MoveStage); }
    void Undo(ProjectDocument& document) override { document.MoveStageTo(to_, from_); }
    void Redo(ProjectDocument& document) override { document.MoveStageTo(from_, to_); }
    size_t Bytes() const override { return sizeof *this; }

private:
    int from_, to_;
};

namespace {
bool IsTyped(ProjectStep setting) {
    return setting == ProjectStep::AboutText || setting == ProjectStep::Url ||
           setting == ProjectStep::Password;
}

bool SameSetting(ProjectStep setting, const FileSettings& a, const FileSettings& b) {
    switch (setting) {
    case ProjectStep::Rule: return a.Rules() == b.Rules();
    case ProjectStep::Adult: return a.Adult() == b.Adult();
    case ProjectStep::AboutText: return a.AboutText() == b.AboutText();
    case ProjectStep::Url: return a.URL() == b.URL();
    case ProjectStep::Password: return a.Password() == b.Password();
    case ProjectStep::AppearTiming: return a.AppearTiming() == b.AppearTiming();
    case ProjectStep::AppearPlace: return a.AppearPlace() == b.AppearPlace();
    case ProjectStep::LoadAboutPicture:
    case ProjectStep::ClearAboutPicture: return a.AboutJpeg() == b.AboutJpeg();
    case ProjectStep::AddStage:
    case ProjectStep::DeleteStage:
    case ProjectStep::MoveStage: break;
    }
    return false;
}

size_t SettingsBytes(const FileSettings& settings) {
    return size_t(settings.AboutText().size() + settings.URL().size() +
                  settings.Password().size() + settings.AboutJpeg().size()) +
           size_t(settings.AboutImage().sizeInBytes());
}
} // namespace

// One setting changed: the settings before and after. Their texts and pictures are shared with
// the project's until either changes, so a step is cheap.
class ProjectDocument::SettingsChange : public ProjectEdit {
public:
    SettingsChange(ProjectStep setting, FileSettings before, FileSettings after,
                   std::chrono::milliseconds at)
        : setting_(setting), before_(std::move(before)), after_(std::move(after)), at_(at),
          bytes_(sizeof *this + SettingsBytes(before_) + SettingsBytes(after_)) {}

    QString Name() const override { return StepName(setting_); }
    void Undo(ProjectDocument& document) override { document.ApplySettings(before_); }
    void Redo(ProjectDocument& document) override { document.ApplySettings(after_); }
    size_t Bytes() const override { return bytes_; }
    // Typing on in the same text before a pause. The step keeps the bytes it counted first:
    // a history's count must not change under it, and a text is small beside the budget.
    bool MergeWith(const ProjectEdit& next) override {
        const auto* typed = dynamic_cast<const SettingsChange*>(&next);
        if (!typed || typed->setting_ != setting_ || !IsTyped(setting_) ||
            typed->at_ - at_ >= kTypingPause)
            return false;
        after_ = typed->after_;
        at_ = typed->at_;
        return true;
    }
    bool IsNoOp() const override { return SameSetting(setting_, before_, after_); }

private:
    ProjectStep setting_;
    FileSettings before_, after_;
    std::chrono::milliseconds at_; // when the last change merged into this one came
    size_t bytes_;
};

void ProjectDocument::PushProjectStep(std::unique_ptr<ProjectEdit> step) {
    projectHistory_.Push(std::move(step));
    UpdateModified();
    emit projectHistoryChanged();
}

void ProjectDocument::PutStage(int position, std::unique_ptr<Stage> stage, StageRecord record) {
    emit stageAboutToBeInserted(position);
    if (record.differs)
        ++differingStages_;
    records_[stage.get()] = std::move(record);
    project_.InsertStage(position, std::move(stage));
    emit stageInserted(position);
}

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
    const int at = position < 0 || position >= count ? count : position;
    size_t bytes = sizeof(StagePresence);
    for (const auto& stage : stages)
        bytes += sizeof(std::unique_ptr<Stage>) + sizeof(StageRecord) +
                 StageBytes(*stage, StageHistory());
    const int added = int(stages.size());
    for (int i = 0; i < added; ++i)
        PutStage(at + i, std::move(stages[size_t(i)]), StageRecord());
    PushProjectStep(std::make_unique<StagePresence>(at, added, bytes));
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
    PushProjectStep(std::make_unique<StagePresence>(position, std::move(stage), std::move(record)));
}

bool ProjectDocument::MoveStage(int from, int to) {
    const int count = StageCount();
    if (from < 0 || from >= count || to < 0 || to >= count)
        return false;
    if (from == to)
        return true;
    MoveStageTo(from, to);
    PushProjectStep(std::make_unique<StageMove>(from, to));
    return true;
}

template <class Change>
void ProjectDocument::ChangeSetting(ProjectStep setting, Change change) {
    FileSettings before = project_.Settings;
    change(project_.Settings);
    if (SameSetting(setting, before, project_.Settings))
        return;
    emit settingsChanged();
    PushProjectStep(std::make_unique<SettingsChange>(setting, std::move(before),
                                                     project_.Settings, clock_()));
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

bool ProjectDocument::LoadAboutPicture(const QByteArray& jpeg) {
    bool loaded = false;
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
        return;
    }
    ChangeSetting(ProjectStep::ClearAboutPicture, [](FileSettings& s) { s.ClearAboutPicture(); });
}

bool ProjectDocument::UndoProject() {
    ProjectEdit* step = projectHistory_.StepBack();
    if (!step)
        return false;
    step->Undo(*this);
    UpdateModified();
    emit projectHistoryChanged();
    return true;
}

bool ProjectDocument::RedoProject() {
    ProjectEdit* step = projectHistory_.StepForward();
    if (!step)
        return false;
    step->Redo(*this);
    UpdateModified();
    emit projectHistoryChanged();
    return true;
}

void ProjectDocument::PaintMosaic(const Stage& stage, const Rect& box, bool value) {
    Editable(stage).PaintMosaic(box, value);
    GestureChanged(stage);
    emit stageAreaChanged(&stage, PenDisc::Area(box));
}

void ProjectDocument::InsertAction(const Stage& stage, int position, const Rect& rect,
                                   const QByteArray& text) {
    std::vector<Rect> before = Frames(stage);
    Editable(stage).InsertAction(position, std::make_unique<ActionText>(rect, text));
    GestureChanged(stage);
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
    if (from != to)
        GestureChanged(stage);
    emit actionTextsChanged(&stage, before, true);
    return true;
}

void ProjectDocument::SetActionRect(const Stage& stage, int position, const Rect& rect) {
    const ActionText* action = stage.ActionAt(position);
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

void ProjectDocument::Record(const Stage& stage, std::unique_ptr<StageEdit> edit) {
    StageRecord& record = RecordOf(stage);
    record.gestureChanges = false;
    const bool stepped = edit != nullptr;
    record.history.Push(std::move(edit));
    UpdateStage(record);
    if (stepped)
        emit stageHistoryChanged(&stage);
}

void ProjectDocument::SetStageText(const Stage& stage, const QByteArray& text) {
    if (stage.StageText() == text)
        return;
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
    const std::vector<Rect> before = Frames(stage);
    const StageEdit* edit = RecordOf(stage).history.Undo(Editable(stage));
    if (edit)
        Applied(stage, *edit, before);
    return edit;
}

bool ProjectDocument::Redo(const Stage& stage) {
    const std::vector<Rect> before = Frames(stage);
    const StageEdit* edit = RecordOf(stage).history.Redo(Editable(stage));
    if (edit)
        Applied(stage, *edit, before);
    return edit;
}
