// Runs a sequence of edits chosen by the input on a document holding a small project: the mosaic
// pen, action texts, the stage text, stages, every setting, undo and redo of a stage or of the
// project, saves and recovery snapshots. After every edit it checks what must always hold:
// - a save reads back equal to the document at that moment, and so does a snapshot, which the
//   edits after it leave as it was;
// - when the document says nothing differs from the last save, its bytes are those of the save;
// - every mask's kept block (what a save stores) is the block a fresh mask of its bytes gives;
// and at the end that undoing everything gives back the bytes first opened, and redoing what was
// undone the bytes before that.
#include "JpegFixtures.h"
#include "ProjectCompare.h"
#include "ProjectDocument.h"
#include "ProjectFiles.h"
#include "projectfile/ProjectFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kWidth = 24;
constexpr int kHeight = 16;

class Input {
public:
    Input(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool Empty() const { return p_ == end_; }
    uint8_t Byte() { return p_ < end_ ? *p_++ : 0; }
    int Below(int n) { return n <= 0 ? 0 : Byte() % n; }
    // A coordinate a little beyond the picture on both sides.
    int32_t Coordinate(int32_t n) { return int32_t(Byte() % uint32_t(n + 8)) - 4; }
    // A pen's box may reach beyond the picture; an action text's rectangle stays on it, as the
    // tools keep it.
    Rect Box(bool onPicture = false) {
        const auto coordinate = [&](int32_t n) {
            return onPicture ? int32_t(Byte() % uint32_t(n + 1)) : Coordinate(n);
        };
        int32_t l = coordinate(kWidth), t = coordinate(kHeight);
        int32_t r = coordinate(kWidth), b = coordinate(kHeight);
        if (l > r)
            std::swap(l, r);
        if (t > b)
            std::swap(t, b);
        return {l, t, r, b};
    }
    QByteArray Text() {
        static const char* const texts[] = {"", "a", "ab", "\x83\x4f\x81\x5b", "x\r\ny", "abc"};
        return QByteArray(texts[Below(6)]);
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

[[noreturn]] void Die(const char* what, int step) {
    std::fprintf(stderr, "edit sequence broke a rule: %s (after step %d)\n", what, step);
    std::abort();
}

// What a save writes, at a fixed moment so that two projects compare byte for byte.
QByteArray Written(const Project& project) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    static const QDateTime moment(QDate(2026, 1, 2), QTime(3, 4, 5, 6), Qt::UTC);
    if (!WriteProject(buffer, project, moment))
        return {};
    return buffer.data();
}

const std::vector<QByteArray>& Pictures() {
    static const std::vector<QByteArray> pictures = [] {
        std::vector<QByteArray> made;
        for (const QColor colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)})
            made.push_back(Fixtures::MakeJpeg(kWidth, kHeight, colour));
        made.push_back(Fixtures::MakeJpeg(kHeight, kWidth, Qt::yellow)); // refused: wrong size
        return made;
    }();
    return pictures;
}

const QString& SavePath() {
    // Memory-backed where there is such a folder: the fuzzer saves often.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/edit-sequence-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/edit-sequence-XXXXXX"));
    static const QString path = dir.filePath(QStringLiteral("game.zmk"));
    return path;
}

void CheckMasks(const Project& project, int step) {
    for (const auto& stage : project.Stages) {
        const MosaicMask& mask = stage->Mask();
        MosaicMask fresh(mask.Width(), mask.Height());
        if (fresh.Size() != mask.Size())
            Die("a mask of the same size has another byte count", step);
        std::memcpy(fresh.Bits(), mask.Bits(), size_t(mask.Size()));
        const MosaicMask::Block& kept = mask.StoredBlock();
        const MosaicMask::Block& anew = fresh.StoredBlock();
        if (!(kept.bounds == anew.bounds) || kept.bytes != anew.bytes)
            Die("a mask's kept block is not what its bytes give", step);
    }
}

class Run {
public:
    Run() {
        Project project;
        for (int i = 0; i < 3; ++i) {
            auto stage = std::make_unique<Stage>();
            if (!stage->LoadPicture(Pictures()[size_t(i)]))
                Die("a fixture picture did not load", -1);
            project.Stages.push_back(std::move(stage));
        }
        document_.Replace(std::move(project), QString());
        document_.SetClock([this] { return now_; });
        first_ = saved_ = Written(document_.project());
    }

    void Step(Input& in, int step) {
        const int count = document_.StageCount();
        const Stage* stage = count > 0 ? &document_.StageAt(in.Below(count)) : nullptr;
        now_ += std::chrono::milliseconds(in.Byte() * 20);
        switch (in.Below(20)) {
        case 0:
        case 1: // a stroke of the pen, painting or erasing
            if (stage) {
                const Rect whole = stage->GetPictureRect();
                QByteArray before = stage->Mask().CopyBlock(whole);
                const bool value = in.Byte() & 1;
                for (int dabs = 1 + in.Below(3); dabs > 0; --dabs)
                    document_.PaintMosaic(*stage, in.Box(), value);
                QByteArray after = stage->Mask().CopyBlock(whole);
                document_.Record(*stage, before == after ? nullptr
                                                         : MosaicEdit(whole, std::move(before),
                                                                      std::move(after)));
            }
            break;
        case 2: // an action text drawn
            if (stage) {
                const int at = in.Below(stage->ActionCount() + 1);
                const Rect rect = in.Box(true);
                const QByteArray text = in.Text();
                document_.InsertAction(*stage, at, rect, text);
                document_.Record(*stage, ActionInsertEdit(at, rect, text));
            }
            break;
        case 3: // an action text moved or resized
            if (stage && stage->ActionCount() > 0) {
                const int at = in.Below(stage->ActionCount());
                const Rect before = stage->ActionAt(at)->GetRect();
                const Rect after = in.Box(true);
                document_.SetActionRect(*stage, at, after);
                document_.Record(
                    *stage, before == after
                                ? nullptr
                                : ActionRectEdit(at, before, after, StageStep::MoveActionText));
            }
            break;
        case 4: // an action text's text
            if (stage && stage->ActionCount() > 0) {
                const int at = in.Below(stage->ActionCount());
                QByteArray before = stage->ActionAt(at)->GetText();
                const QByteArray after = in.Text();
                document_.SetActionText(*stage, at, after);
                document_.Record(*stage, before == after
                                             ? nullptr
                                             : ActionTextEdit(at, std::move(before), after));
            }
            break;
        case 5: // an action text deleted
            if (stage && stage->ActionCount() > 0) {
                const int at = in.Below(stage->ActionCount());
                const Rect rect = stage->ActionAt(at)->GetRect();
                QByteArray text = stage->ActionAt(at)->GetText();
                document_.RemoveAction(*stage, at);
                document_.Record(*stage, ActionRemoveEdit(at, rect, std::move(text)));
            }
            break;
        case 6: // an action text brought forward or sent back
            if (stage && stage->ActionCount() > 0) {
                const int from = in.Below(stage->ActionCount());
                const int to = in.Below(stage->ActionCount());
                if (!document_.RestackAction(*stage, from, to))
                    Die("a restack of existing positions was refused", step);
                document_.Record(*stage, from == to
                                             ? nullptr
                                             : ActionRestackEdit(from, to, StageStep::MoveBefore));
            }
            break;
        case 7: // the stage text typed
            if (stage)
                document_.SetStageText(*stage, stage->StageText() + in.Text().left(1));
            break;
        case 8:
            if (stage)
                document_.Undo(*stage);
            break;
        case 9:
            if (stage)
                document_.Redo(*stage);
            break;
        case 10:
            (void)document_.AddStageFromJpeg(Pictures()[size_t(in.Below(4))],
                                             in.Below(count + 2) - 1);
            break;
        case 11:
            document_.RemoveStage(in.Below(count + 1));
            break;
        case 12:
            document_.MoveStage(in.Below(count + 1), in.Below(count + 1));
            break;
        case 13: {
            const int setting = in.Below(9);
            const int value = in.Byte();
            switch (setting) {
            case 0:
                document_.SetRule(value % 4);
                break;
            case 1:
                document_.SetAdult(value & 1);
                break;
            case 2:
                document_.SetAboutText(document_.Settings().AboutText() + in.Text());
                break;
            case 3:
                document_.SetUrl(in.Text());
                break;
            case 4:
                document_.SetPassword(document_.Settings().Password() + in.Text());
                break;
            case 5:
                document_.SetAppearTiming(value % 3);
                break;
            case 6:
                document_.SetAppearPlace(value % 3);
                break;
            case 7:
                document_.LoadAboutPicture(Pictures()[size_t(value % 4)]);
                break;
            default:
                document_.ClearAboutPicture();
                break;
            }
            break;
        }
        case 14:
        case 15:
            document_.UndoProject();
            break;
        case 16:
            document_.RedoProject();
            break;
        case 17: { // a save: it reads back as the document is
            if (!document_.Save(SavePath()))
                break;
            saved_ = Written(document_.project());
            Project back;
            if (!ProjectFiles::Open(SavePath(), back))
                Die("a saved file could not be read back", step);
            const QString difference = Fixtures::DifferenceInFile(document_.project(), back);
            if (!difference.isEmpty()) {
                std::fprintf(stderr, "%s\n", difference.toUtf8().constData());
                Die("a saved file reads back otherwise than the document", step);
            }
            break;
        }
        default: // a recovery snapshot, as the recovery copy takes it
            snapshot_ = document_.project().Snapshot();
            snapshotBytes_ = Written(*snapshot_);
            if (snapshotBytes_ != Written(document_.project()))
                Die("a snapshot writes otherwise than the document", step);
            break;
        }

        // Only this way round: a step and its inverse leave the bytes as saved, yet the
        // history stands elsewhere than at the save, so the document rightly says it differs.
        if (!document_.IsModified() && Written(document_.project()) != saved_)
            Die("the document differs from its save without saying so", step);
        if (snapshot_ && Written(*snapshot_) != snapshotBytes_)
            Die("an edit changed a snapshot taken before it", step);
        CheckMasks(document_.project(), step);
    }

    // Takes back every step there is, then does again as many as were taken back: the same
    // bytes as before.
    void UndoAndRedoEverything() {
        const QByteArray last = Written(document_.project());
        // The project's steps first: a deleted stage comes back with its own history.
        int projectSteps = 0;
        while (document_.UndoProject())
            ++projectSteps;
        std::vector<std::pair<const Stage*, int>> stageSteps;
        for (int i = 0; i < document_.StageCount(); ++i)
            stageSteps.emplace_back(&document_.StageAt(i), 0);
        for (auto& [stage, steps] : stageSteps)
            while (document_.Undo(*stage))
                ++steps;
        if (Written(document_.project()) != first_)
            Die("undoing everything did not give back the first bytes", -1);
        for (auto& [stage, steps] : stageSteps)
            for (int i = 0; i < steps; ++i)
                if (!document_.Redo(*stage))
                    Die("a stage step undone could not be redone", -1);
        for (int i = 0; i < projectSteps; ++i)
            if (!document_.RedoProject())
                Die("a project step undone could not be redone", -1);
        if (Written(document_.project()) != last)
            Die("redoing what was undone did not give back the last bytes", -1);
    }

private:
    ProjectDocument document_;
    std::chrono::milliseconds now_{0};
    QByteArray first_, saved_;
    std::optional<Project> snapshot_;
    QByteArray snapshotBytes_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    Run run;
    for (int step = 0; !in.Empty() && step < 200; ++step)
        run.Step(in, step);
    run.UndoAndRedoEverything();
    return 0;
}
