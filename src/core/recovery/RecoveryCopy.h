#pragma once

#include "Outcome.h"
#include "Project.h"
#include "files/PrivateFolder.h"
#include "recovery/RecoverySchedule.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class RecoveryLock;

// The copy of the project that a running editor keeps while it has unsaved changes, so that a
// crash or a kill loses little. It lives in a recovery folder (see RecoveryFolder) under an id
// of this editor's: the copy, a path file naming the project's file (empty while untitled), both
// readable by their owner alone, and a lock held for the editor's life, which tells a running
// editor's copy from an abandoned one (see AbandonedCopy). All of them are made in the folder as
// it was opened and checked, never through a link.
//
// Copies are written on a thread of their own, one at a time; the calling thread only takes a
// snapshot and queues it, and of the writes queued meanwhile only the newest is carried out.
// Nothing that fails is final: a folder or lock that could not be made is tried again at the
// next write, as is a copy whose write failed.
class RecoveryCopy : public QObject {
    Q_OBJECT
public:
    // What a copy holds: a snapshot of the project (Project::Snapshot) and its file's path.
    struct Contents {
        Project project;
        QString originalPath;
    };
    using Source = std::function<Contents()>;

    // Makes folder (mode 0700) and takes a lock of a new id there; a folder that is a link,
    // another user's or no folder is not used at all. source gives the contents whenever a
    // scheduled copy is due; schedule says when that is.
    RecoveryCopy(const QString& folder, Source source,
                 RecoverySchedule schedule = RecoverySchedule(), QObject* parent = nullptr);
    // A normal end: waits for the write in progress, drops a queued one and removes the copy,
    // its path file and the lock; a copy KeepFinal wrote (and nothing since) stays.
    ~RecoveryCopy() override;
    RecoveryCopy(const RecoveryCopy&) = delete;
    RecoveryCopy& operator=(const RecoveryCopy&) = delete;

    // Whether the folder and the lock could be made; when not, every write tries again first and
    // reports this when they still cannot.
    const Outcome& Ready() const { return ready_; }
    const QString& CopyPath() const { return copyPath_; }
    const QString& FolderPath() const { return folderPath_; }

    // Queues a write of snapshot, replacing a queued one that has not started. A project
    // without stages cannot be written: the copy and its path file are removed instead, in turn
    // with the writes queued before.
    void Write(Project snapshot, const QString& originalPath);
    // The project changed: a write of the source's contents is scheduled.
    void Changed();
    // Writes the source's contents now; nothing is scheduled any more.
    void WriteNow();
    // Nothing needs recovering any more (the project was saved or closed): waits for the write
    // in progress, drops a queued one and the schedule, and removes the copy and its path file.
    // The lock stays; a later write makes a new copy.
    void Discard();
    // Waits until every queued write is done (before a quit, in tests).
    void Flush();
    // The editor ends without a normal exit (a signal, the desktop session's end): writes the
    // source's contents on this thread, now, after the write in progress (which gives up at its
    // next write where it can), and keeps that copy for the next start. The queued write and
    // the schedule go. Nothing needs a copy when the project has no stages: the files go then.
    Outcome KeepFinal();

signals:
    // One write (or removal) finished, told on this object's thread. Writes replaced before
    // they started, and those Discard overtook, are not told.
    void writeFinished(const Outcome& outcome);
    // No copy can be kept (the folder, the lock, a write or a sync failed; why says which):
    // told once when copies stop working, not at every write, so the user is not left
    // believing there is one.
    void noCopyCanBeKept(const Outcome& why);
    // A copy was written again after noCopyCanBeKept.
    void copiesKeptAgain();

private:
    struct Job {
        Project project;
        QString originalPath;
        uint64_t generation = 0;
    };

    // Makes the folder and takes the lock when that has not worked yet; false when it still
    // does not.
    bool MakeReady();
    void Run();
    Outcome Carry(const Job& job);
    Outcome CarryCaught(const Job& job);
    Outcome RemoveFiles();
    void Report(const Outcome& outcome, uint64_t generation);
    // Follows whether copies are being kept, telling the user of each change.
    void Track(const Outcome& outcome);
    // Drops what is queued, waits for the write in progress and removes the files.
    void DropAndRemove(bool stop);

    QString folderPath_;
    PrivateFolder folder_;
    QString id_;
    QString copyPath_;
    QString copyName_;
    QString pathName_;
    Source source_;
    RecoverySchedule schedule_;
    QTimer timer_;
    Outcome ready_;
    std::unique_ptr<RecoveryLock> lock_;
    // Whether the last write told worked; the user hears of each change of it.
    bool keeping_ = true;
    // KeepFinal wrote the copy, and nothing was asked of it since: it outlives this object.
    bool kept_ = false;
    // Counts Discards on this object's thread: a finished write of an older generation is
    // not told.
    uint64_t generation_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<Job> queued_;
    bool busy_ = false;
    bool stopping_ = false;
    // A final copy supersedes the write in progress, which gives up at its next write.
    std::atomic<bool> abandon_{false};
    // The path file's contents as last written; only the worker touches it while it runs.
    std::optional<QString> pathWritten_;
    std::thread worker_;
};
