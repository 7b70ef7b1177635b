#pragma once

#include <QtGlobal>

#include <utility>
#include <vector>

// A file that takes many parts of itself in a few calls into the system: where a call costs more
// than copying a few thousand bytes, a project file's hundreds of chunks would otherwise cost a
// call each.
class PartsWriter {
public:
    using Part = std::pair<const char*, qint64>;
    virtual ~PartsWriter() = default;
    // Writes the parts one after the other, as write() would; false when any of it fails.
    virtual bool WriteParts(const std::vector<Part>& parts) = 0;
};
