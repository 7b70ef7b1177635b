#pragma once

#include "Outcome.h"
#include "files/SafeSave.h"

// SafeSave::Write for a path whose bytes are not UTF-8 (see NativePath), which QSaveFile cannot
// name. The folder is opened by its bytes and reached through /proc/self/fd; a name that is not
// UTF-8 itself is written under a stand-in name beside it and renamed to its bytes at the end, so
// the file it replaces stays whole until then.
class RawNameSave {
public:
    static Outcome Write(const QString& path, const std::function<bool(QIODevice&)>& write,
                         SafeSave::Access access);
};
