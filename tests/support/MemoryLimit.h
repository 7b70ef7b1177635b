#pragma once

#include <csignal>
#include <cstddef>
#include <functional>

#include <sys/resource.h>

namespace Fixtures {

// Runs body in a forked child whose address space is limited to what it uses now plus
// headroom; the child's exit status (99 when the limit could not be set), or 128 + the signal
// that ended it.
int InChildWithLimitedMemory(size_t headroom, const std::function<int()>& body);

// The process's address space in KiB, from the kernel's own account; -1 when it cannot be read.
long long AddressSpaceKiB();

// While it lives, files of this process may grow to bytes only, and a write beyond fails with
// EFBIG (SIGXFSZ ignored) as on a full disk. Valid() is false when the limit could not be set.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Valid() const { return valid_; }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = SIG_DFL;
    bool restore_ = false;
    bool valid_ = false;
};

} // namespace Fixtures
