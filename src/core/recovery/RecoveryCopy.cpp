#include "recovery/RecoveryCopy.h"

#include "files/FileStamp.h"
#include "files/SafeSave.h"
#include "projectfile/ProjectFile.h"
#include "recovery/RecoveryFolder.h"
#include "recovery/RecoveryLock.h"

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

} // namespace

RecoveryCopy::RecoveryCopy(const QString& folder, Source source, RecoverySchedule schedule,
                           QObject* parent)
    : QObject(parent), folder_(RecoveryFolder::Open(folder)), source_(std::move(source)),
      schedule_(schedule) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    copyPath_ = RecoveryFolder::CopyFile(folder, id);
    copyName_ = RecoveryFolder::CopyName(id);
    pathName_ = RecoveryFolder::PathName(id);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &RecoveryCopy::WriteNow);
    ready_ = folder_.State();
    // Every copy has a name of its own, so no later save of it takes away what an editor killed
    // while it wrote one left behind.
    if (ready_)
        SafeSave::RemoveLeftovers(folder_.Fd());
    if (ready_) {
        lock_ = RecoveryLock::Take(folder_, RecoveryFolder::LockName(id));
        if (!lock_)
            ready_ = Outcome::Failed(
                Failure::CannotCreate,
                QStringLiteral("cannot lock %1").arg(RecoveryFolder::LockFile(folder, id)));
    }
    worker_ = std::thread([this] { Run(); });
}

RecoveryCopy::~RecoveryCopy() {
    timer_.stop();
    DropAndRemove(true);
    wake_.notify_all();
    worker_.join();
    lock_.reset();
}

void RecoveryCopy::Write(Project snapshot, const QString& originalPath) {
    if (!ready_) {
        Report(ready_, generation_);
        if (!toldNoCopy_) {
            toldNoCopy_ = true;
            QMetaObject::invokeMethod(
                this, [this] { emit noCopyCanBeKept(ready_); }, Qt::QueuedConnection);
        }
        return;
    }
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        queued_ = Job{std::move(snapshot), originalPath, generation_};
    }
    wake_.notify_one();
}

void RecoveryCopy::Changed() {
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
    timer_.stop();
    schedule_.Clear();
    ++generation_;
    DropAndRemove(false);
}

void RecoveryCopy::Flush() {
    std::unique_lock<std::mutex> hold(mutex_);
    idle_.wait(hold, [this] { return !queued_ && !busy_; });
}

void RecoveryCopy::DropAndRemove(bool stop) {
    std::unique_lock<std::mutex> hold(mutex_);
    queued_.reset();
    stopping_ = stop;
    idle_.wait(hold, [this] { return !busy_; });
    // Under the lock, so the worker cannot start anything before the files are gone.
    if (ready_)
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

        Outcome outcome;
        try {
            outcome = Carry(job);
        } catch (const std::bad_alloc&) {
            outcome = Outcome::Failed(Failure::OutOfMemory, QStringLiteral("out of memory"));
        } catch (const std::exception& e) {
            outcome = Outcome::Failed(Failure::WriteFailed,
                                      QStringLiteral("writing %1 failed: %2")
                                          .arg(copyPath_, QString::fromLocal8Bit(e.what())));
        }
        // The snapshot goes here, off the calling thread.
        job.project = Project();
        Report(outcome, job.generation);

        hold.lock();
        busy_ = false;
        hold.unlock();
        idle_.notify_all();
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
        [&](QIODevice& device) { return WriteProject(device, job.project).Ok(); },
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
            if (generation == generation_)
                emit writeFinished(outcome);
        },
        Qt::QueuedConnection);
}
