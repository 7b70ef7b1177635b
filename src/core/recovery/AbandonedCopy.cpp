/*
 * Finds recovery copies whose lock can be taken and hands each out as an object that holds that
 * lock. FindIn lists the folder once, then locks, rechecks and vets each copy before building its
 * object, and afterwards clears path files left without a copy. Release, Delete and SetAside all
 * end by dropping the lock, after which Delete and SetAside do nothing more.
 */
#include "recovery/AbandonedCopy.h"

#include "files/PrivateFolder.h"
#include "recovery/RecoveryFolder.h"
#include "recovery/RecoveryLock.h"

#include <algorithm>

namespace {

// Over whatever was set aside under that name before.
Outcome RenameAside(const PrivateFolder& folder, const QString& name) {
    return folder.Rename(name, RecoveryFolder::SetAsideName(name));
}

// Both renames are tried even when the first fails; the copy's failure is returned ahead of the
// path file's.
Outcome SetAsideFiles(const PrivateFolder& folder, const QString& id) {
    const Outcome copy = RenameAside(folder, RecoveryFolder::CopyName(id));
    const Outcome path = RenameAside(folder, RecoveryFolder::PathName(id));
    return !copy ? copy : path;
}

Outcome RemoveFiles(const PrivateFolder& folder, const QString& id) {
    const Outcome copy = folder.Remove(RecoveryFolder::CopyName(id));
    const Outcome path = folder.Remove(RecoveryFolder::PathName(id));
    return !copy ? copy : path;
}

// Only files no one else could have put there or changed are offered: a copy is restored and
// may be saved over the file its path file names.
bool IsOwnCopy(const PrivateFolder& folder, const QString& id) {
    const QString pathName = RecoveryFolder::PathName(id);
    // A copy without a path file passes, but a path file that is there must be the user's own too.
    return folder.IsOwnFile(RecoveryFolder::CopyName(id)) &&
           (!folder.Has(pathName) || folder.IsOwnFile(pathName));
}

} // namespace

std::vector<AbandonedCopy> AbandonedCopy::FindIn(const QString& folder) {
    QStringList setAside;
    return FindIn(folder, setAside);
}

std::vector<AbandonedCopy> AbandonedCopy::FindIn(const QString& folderPath,
                                                 QStringList& setAside) {
    std::vector<AbandonedCopy> found;
    // Shared because the copies returned go on using the folder after this function ends.
    const auto folder = std::make_shared<const PrivateFolder>(PrivateFolder::Open(folderPath));
    if (!folder->IsOpen())
        return found;
    const QStringList names = folder->Names();
    for (const QString& name : names) {
        const QString id = RecoveryFolder::IdOfCopy(name);
        if (id.isEmpty())
            continue;
        // Taken before the checks below, so that they and any renaming happen under the lock; each
        // continue lets it go again.
        auto lock = RecoveryLock::Take(*folder, RecoveryFolder::LockName(id));
        if (!lock)
            continue;
        // Its editor may have ended normally since the folder was listed.
        if (!folder->Has(name))
            continue;
        if (!IsOwnCopy(*folder, id)) {
            SetAsideFiles(*folder, id);
            setAside.append(RecoveryFolder::CopyFile(folderPath, id));
            continue;
        }
        found.push_back(AbandonedCopy(folder, id, std::move(lock)));
    }
    // Only plain taking here: an editor just started may not have written its lock yet.
    for (const QString& name : names) {
        const QString id = RecoveryFolder::IdOfLock(name);
        // The names are from the earlier listing, but Has asks the folder now, so a copy set aside
        // above counts as gone.
        if (id.isEmpty() || folder->Has(RecoveryFolder::CopyName(id)))
            continue;
        if (auto lock = RecoveryLock::Take(*folder, name))
            folder->Remove(RecoveryFolder::PathName(id));
    }
    std::sort(found.begin(), found.end(), [](const AbandonedCopy& a, const AbandonedCopy& b) {
        return a.writtenAt_ > b.writtenAt_;
    });
    return found;
}

AbandonedCopy::AbandonedCopy(std::shared_ptr<const PrivateFolder> folder, const QString& id,
                             std::unique_ptr<RecoveryLock> lock)
    : folder_(std::move(folder)), id_(id),
      copyPath_(RecoveryFolder::CopyFile(folder_->Path(), id)),
      writtenAt_(folder_->ModifiedAt(RecoveryFolder::CopyName(id))), lock_(std::move(lock)) {
    RecoveryFolder::Note note = RecoveryFolder::ReadNote(*folder_, id);
    originalPath_ = std::move(note.originalPath);
    originalStamp_ = note.original;
}

bool AbandonedCopy::OriginalUnchanged() const {
    // The file is stamped afresh at each call, so the answer can change while the copy is on
    // offer.
    return !originalPath_.isEmpty() && originalStamp_ &&
           FileStamp::Of(originalPath_) == originalStamp_;
}

// Defaulted here, where RecoveryLock is a complete type, as the header only declares it. A
// moved-from object has no lock, so destroying it releases nothing.
AbandonedCopy::AbandonedCopy(AbandonedCopy&&) noexcept = default;
AbandonedCopy& AbandonedCopy::operator=(AbandonedCopy&&) noexcept = default;

AbandonedCopy::~AbandonedCopy() {
    Release();
}

void AbandonedCopy::Release() {
    lock_.reset();
}

Outcome AbandonedCopy::Delete() {
    if (!lock_)
        return {};
    // The files go while the lock is still held, so no other FindIn can pick up a half-removed
    // copy. The lock is dropped even if removal failed.
    const Outcome removed = RemoveFiles(*folder_, id_);
    Release();
    return removed;
}

Outcome AbandonedCopy::SetAside() {
    if (!lock_)
        return {};
    const Outcome setAside = SetAsideFiles(*folder_, id_);
    Release();
    return setAside;
}
