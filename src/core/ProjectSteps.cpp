#include "ProjectSteps.h"

#include "ProjectDocument.h"
#include "ProjectStepAccess.h"

#include <utility>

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

// Stages added side by side, or a stage deleted. They are in the project while an addition is
// done or a deletion undone; the rest of the time the step holds them, with their histories, so
// that they come back as they were.
class StagePresence : public ProjectEdit {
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

    ProjectStep Kind() const override {
        return added_ ? ProjectStep::AddStage : ProjectStep::DeleteStage;
    }
    void Undo(ProjectStepAccess& document) override {
        added_ ? TakeOut(document) : PutBack(document);
    }
    void Redo(ProjectStepAccess& document) override {
        added_ ? PutBack(document) : TakeOut(document);
    }
    size_t Bytes() const override { return bytes_; }

private:
    void TakeOut(ProjectStepAccess& document) {
        for (size_t i = stages_.size(); i-- > 0;)
            stages_[i] = document.TakeStageOut(position_ + int(i), records_[i]);
    }
    void PutBack(ProjectStepAccess& document) {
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

class StageMove : public ProjectEdit {
public:
    StageMove(int from, int to) : from_(from), to_(to) {}
    ProjectStep Kind() const override { return ProjectStep::MoveStage; }
    void Undo(ProjectStepAccess& document) override { document.MoveStageTo(to_, from_); }
    void Redo(ProjectStepAccess& document) override { document.MoveStageTo(from_, to_); }
    size_t Bytes() const override { return sizeof *this; }

private:
    int from_, to_;
};

bool IsTyped(ProjectStep setting) {
    return setting == ProjectStep::AboutText || setting == ProjectStep::Url ||
           setting == ProjectStep::Password;
}

size_t SettingsBytes(const FileSettings& settings) {
    return size_t(settings.AboutText().size() + settings.URL().size() +
                  settings.Password().size() + settings.AboutJpeg().size()) +
           size_t(settings.AboutImage().sizeInBytes());
}

// One setting changed: the settings before and after. Their texts and pictures are shared with
// the project's until either changes, so a step is cheap.
class SettingsChange : public ProjectEdit {
public:
    SettingsChange(ProjectStep setting, FileSettings before, FileSettings after,
                   std::chrono::milliseconds at)
        : setting_(setting), before_(std::move(before)), after_(std::move(after)), at_(at),
          bytes_(sizeof *this + SettingsBytes(before_) + SettingsBytes(after_)) {}

    ProjectStep Kind() const override { return setting_; }
    void Undo(ProjectStepAccess& document) override { document.ApplySettings(before_); }
    void Redo(ProjectStepAccess& document) override { document.ApplySettings(after_); }
    size_t Bytes() const override { return bytes_; }
    // Typing on in the same text before a pause. The step keeps the bytes it counted first:
    // a history's count must not change under it, and a text is small beside the budget.
    bool MergeWith(const ProjectEdit& next) override {
        const auto* typed = dynamic_cast<const SettingsChange*>(&next);
        if (!typed || typed->setting_ != setting_ || !IsTyped(setting_) ||
            typed->at_ - at_ >= ProjectDocument::kTypingPause)
            return false;
        after_ = typed->after_;
        at_ = typed->at_;
        return true;
    }
    bool IsNoOp() const override { return ProjectSteps::SameSetting(setting_, before_, after_); }

private:
    ProjectStep setting_;
    FileSettings before_, after_;
    std::chrono::milliseconds at_; // when the last change merged into this one came
    size_t bytes_;
};

} // namespace

namespace ProjectSteps {

std::unique_ptr<ProjectEdit> StagesAdded(int position,
                                         const std::vector<std::unique_ptr<Stage>>& stages) {
    size_t bytes = sizeof(StagePresence);
    for (const auto& stage : stages)
        bytes += sizeof(std::unique_ptr<Stage>) + sizeof(StageRecord) +
                 StageBytes(*stage, StageHistory());
    return std::make_unique<StagePresence>(position, int(stages.size()), bytes);
}

std::unique_ptr<ProjectEdit> StageDeleted(int position, std::unique_ptr<Stage> stage,
                                          StageRecord record) {
    return std::make_unique<StagePresence>(position, std::move(stage), std::move(record));
}

std::unique_ptr<ProjectEdit> StageMoved(int from, int to) {
    return std::make_unique<StageMove>(from, to);
}

std::unique_ptr<ProjectEdit> SettingChanged(ProjectStep setting, FileSettings before,
                                            FileSettings after, std::chrono::milliseconds at) {
    return std::make_unique<SettingsChange>(setting, std::move(before), std::move(after), at);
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

} // namespace ProjectSteps
