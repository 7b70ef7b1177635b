// Preloaded into a child process, makes every data sync of a file fail with EIO while
// STAGEWRIGHT_FAIL_FDATASYNC is set: what a disk that lost the written pages reports.
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

extern "C" int fdatasync(int fd) {
    if (std::getenv("STAGEWRIGHT_FAIL_FDATASYNC")) {
        errno = EIO;
        return -1;
    }
    using Sync = int (*)(int);
    static const auto real = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, "fdatasync"));
    return real ? real(fd) : 0;
}
