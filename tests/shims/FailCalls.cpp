// Preloaded into a child process, fails the n-th write, flush or sync (or creating open, link,
// rename) made on files in one folder, with a given errno or by a given signal, so that a test
// can make a save fail at every call it makes. Configured by the environment:
//   STAGEWRIGHT_FAIL_FOLDER  absolute folder whose files (and itself) are watched; nothing
//                            happens without it
//   STAGEWRIGHT_FAIL_AT      which watched call fails, from 1; 0 or unset: count only
//   STAGEWRIGHT_FAIL_ERRNO   the errno it fails with (EIO when unset)
//   STAGEWRIGHT_FAIL_SIGNAL  raise this signal instead, before the call is made
//   STAGEWRIGHT_FAIL_CALLS   comma-separated kinds to watch (open, write, fdatasync, fsync,
//                            close, link, rename); all when unset. Opens and closes count
//                            only when they are for writing.
//   STAGEWRIGHT_FAIL_REPORT  file that gets "failed N KIND file|folder" when a call is failed
//                            and "calls N" at exit
//   STAGEWRIGHT_FAIL_LATER   set: nothing is counted until the process calls
//                            StagewrightFailArm() (found with dlsym), after its preparations
//   STAGEWRIGHT_NO_TMPFILE   set: opening an unnamed file (O_TMPFILE) fails with EOPNOTSUPP, as
//                            on a file system without them; such opens are not counted
// A program linked with the shim may instead choose the folder once (StagewrightFailWatch) and
// which call fails, with which errno, as it goes (StagewrightFailArmAt).
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

struct Config {
    std::string folder;
    long failAt = 0;
    int error = EIO;
    int signal = 0;
    std::string calls;
    std::string report;
    bool later = false;
    bool noTmpfile = false;
};

// Never destroyed: the report at exit comes after static objects are gone.
const Config& Settings() {
    static const Config& config = *[] {
        auto* made = new Config;
        Config& c = *made;
        if (const char* v = std::getenv("STAGEWRIGHT_FAIL_FOLDER"))
            c.folder = v;
        while (c.folder.size() > 1 && c.folder.back() == '/')
            c.folder.pop_back();
        if (const char* v = std::getenv("STAGEWRIGHT_FAIL_AT"))
            c.failAt = std::atol(v);
        if (const char* v = std::getenv("STAGEWRIGHT_FAIL_ERRNO"))
            c.error = std::atoi(v);
        if (const char* v = std::getenv("STAGEWRIGHT_FAIL_SIGNAL"))
            c.signal = std::atoi(v);
        if (const char* v = std::getenv("STAGEWRIGHT_FAIL_CALLS"))
            c.calls = std::string(",") + v + ",";
        if (const char* v = std::getenv("STAGEWRIGHT_FAIL_REPORT"))
            c.report = v;
        c.later = std::getenv("STAGEWRIGHT_FAIL_LATER") != nullptr;
        c.noTmpfile = std::getenv("STAGEWRIGHT_NO_TMPFILE") != nullptr;
        return made;
    }();
    return config;
}

std::atomic<long> counted{0};
std::atomic<bool> armed{false};
std::atomic<bool> initialised{false};
// Set by the program itself; never freed, since another thread may be reading it.
std::atomic<const std::string*> watched{nullptr};
// -1: the environment's.
std::atomic<long> failAtNow{-1};
std::atomic<int> errorNow{0};

const std::string& Folder() {
    const std::string* folder = watched.load();
    return folder ? *folder : Settings().folder;
}

bool Armed() {
    if (!initialised.exchange(true))
        armed = !Settings().later;
    return armed;
}

// Written with the system calls themselves, so that the shim never watches its own report.
void Report(const std::string& line) {
    if (Settings().report.empty())
        return;
    const int fd = int(::syscall(SYS_openat, AT_FDCWD, Settings().report.c_str(),
                                 O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (fd < 0)
        return;
    ::syscall(SYS_write, fd, line.data(), line.size());
    ::syscall(SYS_close, fd);
}

bool Within(const std::string& path) {
    const std::string& folder = Folder();
    return !folder.empty() && path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

std::string PathOf(int fd) {
    char buffer[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

std::string PathAt(int dirfd, const char* path) {
    if (!path)
        return {};
    if (path[0] == '/')
        return path;
    std::string base;
    if (dirfd == AT_FDCWD) {
        char buffer[4096];
        if (::getcwd(buffer, sizeof buffer))
            base = buffer;
    } else {
        base = PathOf(dirfd);
    }
    return base + "/" + path;
}

// True when this call is to fail (errno is then set); raises the signal instead if so told.
// onFolder: the call is made on a descriptor of a folder (its sync or close), not on a file.
bool Fails(const char* kind, const std::string& path, bool onFolder = false) {
    if (!Armed() || !Within(path))
        return false;
    const Config& c = Settings();
    if (!c.calls.empty() && c.calls.find(std::string(",") + kind + ",") == std::string::npos)
        return false;
    const long n = ++counted;
    const long failAt = failAtNow.load();
    if (n != (failAt < 0 ? c.failAt : failAt))
        return false;
    Report("failed " + std::to_string(n) + " " + kind + " " + (onFolder ? "folder" : "file") +
           "\n");
    if (c.signal)
        ::raise(c.signal);
    const int error = errorNow.load();
    errno = error ? error : c.error;
    return true;
}

bool FailsOnFd(const char* kind, int fd) {
    if (Folder().empty() || !Armed())
        return false;
    struct stat st {};
    return Fails(kind, PathOf(fd), ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode));
}

bool Writes(int flags) {
    return (flags & (O_WRONLY | O_RDWR | O_CREAT)) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

// True when the open is to fail (errno is then set).
bool OpenFails(int dirfd, const char* path, int flags) {
    if ((flags & O_TMPFILE) == O_TMPFILE && Settings().noTmpfile) {
        errno = EOPNOTSUPP;
        return true;
    }
    return Writes(flags) && Fails("open", PathAt(dirfd, path));
}

template <typename F> F Real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

__attribute__((destructor)) void ReportCalls() {
    if (!Settings().folder.empty())
        Report("calls " + std::to_string(counted.load()) + "\n");
}

mode_t ModeArgument(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}

} // namespace

extern "C" {

void StagewrightFailArm() {
    initialised = true;
    counted = 0;
    armed = true;
}

// Watches folder from now on, in place of the environment's; called once, before any other
// thread writes.
void StagewrightFailWatch(const char* folder) {
    std::string* chosen = new std::string(folder);
    while (chosen->size() > 1 && chosen->back() == '/')
        chosen->pop_back();
    watched = chosen;
}

// Counts the watched calls from now on and fails the n-th (none for 0) with error.
void StagewrightFailArmAt(long n, int error) {
    initialised = true;
    failAtNow = n;
    errorNow = error;
    counted = 0;
    armed = true;
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    if (OpenFails(AT_FDCWD, path, flags))
        return -1;
    static const auto real = Real<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    if (OpenFails(AT_FDCWD, path, flags))
        return -1;
    static const auto real = Real<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    if (OpenFails(dirfd, path, flags))
        return -1;
    static const auto real = Real<int (*)(int, const char*, int, ...)>("openat");
    return real(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    if (OpenFails(dirfd, path, flags))
        return -1;
    static const auto real = Real<int (*)(int, const char*, int, ...)>("openat64");
    return real(dirfd, path, flags, mode);
}

ssize_t write(int fd, const void* data, size_t size) {
    if (FailsOnFd("write", fd))
        return -1;
    static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    return real(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    if (FailsOnFd("write", fd))
        return -1;
    static const auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return real(fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset) {
    if (FailsOnFd("write", fd))
        return -1;
    static const auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
    return real(fd, data, size, offset);
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
    if (FailsOnFd("write", fd))
        return -1;
    static const auto real = Real<ssize_t (*)(int, const struct iovec*, int)>("writev");
    return real(fd, iov, count);
}

ssize_t pwritev(int fd, const struct iovec* iov, int count, off_t offset) {
    if (FailsOnFd("write", fd))
        return -1;
    static const auto real = Real<ssize_t (*)(int, const struct iovec*, int, off_t)>("pwritev");
    return real(fd, iov, count, offset);
}

int fdatasync(int fd) {
    if (FailsOnFd("fdatasync", fd))
        return -1;
    static const auto real = Real<int (*)(int)>("fdatasync");
    return real(fd);
}

int fsync(int fd) {
    if (FailsOnFd("fsync", fd))
        return -1;
    static const auto real = Real<int (*)(int)>("fsync");
    return real(fd);
}

// Only a close of what was written can report a lost write. One that fails has let go of the
// descriptor all the same, as the system's does.
int close(int fd) {
    static const auto real = Real<int (*)(int)>("close");
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && FailsOnFd("close", fd)) {
        const int error = errno;
        real(fd);
        errno = error;
        return -1;
    }
    return real(fd);
}

int linkat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, int flags) {
    if (Fails("link", PathAt(newdirfd, newpath)))
        return -1;
    static const auto real = Real<int (*)(int, const char*, int, const char*, int)>("linkat");
    return real(olddirfd, oldpath, newdirfd, newpath, flags);
}

int renameat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath) {
    if (Fails("rename", PathAt(newdirfd, newpath)))
        return -1;
    static const auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
    return real(olddirfd, oldpath, newdirfd, newpath);
}

int rename(const char* oldpath, const char* newpath) {
    if (Fails("rename", PathAt(AT_FDCWD, newpath)))
        return -1;
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    return real(oldpath, newpath);
}

} // extern "C"
