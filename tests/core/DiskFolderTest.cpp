/*
 * Builds a small folder tree in a temporary directory and checks which names DiskFolder::Read
 * gives bytes for and which it refuses, with the reason. The fixture puts secret.txt beside root,
 * so a name or link that climbs out of root reaches a file that really exists, and its refusal
 * cannot be put down to a missing file. Tests add their links or fifo first, then read through a
 * DiskFolder made on Root().
 */
#include "files/DiskFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A folder "root" holding a.txt, sub/b.txt and big.bin (100 bytes), beside a file outside it.
class DiskFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("root/sub")));
        Write(QStringLiteral("root/a.txt"), "inside");
        Write(QStringLiteral("root/sub/b.txt"), "deeper");
        Write(QStringLiteral("root/big.bin"), QByteArray(100, 'x'));
        Write(QStringLiteral("secret.txt"), "outside");
    }
    // A failed ASSERT leaves only this helper, but googletest skips the test body once SetUp has
    // recorded a fatal failure. The QFile closes, and so flushes, at the end of the scope, before
    // a test reads the file.
    void Write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // The target is stored as written, so a relative one is resolved from the directory that holds
    // the link, not from the working directory.
    void Link(const QString& target, const QString& name) {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                            QFile::encodeName(dir.filePath(QStringLiteral("root/") + name))
                                .constData()),
                  0);
    }
    QString Root() const { return dir.filePath(QStringLiteral("root")); }

    // googletest makes a new fixture object for each test, so links made in one test are not there
    // in the next.
    QTemporaryDir dir;
};

TEST_F(DiskFolderTest, LinksInsideAreFollowedAndLinksLeadingOutAreRefused) {
    Link(QStringLiteral("a.txt"), QStringLiteral("to-a"));
    // This link lies in root/sub, so its ../a.txt means root/a.txt and stays inside.
    Link(QStringLiteral("../a.txt"), QStringLiteral("sub/up-to-a"));
    Link(QStringLiteral("sub"), QStringLiteral("folder-link"));
    // The temporary directory may itself be reached through a link, so the absolute target is
    // built from the resolved path of root.
    Link(QFileInfo(Root()).canonicalFilePath() + QStringLiteral("/sub/b.txt"),
         QStringLiteral("absolute-inside"));
    Link(QStringLiteral("../secret.txt"), QStringLiteral("relative-out"));
    Link(dir.filePath(QStringLiteral("secret.txt")), QStringLiteral("absolute-out"));
    // The path goes down into root/sub, up to root and up once more, which ends beside root.
    Link(QStringLiteral("sub/../../secret.txt"), QStringLiteral("winding-out"));
    Link(QStringLiteral(".."), QStringLiteral("parent"));
    const struct {
        const char* name;
        const char* bytes; // null: refused
        const char* reason;
    } cases[] = {
        {"a.txt", "inside", ""},
        {"sub/b.txt", "deeper", ""},
        {"to-a", "inside", ""},
        {"sub/up-to-a", "inside", ""},
        {"folder-link/b.txt", "deeper", ""},
        {"absolute-inside", "deeper", ""},
        {"sub/../a.txt", "inside", ""},
        {"relative-out", nullptr, "the name leads out of the folder"},
        {"winding-out", nullptr, "the name leads out of the folder"},
        {"parent/secret.txt", nullptr, "the name leads out of the folder"},
        {"../secret.txt", nullptr, "the name leads out of the folder"},
        {"absolute-out", nullptr, "the name leads out of the folder through a symbolic link"},
        {"sub", nullptr, "it is a folder"},
    };
    const DiskFolder folder(Root());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A known value shows that a refused read leaves the caller's buffer alone; an empty one
        // could not be told from a cleared one.
        QByteArray bytes("untouched");
        const Outcome read = folder.Read(QString::fromLatin1(c.name), 1000, bytes);
        if (c.bytes) {
            ASSERT_TRUE(read) << read.reason.toStdString();
            EXPECT_EQ(bytes, QByteArray(c.bytes));
        } else {
            EXPECT_EQ(read.failure, Outcome::Failure::CannotOpen);
            EXPECT_EQ(read.reason, QString::fromLatin1(c.reason));
            EXPECT_EQ(bytes, QByteArray("untouched"));
        }
    }
}

TEST_F(DiskFolderTest, AFileLargerThanAllowedIsRefusedAndOneAtTheLimitRead) {
    const DiskFolder folder(Root());
    QByteArray bytes;
    const Outcome tooLarge = folder.Read(QStringLiteral("big.bin"), 99, bytes);
    EXPECT_EQ(tooLarge.failure, Outcome::Failure::CannotOpen);
    EXPECT_EQ(tooLarge.reason, QStringLiteral("it is 100 bytes, more than the 99 allowed"));
    EXPECT_TRUE(bytes.isEmpty());
    ASSERT_TRUE(folder.Read(QStringLiteral("big.bin"), 100, bytes));
    EXPECT_EQ(bytes, QByteArray(100, 'x'));
}

TEST_F(DiskFolderTest, OnlyRegularFilesAreReadAndAMissingFolderReadsNothing) {
    // Opening a fifo for reading normally blocks until a writer opens it, and none does here, so a
    // plain open would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Root() + QStringLiteral("/fifo")).constData(), 0600), 0);
    const DiskFolder folder(Root());
    QByteArray bytes;
    // Refused at once rather than waited on.
    EXPECT_EQ(folder.Read(QStringLiteral("fifo"), 1000, bytes).reason,
              QStringLiteral("it is not a regular file"));
    EXPECT_EQ(folder.Read(QStringLiteral("missing.txt"), 1000, bytes).failure,
              Outcome::Failure::CannotOpen);

    // A DiskFolder can be made on a path that does not exist; the failure is reported by Read.
    const DiskFolder nowhere(dir.filePath(QStringLiteral("no-such-folder")));
    EXPECT_EQ(nowhere.Read(QStringLiteral("a.txt"), 1000, bytes).reason,
              QStringLiteral("the folder cannot be found"));
}

} // namespace
