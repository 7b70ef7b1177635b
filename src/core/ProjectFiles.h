#pragma once

#include "Outcome.h"
#include "Project.h"
#include "projectfile/ProjectFile.h"

#include <QString>
#include <array>
#include <cstdint>

class QIODevice;

// Opening and saving a project file, and whether a project may be saved: what the editor's File
// menu and zmk do alike. Each says what went wrong; the caller only presents it.
namespace ProjectFiles {

// Reads the file at path into an empty project, pictures decoded. Only regular files are read,
// so a FIFO or a device never hangs the read. A refused file, corrupt picture data and running
// out of memory all come back as failures with the reason and, where the file was read, the
// offset of the header or chunk that failed; the project is then to be thrown away.
Outcome Open(const QString& path, Project& project, ProgressObserver* progress = nullptr,
             const ReadOptions& options = {});
// The same for a device already open for reading, positioned at the start of the file; the read
// is held to the budget of a file of the device's size.
Outcome Open(QIODevice& device, Project& project, ProgressObserver* progress = nullptr,
             const ReadOptions& options = {});

// Whether the project may be saved: at least two stages, each with its picture.
Outcome MaySave(const Project& project);

// Writes the project to path with a new file key, which goes to writtenKey on success; the
// project itself is left as it is. The file is written aside and replaces path only when
// complete, so a failure leaves the previous file as it was. A folder's name is refused, and so
// is a project that may not be saved (found once the file could be created, as the editor
// always found it).
Outcome Save(const QString& path, const Project& project,
             std::array<uint8_t, 2>* writtenKey = nullptr);

} // namespace ProjectFiles
