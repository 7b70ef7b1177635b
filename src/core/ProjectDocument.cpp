#include "ProjectDocument.h"

#include "NewStage.h"
#include "ProjectFiles.h"

#include <utility>

ProjectDocument::ProjectDocument(QObject* parent) : QObject(parent) {}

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

void ProjectDocument::ChangedWithoutStep() {
    changedWithoutStep_ = true;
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
    UpdateModified();
}

void ProjectDocument::Replace(Project project, const QString& path) {
    emit projectAboutToBeReset();
    project_ = std::move(project);
    ResetHistories();
    emit projectReset();
    emit settingsChanged();
    SetFilePath(path);
    UpdateModified();
}

Outcome ProjectDocument::Open(const QString& path, ProgressObserver* progress) {
    Clear();
    Project read;
    const Outcome opened = ProjectFiles::Open(path, read, progress);
    if (opened)
        Replace(std::move(read), path);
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

int ProjectDocument::InsertStage(int position, std::unique_ptr<Stage> stage) {
    const int count = StageCount();
    const int at = position < 0 || position >= count ? count : position;
    emit stageAboutToBeInserted(at);
    records_[stage.get()];
    project_.InsertStage(at, std::move(stage));
    emit stageInserted(at);
    ChangedWithoutStep();
    return at;
}

Outcome ProjectDocument::AddStageFromJpeg(QByteArray jpeg, int position) {
    std::unique_ptr<Stage> stage;
    const Outcome made = NewStage::FromJpeg(std::move(jpeg), project_, stage);
    if (made)
        InsertStage(position, std::move(stage));
    return made;
}

void ProjectDocument::RemoveStage(int position) {
    if (position < 0 || position >= StageCount())
        return;
    emit stageAboutToBeRemoved(position);
    const std::unique_ptr<Stage> stage = project_.TakeStage(position);
    const auto it = records_.find(stage.get());
    if (it->second.differs)
        --differingStages_;
    records_.erase(it);
    emit stageRemoved(position);
    ChangedWithoutStep();
}

bool ProjectDocument::MoveStage(int from, int to) {
    const int count = StageCount();
    if (from < 0 || from >= count || to < 0 || to >= count)
        return false;
    if (from == to)
        return true;
    emit stageAboutToBeMoved(from, to);
    project_.MoveStage(from, to);
    emit stageMoved(from, to);
    ChangedWithoutStep();
    return true;
}

namespace {
// Sets one field of the settings; true when what it reads differs afterwards (a setter may
// keep a value other than the one given).
template <class Get, class Set, class Value>
bool SetField(FileSettings& settings, Get get, Set set, const Value& value) {
    const auto before = (settings.*get)();
    (settings.*set)(value);
    return (settings.*get)() != before;
}
} // namespace

void ProjectDocument::SettingChanged(bool changed) {
    if (!changed)
        return;
    emit settingsChanged();
    ChangedWithoutStep();
}

void ProjectDocument::SetRule(int index) {
    SettingChanged(SetField(project_.Settings, &FileSettings::Rules, &FileSettings::SetRule, index));
}

void ProjectDocument::SetAdult(bool adult) {
    SettingChanged(SetField(project_.Settings, &FileSettings::Adult, &FileSettings::SetAdult, adult));
}

void ProjectDocument::SetAboutText(const QByteArray& text) {
    SettingChanged(
        SetField(project_.Settings, &FileSettings::AboutText, &FileSettings::SetAboutText, text));
}

void ProjectDocument::SetUrl(const QByteArray& url) {
    SettingChanged(SetField(project_.Settings, &FileSettings::URL, &FileSettings::SetUrl, url));
}

void ProjectDocument::SetPassword(const QByteArray& password) {
    SettingChanged(SetField(project_.Settings, &FileSettings::Password,
                            &FileSettings::SetPassword, password));
}

void ProjectDocument::SetAppearTiming(int index) {
    SettingChanged(SetField(project_.Settings, &FileSettings::AppearTiming,
                            &FileSettings::SetAppearTiming, index));
}

void ProjectDocument::SetAppearPlace(int index) {
    SettingChanged(SetField(project_.Settings, &FileSettings::AppearPlace,
                            &FileSettings::SetAppearPlace, index));
}

bool ProjectDocument::LoadAboutPicture(const QByteArray& jpeg) {
    FileSettings& settings = project_.Settings;
    if (!settings.LoadAboutPicture(jpeg.constData(), jpeg.size(), settings.AppearFlags()))
        return false;
    SettingChanged(true);
    return true;
}

void ProjectDocument::ClearAboutPicture() {
    const bool changed = !project_.Settings.AboutJpeg().isEmpty();
    project_.Settings.ClearAboutPicture();
    // The shown picture turns white even when there was none to drop.
    emit settingsChanged();
    if (changed)
        ChangedWithoutStep();
}

void ProjectDocument::PaintMosaic(const Stage& stage, const Rect& box, bool value) {
    Editable(stage).PaintMosaic(box, value);
    GestureChanged(stage);
    // One more pixel to the right and bottom than the disc's box.
    emit stageAreaChanged(&stage, {box.left, box.top, box.right + 1, box.bottom + 1});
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
