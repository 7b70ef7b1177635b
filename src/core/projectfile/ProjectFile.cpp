/*
 * Reading and writing both report failure here without touching the device or the project.
 */
#include "projectfile/ProjectFile.h"

// TODO(project file work): the reader and writer.
bool ReadProject(QIODevice&, Project&, ProgressObserver*, ReadError* error) {
    // Callers that need no reason may pass null.
    if (error)
        *error = {QStringLiteral("not implemented"), 0};
    return false;
}

bool WriteProject(QIODevice& device, Project& project) {
    return WriteProject(device, project, QDateTime::currentDateTimeUtc());
}

bool WriteProject(QIODevice&, Project&, const QDateTime&) { return false; }
