/*
 * Saves real files in temporary directories and checks which contents, modes and messages result.
 * Failures come from writer callbacks, a file-size limit and a replacement for fsync that consults
 * one shared record, which a test fills just before the save it watches. Other tests plant
 * leftovers of ended and running processes, or look at the open temporary file from inside the
 * writer.
 */
#include "files/SafeSave.h"

#include "MemoryLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <stdexcept>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Every fsync of this program passes through here, so a test can see which folder was synced and
// what the folder held at that moment.
struct FolderSyncRecord {
    // Off except around the save under test, so the saves that prepare a test are not counted.
    // Tests fill the fields by position, so their order matters.
    bool watching = false;
    // Device and inode together identify the folder, whatever path or descriptor it was opened by.
    dev_t device = 0;
    ino_t inode = 0;
    QString file;
    // Overwritten at each matching sync, so it ends with what the last one saw.
    QByteArray fileAtSync;
    int folderSyncs = 0;
    // The errno value a matching sync fails with; 0 lets the real sync run.
    int failWith = 0;
};
// Global because fsync's signature is fixed and leaves no way to pass the record in.
FolderSyncRecord syncRecord;

// The marker keeps a file that cannot be opened apart from an empty one.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The bytes are captured by value, so the writer stays usable after the argument is gone. A short
// write returns false, which a save takes as the writer's failure.
auto WriteAll(const QByteArray& bytes) {
    return [bytes](QIODevice& d) { return d.write(bytes) == bytes.size(); };
}

} // namespace

// C linkage and the same signature let this definition stand in for the C library's function.
// Descriptors of files and of other folders go straight on to the system.
extern "C" int fsync(int fd) {
    struct stat st {};
    if (syncRecord.watching && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_dev == syncRecord.device && st.st_ino == syncRecord.inode) {
        ++syncRecord.folderSyncs;
        // Read before the sync itself, so the record shows whether the rename had already happened
        // by then.
        syncRecord.fileAtSync = ReadAll(syncRecord.file);
        if (syncRecord.failWith) {
            // Behaves as a failing fsync would, with errno set and -1 returned, and the real sync
            // is skipped.
            errno = syncRecord.failWith;
            return -1;
        }
    }
    // Asks the kernel directly, since a call to fsync by name would come back here without end.
    return int(::syscall(SYS_fsync, fd));
}

namespace {

using Failure = Outcome::Failure;

TEST(SafeSave, KeepsTheOldFileWhenTheWriterFailsOrThrowsPartWay) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    ASSERT_TRUE(SafeSave::Write(path, WriteAll("first")));

    // Every write succeeds and only the return value reports failure, so no device error exists to
    // be quoted.
    const auto halfThenFail = [](QIODevice& d) {
        d.write(QByteArray(100000, 'x'));
        return false;
    };
    const Outcome gaveUp = SafeSave::Write(path, halfThenFail);
    EXPECT_EQ(gaveUp.failure, Failure::WriteFailed);
    EXPECT_TRUE(gaveUp.cause.isEmpty()) << "the writer gave up; the device had nothing to say";
    EXPECT_EQ(gaveUp.reason, QStringLiteral("writing %1 failed").arg(path));
    const auto halfThenThrow = [](QIODevice& d) -> bool {
        d.write(QByteArray(100000, 'y'));
        throw std::runtime_error("decoder");
    };
    // The writer's exception reaches the caller as it is and is not turned into an Outcome.
    EXPECT_THROW(SafeSave::Write(path, halfThenThrow), std::runtime_error);
    EXPECT_EQ(ReadAll(path), QByteArray("first"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("f.bin")});

    // The parent folder does not exist, so here the system does supply a cause, and the reason
    // must quote it.
    const QString nowhere = dir.filePath(QStringLiteral("none/f.bin"));
    const Outcome notCreated = SafeSave::Write(nowhere, WriteAll("x"));
    EXPECT_EQ(notCreated.failure, Failure::CannotCreate);
    EXPECT_FALSE(notCreated.cause.isEmpty());
    EXPECT_EQ(notCreated.reason,
              QStringLiteral("cannot create %1: %2").arg(nowhere, notCreated.cause));
}

TEST(SafeSave, RefusesAFolderAndLeavesItAsItWas) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const Outcome refused = SafeSave::Write(folder, WriteAll("x"));
    EXPECT_EQ(refused.failure, Failure::IsDirectory);
    EXPECT_EQ(refused.reason, QStringLiteral("%1 is a directory").arg(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Hidden entries are listed too, because temporary names begin with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("folder")});
}

// A file-size limit fails the write part way as a full disk does, and gives a reason of its own.
TEST(SafeSave, AFailedWriteNamesTheSystemsReasonAndKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    ASSERT_TRUE(SafeSave::Write(path, WriteAll("old")));

    // Declared outside the block so that the results are checked after the limit object is gone.
    Outcome results[2];
    {
        // 4096 bytes is less than both sizes tried, 1048576 and 6000, so neither save can
        // complete.
        const Fixtures::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Valid());
        // Past the buffer, the write itself fails; within it, only the commit's flush does.
        results[0] = SafeSave::Write(path, WriteAll(QByteArray(1 << 20, 'b')));
        results[1] = SafeSave::Write(path, WriteAll(QByteArray(6000, 'c')));
    }

    for (const Outcome& result : results) {
        EXPECT_EQ(result.failure, Failure::WriteFailed) << result.reason.toStdString();
        EXPECT_TRUE(result.cause.contains(QStringLiteral("File too large")))
            << result.cause.toStdString();
        EXPECT_EQ(result.reason, QStringLiteral("writing %1 failed: %2").arg(path, result.cause));
    }
    EXPECT_EQ(ReadAll(path), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("big.bin")});
}

TEST(SafeSave, SyncsTheFolderOnceTheNewFileIsInPlace) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
    const QString real = dir.filePath(QStringLiteral("real/target.bin"));
    ASSERT_TRUE(SafeSave::Write(real, WriteAll("old")));
    // Saving through a link replaces the link's target, so the target's folder is synced.
    const QString link = dir.filePath(QStringLiteral("link.bin"));
    ASSERT_TRUE(QFile::link(real, link));

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(QStringLiteral("real"))).constData(), &st), 0);
    // Watches the folder of the link's target and lets its syncs succeed.
    syncRecord = {true, st.st_dev, st.st_ino, real, {}, 0, 0};
    const Outcome result = SafeSave::Write(link, WriteAll("new"));
    syncRecord.watching = false;

    ASSERT_TRUE(result) << result.reason.toStdString();
    // The number of syncs is left open. What counts is that the last one already saw the new bytes
    // under the final name.
    EXPECT_GE(syncRecord.folderSyncs, 1);
    EXPECT_EQ(syncRecord.fileAtSync, QByteArray("new"));
    // A rename onto the link's own name would have replaced it with a regular file.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

// The rename is done by then: the save succeeded, only the file's survival of a power loss is in
// doubt, and the warning says so with the system's reason.
TEST(SafeSave, AFailedFolderSyncKeepsTheNewFileAndWarns) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    ASSERT_TRUE(SafeSave::Write(path, WriteAll("old")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.path()).constData(), &st), 0);
    // The same watch as for a successful sync, but each sync of this folder now fails with EIO.
    syncRecord = {true, st.st_dev, st.st_ino, path, {}, 0, EIO};
    const Outcome result = SafeSave::Write(path, WriteAll("new"));
    // Clears the injected error as well, so later saves sync normally.
    syncRecord = {};

    // Success does not mean an empty cause: it holds the system's text for EIO, and the warning
    // repeats it.
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(result.cause, QStringLiteral("Input/output error"));
    EXPECT_EQ(result.warning, QStringLiteral("%1 was written but may not survive a power loss: "
                                              "its folder could not be synced: Input/output error")
                                   .arg(path));
    EXPECT_TRUE(result.reason.isEmpty()) << "a warning is no reason of a success";
    EXPECT_EQ(ReadAll(path), QByteArray("new"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("f.bin")});
}

// A process that has ended, so its id names no process (until the system hands it out again).
pid_t EndedProcess() {
    // The child leaves by _exit, so it runs none of the parent's exit handlers and flushes none of
    // its buffers. The wait is needed because an ended child keeps its id until it is reaped.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A temporary file is left only when a save is killed between naming it and the rename; the
// next save of the same target takes away those of ended processes, and nothing else.
TEST(SafeSave, RemovesTheTemporaryFilesOfEndedSavesOfTheSameTarget) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.zmk"));
    const QByteArray ended = QByteArray::number(EndedProcess());
    const QByteArray alive = QByteArray::number(::getpid());
    const QByteArray prefix = SafeSave::TemporaryPrefix("f.zmk");
    ASSERT_EQ(prefix, QByteArray(".f.zmk.stagewright-"));
    // A name must match in every part to be removed: leading dot, same target, numeric id of an
    // ended process, and a suffix of six characters. Each of the other rows breaks one of these;
    // "aB3xYz7", for one, has seven.
    const struct {
        QByteArray name;
        bool removed;
    } cases[] = {
        {prefix + ended + "-aB3xYz", true},
        {prefix + alive + "-aB3xYz", false},
        {".other.zmk.stagewright-" + ended + "-aB3xYz", false},
        {prefix + "notapid-aB3xYz", false},
        {prefix + ended + "-aB3xYz7", false},
        {"f.zmk.stagewright-" + ended + "-aB3xYz", false},
    };
    for (const auto& c : cases) {
        QFile f(dir.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.name);
    }
    ASSERT_TRUE(SafeSave::Write(path, WriteAll("new")));
    // Existing and removed must differ: the running process's file has removed false, so it must
    // still exist.
    for (const auto& c : cases)
        EXPECT_NE(QFileInfo::exists(dir.filePath(QString::fromLatin1(c.name))), c.removed)
            << c.name.toStdString();
    EXPECT_EQ(ReadAll(path), QByteArray("new"));
}

// Mode bits of a path, or of the files this process holds open in folder (the temporary file of
// a save in progress).
mode_t ModeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Goes through the process's descriptors because a temporary file without a name cannot be found
// by listing the folder.
std::vector<mode_t> ModesOfOpenFilesIn(const QString& folder) {
    std::vector<mode_t> modes;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        // An unnamed temporary file shows as "FOLDER/#INODE (deleted)".
        if (!QFileInfo(fds.filePath(fd)).symLinkTarget().startsWith(folder + u'/'))
            continue;
        struct stat st {};
        // Asks the descriptor, not the path, which may name nothing. The slash in the prefix test
        // above keeps out the folder itself and siblings whose names merely start the same.
        if (::fstat(fd.toInt(), &st) == 0 && S_ISREG(st.st_mode))
            modes.push_back(st.st_mode & 07777);
    }
    return modes;
}

// Sets the umask while it lives.
class ScopedUmask {
public:
    // umask returns the mask it replaces, so one call both sets and saves.
    explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(saved_); }
    // A copy would restore the mask a second time, possibly over one set in between.
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t saved_;
};

TEST(SafeSave, OwnerOnlyGivesMode0600BeforeAnyByteIsWritten) {
    // Fixes the mode of a new file whatever mask the tests run under: 0666 without 022 is 0644.
    const ScopedUmask umask022(022);
    struct Case {
        mode_t existing; // 0: no file there before
        SafeSave::Access access;
        mode_t expected;
    };
    using Access = SafeSave::Access;
    // As usual, an existing file keeps its mode, even 0666, which the umask would have narrowed.
    // Owner only gives 0600 whatever was there.
    const Case cases[] = {
        {0, Access::AsUsual, 0644},      {0640, Access::AsUsual, 0640},
        {0666, Access::AsUsual, 0666},   {0, Access::OwnerOnly, 0600},
        {0644, Access::OwnerOnly, 0600}, {0666, Access::OwnerOnly, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << "existing " << c.existing << " owner only "
                                        << (c.access == Access::OwnerOnly));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("copy.zmk"));
        if (c.existing) {
            ASSERT_TRUE(SafeSave::Write(path, WriteAll("old")));
            // chmod ignores the umask, so 0666 is set in full.
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.existing), 0);
        }
        std::vector<mode_t> whileWriting;
        const Outcome saved = SafeSave::Write(
            path,
            [&](QIODevice& d) {
                // Taken before the first write, so a mode narrowed only afterwards would show. The
                // comparison with a single element also requires exactly one regular file to be
                // open in the folder.
                whileWriting = ModesOfOpenFilesIn(dir.path());
                return d.write("secret") == 6;
            },
            c.access);
        ASSERT_TRUE(saved) << saved.reason.toStdString();
        EXPECT_EQ(whileWriting, std::vector<mode_t>{c.expected});
        // The mode must also hold under the final name, after the rename.
        EXPECT_EQ(ModeOf(path), c.expected);
        EXPECT_EQ(ReadAll(path), QByteArray("secret"));
    }
}

} // namespace
