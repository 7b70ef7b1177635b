/*
 * Turns an editor's id into the names and paths of its recovery files and back, and reads and
 * builds the note that ties a copy to its project file. The naming functions only join or trim
 * text and touch no disk. NoteBytes and ParseNote are two halves of one format, so a change to
 * either needs the matching change in the other.
 */
#include "recovery/RecoveryFolder.h"

#include "files/NativePath.h"
#include "files/PrivateFolder.h"
#include "files/WholeFile.h"

#include <QDir>

namespace {

const QString kCopySuffix = QStringLiteral(".zmk");
const QString kPathSuffix = QStringLiteral(".path");
const QString kLockSuffix = QStringLiteral(".lock");

// A path file holds one path; anything larger is not ours.
constexpr qint64 kMaxPathFileBytes = 64 * 1024;

// The name must be longer than the suffix: "a.zmk" gives "a", while ".zmk" alone gives nothing.
// The match is case sensitive.
QString IdOf(const QString& fileName, const QString& suffix) {
    if (fileName.size() <= suffix.size() || !fileName.endsWith(suffix))
        return {};
    return fileName.chopped(suffix.size());
}

} // namespace

QString RecoveryFolder::Default() {
    return For(qEnvironmentVariable("XDG_STATE_HOME"), QDir::homePath());
}

// An unset variable arrives as an empty string, which is not absolute, so it falls back to home
// just as a relative value does.
QString RecoveryFolder::For(const QString& xdgStateHome, const QString& home) {
    // XDG asks for a relative value to be ignored.
    const QString state =
        QDir::isAbsolutePath(xdgStateHome) ? xdgStateHome : home + QStringLiteral("/.local/state");
    // A state of "/s/" would otherwise give "/s//stagewright/recovery"; cleaning folds the double
    // slash.
    return QDir::cleanPath(state + QStringLiteral("/stagewright/recovery"));
}

PrivateFolder RecoveryFolder::Open(const QString& folder) {
    return PrivateFolder::Make(folder);
}

Outcome RecoveryFolder::Make(const QString& folder) {
    return Open(folder).State();
}

QString RecoveryFolder::CopyFile(const QString& folder, const QString& id) {
    return QDir(folder).filePath(CopyName(id));
}

QString RecoveryFolder::PathFile(const QString& folder, const QString& id) {
    return QDir(folder).filePath(PathName(id));
}

QString RecoveryFolder::LockFile(const QString& folder, const QString& id) {
    return QDir(folder).filePath(LockName(id));
}

QString RecoveryFolder::CopyName(const QString& id) {
    return id + kCopySuffix;
}

QString RecoveryFolder::PathName(const QString& id) {
    return id + kPathSuffix;
}

QString RecoveryFolder::LockName(const QString& id) {
    return id + kLockSuffix;
}

QString RecoveryFolder::IdOfCopy(const QString& fileName) {
    return IdOf(fileName, kCopySuffix);
}

QString RecoveryFolder::IdOfLock(const QString& fileName) {
    return IdOf(fileName, kLockSuffix);
}

// The ending goes after the old suffix, so "a.zmk.damaged" no longer ends in ".zmk" and IdOfCopy
// gives no id for it.
QString RecoveryFolder::SetAsideName(const QString& path) {
    return path + QStringLiteral(".damaged");
}

RecoveryFolder::Note RecoveryFolder::ParseNote(const QByteArray& bytes) {
    // The path, then fields after a NUL, which no path holds: a note of the path alone reads
    // as one without a stamp.
    const qsizetype end = bytes.indexOf('\0');
    Note note{NativePath::FromBytes(end < 0 ? bytes : bytes.left(end)), std::nullopt};
    if (end < 0)
        return note;
    // Fields may come in any order, ones with other names are passed over, and a repeated field
    // keeps its last readable value.
    std::optional<qint64> size, modified;
    for (const QByteArray& field : bytes.mid(end + 1).split('\0')) {
        const qsizetype space = field.indexOf(' ');
        bool ok = false;
        const qint64 value = field.mid(space + 1).toLongLong(&ok);
        // Without a space the index is -1 and the whole field was parsed as the number, so a bare
        // "12" must be dropped here even though it parsed well.
        if (space < 0 || !ok)
            continue;
        if (field.left(space) == "size")
            size = value;
        else if (field.left(space) == "mtime-ns")
            modified = value;
    }
    // Half a stamp counts as none: "size 12" without an "mtime-ns" leaves original empty.
    if (size && modified)
        note.original = FileStamp{*size, *modified};
    return note;
}

QByteArray RecoveryFolder::NoteBytes(const Note& note) {
    QByteArray bytes = OriginalPathBytes(note.originalPath);
    if (note.original) {
        // Added as a char, since a "\0" literal would be taken as an empty string and add nothing.
        bytes += '\0';
        bytes += "size " + QByteArray::number(note.original->size);
        bytes += '\0';
        bytes += "mtime-ns " + QByteArray::number(note.original->modifiedNs);
    }
    return bytes;
}

RecoveryFolder::Note RecoveryFolder::ReadNote(const PrivateFolder& folder, const QString& id) {
    QByteArray bytes;
    // A failed read gives the same empty note as an untitled project's, so the caller cannot tell
    // them apart by the path.
    if (!folder.Read(PathName(id), bytes, kMaxPathFileBytes))
        return {};
    return ParseNote(bytes);
}

QString RecoveryFolder::ReadOriginalPath(const QString& pathFile) {
    QByteArray bytes;
    if (!WholeFile::Read(pathFile, bytes, kMaxPathFileBytes))
        return {};
    return ParseNote(bytes).originalPath;
}

QString RecoveryFolder::ReadOriginalPath(const PrivateFolder& folder, const QString& id) {
    return ReadNote(folder, id).originalPath;
}

QByteArray RecoveryFolder::OriginalPathBytes(const QString& originalPath) {
    // By its bytes, so the path comes back as it was even when it is not UTF-8.
    return NativePath::ToBytes(originalPath);
}
