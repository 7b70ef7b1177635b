#pragma once

#include <QString>

#include <cerrno>
#include <cstring>

// The system's own words for an error ("No space left on device"), as every message about a
// file gives them; errno unless told otherwise.
inline QString SystemReason(int error = errno) {
    return QString::fromLocal8Bit(std::strerror(error));
}
