#include "recovery/RecoveryCopy.h"

#include "files/FileStamp.h"
#include "files/SafeSave.h"
#include "files/SystemReason.h"
#include "projectfile/ProjectFile.h"
#include "recovery/RecoveryFolder.h"
#include "recovery/RecoveryLock.h"

#include <QIODevice>
#include <QUuid>

#include <algorithm>
#include <exception>
#include <linux/ioprio.h>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using Failure = Outcome::Failure;

// Never ahead of the editor's own thread for a core: an idle-class thread does not preempt it
// when woken, where a niced one still did, for a scheduler tick now and then. The idle class
// would also lower its disk share to what others leave over; an ordinary low one is kept, so a
// busy disk only slows the copy down.
void RunInTheBackground() {
    sched_param idle{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
    ::syscall(SYS_ioprio_set, IOPRIO_WHO_PROCESS, ::gettid(),
              IOPRIO_PRIO_VALUE(IOPRIO_CLASS_BE, 7));
}

// Passes the writes on until a final copy supersedes this one; then the writer stops at its next
// write instead of finishing a copy that would be replaced at once.
class UntilSuperseded : public QIODevice {
public:
    UntilSuperseded(QIODevice& device, const std::atomic<bool>& superseded)
        : device_(device), superseded_(superseded) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (superseded_)
            return -1;
        return device_.write(data, size);
    }

private:
    QIODevice& device_;
    const std::atomic<bool>& superseded_;
};

} // namespace

RecoveryCopy::RecoveryCopy(const QString& folder, Source source, RecoverySchedule schedule,
                           QObject* parent)
    : QObject(parent), folderPath_(folder), source_(std::move(source)), schedule_(schedule) {
    id_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    copyPath_ = RecoveryFolder::CopyFile(folder, id_);
    copyName_ = RecoveryFolder::CopyName(id_);
    pathName_ = RecoveryFolder::PathName(id_);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &RecoveryCopy::WriteNow);
    ready_ = Outcome::Failed(Failure::CannotCreate, QString());
    MakeReady();
    worker_ = std::thread([this] { Run(); });
}

bool RecoveryCopy::MakeReady() {
    if (ready_)
        return true;
    // Only ever on this object's thread, and while it is not ready nothing is queued or being
    // written, so the worker does not use the folder meanwhile.
    lock_.reset();
    folder_ = RecoveryFolder::Open(folderPath_);
    ready_ = folder_.State();
    // Every copy has a name of its own, so no later save of it takes away what an editor killed
    // while it wrote one left behind.
    if (ready_)
        SafeSave::RemoveLeftovers(folder_.Fd());
    if (ready_) {
        lock_ = RecoveryLock::Take(folder_, RecoveryFolder::LockName(id_));
        if (!lock_) {
            const QString why = SystemReason();
            ready_ = Outcome::Failed(Failure::CannotCreate,
                                     QStringLiteral("cannot lock %1: %2")
                                         .arg(RecoveryFolder::LockFile(folderPath_, id_), why),
                                     -1, why);
        }
    }
    return bool(ready_);
}

RecoveryCopy::~RecoveryCopy() {
    timer_.stop();
    DropAndRemove(true);
    wake_.notify_all();
    worker_.join();
    lock_.reset();
}

void RecoveryCopy::Write(Project snapshot, const QString& originalPath) {
    kept_ = false;
    if (!MakeReady()) {
        Report(ready_, generation_);
        return;
    }
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        queued_ = Job{std::move(snapshot), originalPath, generation_};
    }
    wake_.notify_one();
}

void RecoveryCopy::Changed() {
    kept_ = false;
    const auto now = std::chrono::steady_clock::now();
    const auto due = schedule_.Changed(now);
    timer_.start(std::max(std::chrono::duration_cast<std::chrono::milliseconds>(due - now),
                          std::chrono::milliseconds(0)));
}

void RecoveryCopy::WriteNow() {
    timer_.stop();
    schedule_.Clear();
    if (!source_)
        return;
    Contents contents = source_();
    Write(std::move(contents.project), contents.originalPath);
}

void RecoveryCopy::Discard() {
    kept_ = false;
    timer_.stop();
    schedule_.Clear();
    ++generation_;
    DropAndRemove(false);
}

void RecoveryCopy::Flush() {
    std::unique_lock<std::mutex> hold(mutex_);
    idle_.wait(hold, [this] { return !queued_ && !busy_; });
}

Outcome RecoveryCopy::KeepFinal() {
    timer_.stop();
    schedule_.Clear();
    // Whatever the write in progress would tell comes too late to matter.
    ++generation_;
    if (!source_)
        return {};
    Contents contents = source_();
    if (!MakeReady())
        return ready_;
    std::unique_lock<std::mutex> hold(mutex_);
    queued_.reset();
    abandon_ = true;
    idle_.wait(hold, [this] { return !busy_; });
    abandon_ = false;
    // The worker starts nothing while this thread writes.
    busy_ = true;
    hold.unlock();
    const Outcome outcome =
        CarryCaught(Job{std::move(contents.project), contents.originalPath, generation_});
    hold.lock();
    busy_ = false;
    hold.unlock();
    idle_.notify_all();
    kept_ = bool(outcome);
    return outcome;
}

void RecoveryCopy::DropAndRemove(bool stop) {
    std::unique_lock<std::mutex> hold(mutex_);
    queued_.reset();
    stopping_ = stop;
    idle_.wait(hold, [this] { return !busy_; });
    // Under the lock, so the worker cannot start anything before the files are gone.
    if (ready_ && !kept_)
        RemoveFiles();
    pathWritten_.reset();
}

void RecoveryCopy::Run() {
    RunInTheBackground();
    for (;;) {
        std::unique_lock<std::mutex> hold(mutex_);
        wake_.wait(hold, [this] { return queued_ || stopping_; });
        if (stopping_)
            return;
        Job job = std::move(*queued_);
        queued_.reset();
        busy_ = true;
        hold.unlock();

        const Outcome outcome = CarryCaught(job);
        // The snapshot goes here, off the calling thread.
        job.project = Project();
        Report(outcome, job.generation);

        hold.lock();
        busy_ = false;
        hold.unlock();
        idle_.notify_all();
    }
}

Outcome RecoveryCopy::CarryCaught(const Job& job) {
    try {
        return Carry(job);
    } catch (const std::bad_alloc&) {
        return Outcome::Failed(Failure::OutOfMemory, QStringLiteral("out of memory"));
    } catch (const std::exception& e) {
        return Outcome::Failed(Failure::WriteFailed,
                               QStringLiteral("writing %1 failed: %2")
                                   .arg(copyPath_, QString::fromLocal8Bit(e.what())));
    }
}

Outcome RecoveryCopy::Carry(const Job& job) {
    if (job.project.Stages.empty())
        return RemoveFiles();
    // The writer would stop at that stage's picture; say which one instead.
    if (const int at = job.project.FirstStageWithoutPicture(); at >= 0)
        return Outcome::Failed(Failure::StageWithoutPicture,
                               QStringLiteral("stage %1 has no picture, so no recovery copy "
                                              "can be written")
                                   .arg(at + 1));
    const Outcome written = SafeSave::WriteIn(
        folder_.Fd(), folder_.Path(), copyName_,
        [&](QIODevice& device) {
            UntilSuperseded watched(device, abandon_);
            return WriteProject(watched, job.project).Ok() && !abandon_;
        },
        SafeSave::Access::OwnerOnly);
    if (!written)
        return written;
    if (pathWritten_ != job.originalPath) {
        // The file as it is now, so that a restore can tell whether it changed since.
        const QByteArray bytes =
            RecoveryFolder::NoteBytes({job.originalPath, FileStamp::Of(job.originalPath)});
        const Outcome noted = SafeSave::WriteIn(
            folder_.Fd(), folder_.Path(), pathName_,
            [&](QIODevice& device) { return device.write(bytes) == bytes.size(); },
            SafeSave::Access::OwnerOnly);
        if (!noted)
            return noted;
        pathWritten_ = job.originalPath;
    }
    // A copy whose folder could not be synced says so in its warning.
    return written;
}

Outcome RecoveryCopy::RemoveFiles() {
    pathWritten_.reset();
    const Outcome copy = folder_.Remove(copyName_);
    const Outcome path = folder_.Remove(pathName_);
    return !copy ? copy : path;
}

void RecoveryCopy::Report(const Outcome& outcome, uint64_t generation) {
    QMetaObject::invokeMethod(
        this,
        [this, outcome, generation] {
            if (generation != generation_)
                return;
            Track(outcome);
            emit writeFinished(outcome);
        },
        Qt::QueuedConnection);
}

void RecoveryCopy::Track(const Outcome& outcome) {
    if (bool(outcome) == keeping_)
        return;
    keeping_ = bool(outcome);
    if (keeping_)
        emit copiesKeptAgain();
    else
        emit noCopyCanBeKept(outcome);
}
