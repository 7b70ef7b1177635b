#pragma once

#include "Outcome.h"
#include "files/FileStamp.h"
#include "files/PrivateFolder.h"

#include <QByteArray>
#include <QString>
#include <optional>


// Where recovery copies live and what each is made of: for an editor's id, the copy <id>.zmk,
// <id>.path with the path of the project's file, and <id>.lock, held by the editor while it
// runs. Only the owner may enter the folder, since copies hold the projects' passwords: a folder
// that is a link, another user's or no folder keeps no copies (see PrivateFolder).
class RecoveryFolder {
public:
    // $XDG_STATE_HOME/stagewright/recovery, or ~/.local/state/stagewright/recovery when
    // XDG_STATE_HOME is unset or not absolute.
    static QString Default();
    static QString For(const QString& xdgStateHome, const QString& home);

    // Creates the folder and its parents, each with mode 0700, and opens it; the folder gets
    // mode 0700 even when it was there. Not open when it cannot be made, or it is not the
    // user's own folder.
    static PrivateFolder Open(const QString& folder);
    // The same, for its outcome alone.
    static Outcome Make(const QString& folder);

    static QString CopyFile(const QString& folder, const QString& id);
    static QString PathFile(const QString& folder, const QString& id);
    static QString LockFile(const QString& folder, const QString& id);
    // The names of those files within the folder.
    static QString CopyName(const QString& id);
    static QString PathName(const QString& id);
    static QString LockName(const QString& id);
    // The id of a copy's file name; empty when the name is no copy's.
    static QString IdOfCopy(const QString& fileName);
    // The id of a lock's file name; empty when the name is no lock's.
    static QString IdOfLock(const QString& fileName);
    // What a damaged copy or its path file is renamed to.
    static QString SetAsideName(const QString& path);

    // What a path file notes: the project file's path (empty while untitled) and that file's
    // stamp when the copy was made. Notes written before stamps were kept have none.
    struct Note {
        QString originalPath;
        std::optional<FileStamp> original;
    };
    static Note ReadNote(const PrivateFolder& folder, const QString& id);
    static Note ParseNote(const QByteArray& bytes);
    static QByteArray NoteBytes(const Note& note);

    // The project file's path noted in a path file; empty when there is none or it cannot be
    // read.
    static QString ReadOriginalPath(const QString& pathFile);
    static QString ReadOriginalPath(const PrivateFolder& folder, const QString& id);
    // A note of the path alone.
    static QByteArray OriginalPathBytes(const QString& originalPath);
};
