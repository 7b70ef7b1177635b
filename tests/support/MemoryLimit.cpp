/*
 * Measures address space and caps resources: the memory cap is set in a forked child, so the
 * parent keeps its own limits, while the file size cap acts on this process until the destructor
 * restores it.
 */
#include "MemoryLimit.h"

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Fixtures {

long long AddressSpaceKiB() {
    long pages = -1;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1)
            pages = -1;
        std::fclose(f);
    }
    return pages < 0 ? -1 : (long long)pages * sysconf(_SC_PAGESIZE) / 1024;
}

int InChildWithLimitedMemory(size_t headroom, const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(f);
        }
        // The limit is in bytes, and statm counts pages: 1000 pages of 4096 bytes give 4096000
        // plus headroom.
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + headroom;
        const rlimit rl{limit, limit};
        if (pages == 0 || setrlimit(RLIMIT_AS, &rl) != 0)
            _exit(99);
        // _exit skips the exit handlers and stdio buffers inherited from the parent.
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    if (getrlimit(RLIMIT_FSIZE, &saved_) != 0)
        return;
    restore_ = true;
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    // Only the soft limit changes, so the destructor can raise it again without privileges.
    limited.rlim_cur = bytes;
    valid_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
}

FileSizeLimit::~FileSizeLimit() {
    if (!restore_)
        return;
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
}

} // namespace Fixtures
