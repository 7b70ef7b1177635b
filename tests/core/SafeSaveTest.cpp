#include "files/SafeSave.h"

#include "MemoryLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <stdexcept>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Every fsync of this program passes through here, so a test can see which folder was synced and
// what the folder held at that moment.
struct FolderSyncRecord {
    bool watching = false;
    dev_t device = 0;
    ino_t inode = 0;
    QString file;
    QByteArray fileAtSync;
    int folderSyncs = 0;
};
FolderSyncRecord syncRecord;

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

auto WriteAll(const QByteArray& bytes) {
    return [bytes](QIODevice& d) { return d.write(bytes) == bytes.size(); };
}

} // namespace

extern "C" int fsync(int fd) {
    struct stat st {};
    if (syncRecord.watching && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_dev == syncRecord.device && st.st_ino == syncRecord.inode) {
        ++syncRecord.folderSyncs;
        syncRecord.fileAtSync = ReadAll(syncRecord.file);
    }
    return int(::syscall(SYS_fsync, fd));
}

namespace {

TEST(SafeSave, KeepsTheOldFileWhenTheWriterFailsOrThrowsPartWay) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    ASSERT_EQ(SafeSave::Write(path, WriteAll("first")), SafeSave::Result::Saved);

    const auto halfThenFail = [](QIODevice& d) {
        d.write(QByteArray(100000, 'x'));
        return false;
    };
    QString reason = QStringLiteral("stale");
    EXPECT_EQ(SafeSave::Write(path, halfThenFail, &reason), SafeSave::Result::WriteFailed);
    EXPECT_TRUE(reason.isEmpty()) << "the writer gave up; the device had nothing to say";
    const auto halfThenThrow = [](QIODevice& d) -> bool {
        d.write(QByteArray(100000, 'y'));
        throw std::runtime_error("decoder");
    };
    EXPECT_THROW(SafeSave::Write(path, halfThenThrow), std::runtime_error);
    EXPECT_EQ(ReadAll(path), QByteArray("first"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("f.bin")});

    EXPECT_EQ(SafeSave::Write(dir.filePath(QStringLiteral("none/f.bin")), WriteAll("x"), &reason),
              SafeSave::Result::CannotCreate);
    EXPECT_FALSE(reason.isEmpty());
}

// A file-size limit fails the write part way as a full disk does, and gives a reason of its own.
TEST(SafeSave, AFailedWriteNamesTheSystemsReasonAndKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    ASSERT_EQ(SafeSave::Write(path, WriteAll("old")), SafeSave::Result::Saved);

    QString reasons[2];
    SafeSave::Result results[2];
    {
        const Fixtures::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Valid());
        // Past the buffer, the write itself fails; within it, only the commit's flush does.
        results[0] = SafeSave::Write(path, WriteAll(QByteArray(1 << 20, 'b')), &reasons[0]);
        results[1] = SafeSave::Write(path, WriteAll(QByteArray(6000, 'c')), &reasons[1]);
    }

    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(results[i], SafeSave::Result::WriteFailed) << i << reasons[i].toStdString();
        EXPECT_TRUE(reasons[i].contains(QStringLiteral("File too large"))) << reasons[i].toStdString();
    }
    EXPECT_EQ(ReadAll(path), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("big.bin")});
}

TEST(SafeSave, SyncsTheFolderOnceTheNewFileIsInPlace) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
    const QString real = dir.filePath(QStringLiteral("real/target.bin"));
    ASSERT_EQ(SafeSave::Write(real, WriteAll("old")), SafeSave::Result::Saved);
    // Saving through a link replaces the link's target, so the target's folder is synced.
    const QString link = dir.filePath(QStringLiteral("link.bin"));
    ASSERT_TRUE(QFile::link(real, link));

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(QStringLiteral("real"))).constData(), &st), 0);
    syncRecord = {true, st.st_dev, st.st_ino, real, {}, 0};
    const SafeSave::Result result = SafeSave::Write(link, WriteAll("new"));
    syncRecord.watching = false;

    ASSERT_EQ(result, SafeSave::Result::Saved);
    EXPECT_GE(syncRecord.folderSyncs, 1);
    EXPECT_EQ(syncRecord.fileAtSync, QByteArray("new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

} // namespace
