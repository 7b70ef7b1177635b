#pragma once

#include <QString>
#include <functional>

class QIODevice;

// Writes a file so that a failure never destroys the file that was there before: the bytes go
// to a temporary file that replaces the target only when everything was written.
class SafeSave {
public:
    enum class Result { Saved, CannotCreate, WriteFailed };

    // write returns false on failure; an exception from it cancels the save and passes on.
    static Result Write(const QString& path, const std::function<bool(QIODevice&)>& write);
};
