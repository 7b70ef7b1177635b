#pragma once

#include <QByteArray>
#include <QString>

// Reads a whole file into memory, for the JPEG files a stage or the about picture is made from.
class WholeFile {
public:
    enum class Result { Ok, CannotOpen, NoMemory, ShortRead };

    static Result Read(const QString& path, QByteArray& bytes);
};
