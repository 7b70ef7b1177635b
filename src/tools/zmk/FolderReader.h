#pragma once

#include "Outcome.h"
#include "Project.h"
#include "files/DiskFolder.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// What build reads from the folder form of a project (project.json beside the pictures and
// masks it names), apart from the command line, so that tests and fuzzers can call it directly.
namespace FolderReader {

// Limits on what is read, checked before the bytes are read or the work is done.
inline constexpr qint64 kMaxProjectJsonBytes = qint64(64) * 1024 * 1024;
// A chunk's length field is 32 bits and counts the chunk's fixed fields too.
inline constexpr qint64 kMaxStageJpegBytes = qint64(0xFFFFFFFF) - 12;
inline constexpr qint64 kMaxAboutJpegBytes = qint64(0xFFFFFFFF) - 20;
// A mask is a picture of the stage's size, so the picture's limits bound it; its file is kept
// to what even an uncompressed 1-bit PNG of the largest picture needs, with room to spare.
inline constexpr qint64 kMaxMaskBytes = qint64(64) * 1024 * 1024;
inline constexpr qint64 kMaxPasswordFileBytes = 1024;
// The stage count is a 16-bit field of the file header.
inline constexpr qsizetype kMaxStages = 65535;

// Where the files come from. Names that reach Read are already checked: relative, without
// control characters and never climbing above the folder.
class Files {
public:
    virtual ~Files() = default;
    // Fails with the reason when the file cannot be had or is larger than maxBytes.
    virtual Outcome Read(const QString& name, qint64 maxBytes, QByteArray& bytes) = 0;
};

// A folder on disk, read through DiskFolder's confined walk.
class DiskFiles : public Files {
public:
    explicit DiskFiles(const QString& path) : folder_(path) {}
    Outcome Read(const QString& name, qint64 maxBytes, QByteArray& bytes) override {
        return folder_.Read(name, maxBytes, bytes);
    }

private:
    DiskFolder folder_;
};

// Files held in memory, by name.
class MemoryFolder : public Files {
public:
    QMap<QString, QByteArray> files;
    Outcome Read(const QString& name, qint64 maxBytes, QByteArray& bytes) override;
};

// Builds the project from project.json and the files it names. password, when given, takes the
// place of the one in project.json. Anything that cannot go into a project fails with BadInput
// and a reason that names the place, and so does a key build does not know; the project is then
// to be thrown away. notes, when given, is told of each value the file cannot keep.
Outcome Read(Files& files, Project& project, const QByteArray* password,
             QStringList* notes = nullptr);

// The password from the bytes of a password file (UTF-8 text; one line end at its end is not
// part of it). Fails with BadInput and a reason that never shows a character of the password.
Outcome PasswordFromFileBytes(const QByteArray& bytes, QByteArray& password);

} // namespace FolderReader
