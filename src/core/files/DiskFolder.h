#pragma once

#include "Outcome.h"

#include <QByteArray>
#include <QString>

// A folder on disk whose files are read by names relative to it. Every name is resolved inside
// it, symbolic links included; only regular files are read, and nothing is looked at outside the
// folder. Each part of a name is opened relative to the folder already reached and never
// through a link, so a link put in place of a folder while a name is walked cannot lead out
// either.
class DiskFolder {
public:
    explicit DiskFolder(const QString& path);
    ~DiskFolder();
    DiskFolder(const DiskFolder&) = delete;
    DiskFolder& operator=(const DiskFolder&) = delete;

    // The whole file named; fails with CannotOpen (the folder cannot be found, the name leads
    // out of it, it names a folder or no regular file, or one larger than maxBytes) and the
    // reason, or as WholeFile::Read fails.
    Outcome Read(const QString& name, qint64 maxBytes, QByteArray& bytes) const;

private:
    QString root_; // canonical; empty when the folder cannot be found
    int rootFd_ = -1;
};
