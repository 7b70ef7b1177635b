#include "AppFixture.h"
#include "MainWindowParts.h"
#include "app/MainWindow.h"
#include "app/Messages.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace MainWindowParts;

namespace {

// While set, every sync of a folder fails with EIO, as on a disk that lost the folder's entries.
std::atomic<bool> failFolderSyncs{false};

} // namespace

// Every fsync of this program passes through here.
extern "C" int fsync(int fd) {
    struct stat st {};
    if (failFolderSyncs && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EIO;
        return -1;
    }
    return int(::syscall(SYS_fsync, fd));
}

namespace {

class SaveWarningTest : public AppFixture {};

// The new file is in place when only the folder sync fails: the project counts as saved, and the
// user learns that a power loss may still take the file back, and why.
TEST_F(SaveWarningTest, AFolderSyncThatFailsAfterTheSaveWarnsAndTheProjectCountsAsSaved) {
    MainWindow mainWindow;
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(AddStageFromFile(mainWindow,
            Jpeg(QStringLiteral("s%1.jpg").arg(i), 64, 48, QColor(40 * i, 100, 200)), -1));
    const QString path = dir.filePath(QStringLiteral("saved.zmk"));
    const QByteArray old = "the previous project file";
    WriteFile(QStringLiteral("saved.zmk"), old);
    dialogs->files.push_back(path);

    failFolderSyncs = true;
    SaveAsMenuItem(mainWindow)->trigger();
    failFolderSyncs = false;

    ASSERT_EQ(dialogs->shown.size(), 2u);
    const auto& told = dialogs->shown.back();
    EXPECT_EQ(told.text, Messages::SavedButMayBeLostText(QStringLiteral("Input/output error")));
    EXPECT_TRUE(told.text.contains(QStringLiteral("Input/output error")));
    EXPECT_EQ(told.caption, QStringLiteral("SWright"));
    EXPECT_EQ(told.owner, &mainWindow);
    EXPECT_FALSE(mainWindow.document().IsModified());
    EXPECT_NE(ReadAll(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.zmk*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("saved.zmk")});
}

} // namespace
