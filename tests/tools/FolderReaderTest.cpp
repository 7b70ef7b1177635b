/*
 * Tests FolderReader::Read on its two sources, a MemoryFolder filled by the test and DiskFiles
 * over a real folder. The first test reads a small project from memory, then replaces its
 * project.json to see a name refused. The second reads the same disk folder thousands of times
 * while another thread exchanges a subfolder with a symbolic link. There a refusal is a fair
 * answer, but a picture from the outside folder, or even an open inside it, is a failure.
 */
#include "FolderReader.h"

#include "JpegFixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray Json(const QJsonObject& root) {
    return QJsonDocument(root).toJson();
}

// The folder reader works on files held in memory as it does on a folder: the same checks of
// names, limits and contents.
TEST(FolderReader, ReadsAProjectFromFilesHeldInMemory) {
    FolderReader::MemoryFolder folder;
    folder.files[QStringLiteral("a.jpg")] = Fixtures::MakeJpeg(12, 8);
    folder.files[QStringLiteral("pics/b.jpg")] = Fixtures::MakeJpeg(12, 8, Qt::red);
    const QJsonObject action{{QStringLiteral("rect"), QJsonArray{1, 2, 3, 4}},
                             {QStringLiteral("text"), QStringLiteral("go")}};
    // The second stage names its picture "pics/./b.jpg" while the file is held as "pics/b.jpg", so
    // the read succeeds only if the "." part is dropped before the lookup.
    folder.files[QStringLiteral("project.json")] = Json(QJsonObject{
        {QStringLiteral("settings"), QJsonObject{{QStringLiteral("rule"), 1}}},
        {QStringLiteral("stages"),
         QJsonArray{QJsonObject{{QStringLiteral("picture"), QStringLiteral("a.jpg")},
                                {QStringLiteral("actions"), QJsonArray{action}}},
                    QJsonObject{{QStringLiteral("picture"), QStringLiteral("pics/./b.jpg")}}}}});
    Project project;
    const Outcome read = FolderReader::Read(folder, project, nullptr);
    ASSERT_TRUE(read) << read.reason.toStdString();
    ASSERT_EQ(project.Stages.size(), 2u);
    EXPECT_EQ(project.Settings.Rules(), 1);
    EXPECT_EQ(project.Stages[1]->JpegData(), folder.files[QStringLiteral("pics/b.jpg")]);
    ASSERT_EQ(project.Stages[0]->ActionTexts().size(), 1u);
    EXPECT_EQ(project.Stages[0]->ActionTexts()[0]->GetText(), QByteArray("go"));

    // The password comes from the caller: project.json holds none, yet the project must carry it
    // after the read.
    const QByteArray password = "pw";
    Project withPassword;
    ASSERT_TRUE(FolderReader::Read(folder, withPassword, &password));
    EXPECT_EQ(withPassword.Settings.Password(), password);

    // From pics the first ".." leads back to the folder and the second one above it, so the name
    // is refused although an a.jpg exists in the folder itself.
    folder.files[QStringLiteral("project.json")] = Json(QJsonObject{
        {QStringLiteral("stages"),
         QJsonArray{QJsonObject{{QStringLiteral("picture"), QStringLiteral("pics/../../a.jpg")}}}}});
    Project refused;
    const Outcome out = FolderReader::Read(folder, refused, nullptr);
    EXPECT_EQ(out.failure, Outcome::Failure::BadInput) << "a name out of the folder was taken";
    EXPECT_EQ(out.reason, QStringLiteral("stage 1 picture: the name leads out of the folder"));
}

} // namespace

namespace {

// An ASSERT here ends only this helper, not the test that called it; the failure is still
// recorded.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A folder whose pics is swapped again and again for a link to a folder outside, from another
// thread, while build reads pictures through it: whatever the timing, no file outside is ever
// opened. inotify sees every open in the outside folder, even one whose bytes were refused.
TEST(FolderReader, ALinkSwappedInDuringTheWalkNeverLeadsOutside) {
    QTemporaryDir top;
    ASSERT_TRUE(top.isValid());
    const QDir dir(top.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("folder/pics")));
    ASSERT_TRUE(dir.mkpath(QStringLiteral("outside")));
    // The two pictures differ only in colour but share the name p.jpg, so a read through the link
    // would succeed and show itself by its bytes.
    const QByteArray inside = Fixtures::MakeJpeg(12, 8, Qt::blue);
    const QByteArray outside = Fixtures::MakeJpeg(12, 8, Qt::red);
    WriteFile(dir.filePath(QStringLiteral("folder/pics/p.jpg")), inside);
    WriteFile(dir.filePath(QStringLiteral("outside/p.jpg")), outside);
    const QJsonArray stages{
        QJsonObject{{QStringLiteral("picture"), QStringLiteral("pics/p.jpg")}}};
    WriteFile(dir.filePath(QStringLiteral("folder/project.json")),
              Json(QJsonObject{{QStringLiteral("stages"), stages}}));
    const QByteArray pics = QFile::encodeName(dir.filePath(QStringLiteral("folder/pics")));
    const QByteArray link = QFile::encodeName(dir.filePath(QStringLiteral("folder/link")));
    // A relative link is resolved from the folder that holds it. Both names, link and pics, lie in
    // "folder", so "../outside" leads to the same place before and after a swap.
    ASSERT_EQ(::symlink("../outside", link.constData()), 0);

    // Non-blocking, so that the read at the end returns at once when no event is waiting. The
    // watch is added after outside/p.jpg was written, or that write would count as an open.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(
                  watch, QFile::encodeName(dir.filePath(QStringLiteral("outside"))).constData(),
                  IN_OPEN | IN_ACCESS),
              0);

    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        while (!stop) {
            // RENAME_EXCHANGE swaps the two names in one step, so pics exists at every moment, as
            // the real folder or as the link. A plain rename would leave gaps in which it is
            // missing.
            if (::renameat2(AT_FDCWD, pics.constData(), AT_FDCWD, link.constData(),
                            RENAME_EXCHANGE) == 0)
                ++swaps;
        }
    });
    FolderReader::DiskFiles folder(dir.filePath(QStringLiteral("folder")));
    int read = 0, refused = 0, leaked = 0;
    // At least 3000 reads, and more until 100 swaps have been made, so a swapper thread that
    // starts late still gets its turn.
    for (int round = 0; round < 3000 || swaps < 100; ++round) {
        Project project;
        const Outcome outcome = FolderReader::Read(folder, project, nullptr);
        if (!outcome) {
            ++refused;
            continue;
        }
        ++read;
        leaked += project.Stages.at(0)->JpegData() != inside;
    }
    // The thread loops until it sees stop, so this must come before join, which would otherwise
    // wait for ever.
    stop = true;
    swapper.join();
    EXPECT_EQ(leaked, 0) << "pictures from outside were read";

    char events[4096];
    // With an empty queue this gives -1 (EAGAIN); a positive count means at least one event was
    // recorded.
    const ssize_t seen = ::read(watch, events, sizeof events);
    ::close(watch);
    EXPECT_LE(seen, 0) << "something in the folder outside was opened";
    // Both kinds of answer came up, so the swaps did meet the walk.
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
