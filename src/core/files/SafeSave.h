#pragma once

#include "Outcome.h"

#include <QString>
#include <functional>

class QIODevice;

// Writes a file so that a failure never destroys the file that was there before: the bytes go
// to a temporary file that replaces the target only when everything was written and synced, and
// the folder is synced afterwards, so that a power loss right after a save cannot bring back the
// old file.
//
// The temporary file has no name while it is written, so a kill leaves nothing behind. It gets a
// name (".TARGET.stagewright-PID-XXXXXX") only for the moment between linking and renaming, or
// throughout where the file system cannot make unnamed files; the next save of the same target
// removes such a name when its process is gone.
class SafeSave {
public:
    // Who may read the new file: whom the umask and the file it replaces allow, or its owner
    // alone (for files that hold a password).
    enum class Access { AsUsual, OwnerOnly };

    // write returns false on failure; an exception from it cancels the save and passes on.
    // Fails with IsDirectory, CannotCreate or WriteFailed; the cause is the system's words
    // ("No space left on device"), empty when write itself gave up without a device error.
    // With OwnerOnly the file has mode 0600 before write sees it.
    // When the new file is in place but its folder could not be synced, the save succeeded (Ok)
    // with a warning that the file may not survive a power loss; cause gives the system's words.
    static Outcome Write(const QString& path, const std::function<bool(QIODevice&)>& write,
                         Access access = Access::AsUsual);

    // The same, of the file name in the folder open as the descriptor folder (folderPath only
    // names it in messages). Nothing is reached through a link: a link of that name is replaced,
    // never followed, and a folder swapped in under folderPath meanwhile is not written to.
    static Outcome WriteIn(int folder, const QString& folderPath, const QString& name,
                           const std::function<bool(QIODevice&)>& write,
                           Access access = Access::AsUsual);

    // The name prefix of the temporary files of a save of target (a file name, no folder).
    static QByteArray TemporaryPrefix(const QByteArray& target);
    // Removes the temporary files that saves of any target in folder left when they were killed,
    // where their processes are gone: for folders whose targets are not saved again under the
    // same name.
    static void RemoveLeftovers(const QString& folder);
    static void RemoveLeftovers(int folder);
};
