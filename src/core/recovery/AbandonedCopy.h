#pragma once

#include "Outcome.h"
#include "files/FileStamp.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class PrivateFolder;
class RecoveryLock;

// A recovery copy whose editor is gone, found at start (see RecoveryCopy). Finding it takes its
// lock, so no other editor offers it meanwhile; the lock is held until the copy is released
// (kept for the next start), deleted or set aside. Open it with ProjectFiles::Open.
class AbandonedCopy {
public:
    // Every copy in folder whose lock could be taken (its editor is gone, or it has none),
    // newest first; a running editor's copy is never among them. Locks and path files that
    // editors left without a copy are removed on the way. Nothing is found in a folder that is
    // a link, another user's or no folder.
    static std::vector<AbandonedCopy> FindIn(const QString& folder);
    // The same; a copy that another could have put there or changed (one not the user's own,
    // one others may write, a link) is set aside unoffered, and its path is added to setAside.
    static std::vector<AbandonedCopy> FindIn(const QString& folder, QStringList& setAside);

    AbandonedCopy(AbandonedCopy&&) noexcept;
    AbandonedCopy& operator=(AbandonedCopy&&) noexcept;
    // Releases the copy.
    ~AbandonedCopy();

    const QString& CopyPath() const { return copyPath_; }
    // The project's file when the copy was written; empty when the project was untitled.
    const QString& OriginalPath() const { return originalPath_; }
    // Whether the project's file is there as it was when the copy was made, so that the copy
    // may take its name again. False for an untitled project and for a copy whose note keeps
    // no stamp.
    bool OriginalUnchanged() const;
    // When the copy was last written.
    const QDateTime& WrittenAt() const { return writtenAt_; }

    // Lets the lock go and keeps the copy, to be offered again at the next start.
    void Release();
    // Removes the copy and its path file (the user let it go), then the lock.
    Outcome Delete();
    // Renames the copy and its path file aside (a copy that cannot be read), so they are never
    // offered again, then lets the lock go.
    Outcome SetAside();

private:
    AbandonedCopy(std::shared_ptr<const PrivateFolder> folder, const QString& id,
                  std::unique_ptr<RecoveryLock> lock);

    // Shared by the copies found together; each lock refers to it.
    std::shared_ptr<const PrivateFolder> folder_;
    QString id_;
    QString copyPath_;
    QString originalPath_;
    std::optional<FileStamp> originalStamp_;
    QDateTime writtenAt_;
    std::unique_ptr<RecoveryLock> lock_;
};
