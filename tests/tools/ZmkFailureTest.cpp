/*
 * Runs the tool as a child process, makes it fail or ends it part way, and checks what is left on
 * disk. Failures come from outside the tool: a hook run in the child sets a file size limit or
 * another user, environment variables preload a library that makes a system call fail, and a
 * signal ends a running extract. Each test first prepares its input without these limits, then
 * runs the command, then looks at the exit result, the message and the folder. The paths lie below
 * the fixture's dir_, so a search from there also finds what was left beside a target.
 */
#include "ZmkToolFixture.h"

#include "JpegFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <functional>
#include <utility>
#include <vector>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using namespace ZmkToolFixture;

// Runs in the child: files may grow to bytes only, as on a disk with that much room.
std::function<void()> FileSizeLimit(rlim_t bytes) {
    return [bytes] {
        struct rlimit limit {};
        // Reading the limit first keeps the hard limit as it is, and only the soft one is lowered.
        // A write past it gives EFBIG, "File too large", but the kernel also sends SIGXFSZ, which
        // by default ends the process; a normal exit with a message shows that the tool got past
        // that signal.
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    };
}

// Sets the environment of the children started while it lives.
class ChildEnvironment {
public:
    // The variables are set in the test's own process, since a child inherits its environment when
    // it starts. The object must therefore exist before the child is started.
    explicit ChildEnvironment(std::vector<std::pair<const char*, QByteArray>> variables)
        : variables_(std::move(variables)) {
        for (const auto& [name, value] : variables_)
            qputenv(name, value);
    }
    ~ChildEnvironment() {
        // Variables are removed, not put back to an earlier value, so the names given here must
        // not be ones the test process itself relies on.
        for (const auto& [name, value] : variables_)
            qunsetenv(name);
    }

private:
    std::vector<std::pair<const char*, QByteArray>> variables_;
};

TEST_F(ZmkTool, AWriteOrSyncThatFailsNamesTheSystemsReasonAndKeepsTheOldFile) {
    const QString in = FullFile();
    // The write case allows 4096 bytes. A smaller project might fit within them, and then nothing
    // would fail.
    ASSERT_GT(QFileInfo(in).size(), 4096);
    // Build needs a complete folder to read, so it is extracted here, before any failure is set
    // up.
    ASSERT_EQ(Zmk({QStringLiteral("extract"), in, Path("folder")}).exitCode, 0);
    const struct {
        const char* name;
        QStringList args;
    } commands[] = {
        {"resave", {QStringLiteral("resave"), in, Path("out.zmk")}},
        {"build", {QStringLiteral("build"), Path("folder"), Path("out.zmk")}},
    };
    // A failure uses either the hook or the environment; the other stays empty. The reason is the
    // system's text for the error: EFBIG for the size limit, EIO for the sync.
    const struct {
        const char* name;
        std::function<void()> inChild;
        std::vector<std::pair<const char*, QByteArray>> environment;
        const char* reason;
    } failures[] = {
        {"a write part way", FileSizeLimit(4096), {}, "File too large"},
        // After an EIO the kernel may have dropped the written pages: the new file might never
        // reach the disk, so it must not replace the old one.
        {"the data sync",
         {},
         {{"LD_PRELOAD", QByteArray(FAIL_CALLS_LIBRARY)},
          {"STAGEWRIGHT_FAIL_FOLDER", QFile::encodeName(QFileInfo(dir_.path()).canonicalFilePath())},
          {"STAGEWRIGHT_FAIL_CALLS", "fdatasync"},
          {"STAGEWRIGHT_FAIL_AT", "1"}},
         "Input/output error"},
    };
    for (const auto& failure : failures)
        for (const auto& c : commands) {
            SCOPED_TRACE(std::string(failure.name) + ", " + c.name);
            // Written anew for each of the four runs, so that a run which did replace the file
            // cannot spoil the next.
            WriteAll(Path("out.zmk"), "previous contents");
            // Lives to the end of this pass of the loop, so the next run starts without the
            // preloaded library.
            const ChildEnvironment environment(failure.environment);
            const Result r = Zmk(c.args, failure.inChild);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(r.err.contains(failure.reason)) << r.err.toStdString();
            EXPECT_EQ(ReadAll(Path("out.zmk")), QByteArray("previous contents"));
            // The pattern also matches names that only begin with out.zmk, so a temporary file
            // named after the target would show up as a second entry.
            EXPECT_EQ(QDir(dir_.path()).entryList({QStringLiteral("out.zmk*")}, QDir::Files),
                      QStringList{QStringLiteral("out.zmk")})
                << "no temporary file stays behind";
        }
}

// Whatever extract may leave behind anywhere below root: its hidden work folders.
QStringList WorkFolders(const QString& root) {
    QStringList found;
    // Hidden is needed because the names sought begin with a dot, and Subdirectories because a
    // work folder may stand inside the target as well as beside it.
    QDirIterator it(root, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName().startsWith(QStringLiteral(".zmk-extract-")))
            found << path;
    }
    return found;
}

TEST_F(ZmkTool, ExtractThatFailsPartWaySaysWhyAndLeavesNothing) {
    const QString in = FullFile();
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("empty")));
    // One target does not exist yet and the other is an existing empty folder; a failure must
    // leave both as they were.
    for (const char* target : {"new", "empty"}) {
        // Every stage picture is larger than the files may grow.
        const Result r = Zmk({QStringLiteral("extract"), in, Path(target)}, FileSizeLimit(1024));
        EXPECT_EQ(r.exitCode, 1) << target;
        EXPECT_TRUE(r.err.contains("File too large")) << target << ": " << r.err.toStdString();
        EXPECT_TRUE(WorkFolders(dir_.path()).isEmpty()) << WorkFolders(dir_.path()).join(
            QLatin1Char(' ')).toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(Path("new")));
    // Hidden entries count too, or a forgotten work folder would pass as empty.
    EXPECT_TRUE(QDir(Path("empty")).isEmpty(QDir::AllEntries | QDir::Hidden |
                                            QDir::NoDotAndDotDot));
}

// Many small stages, so that extract is still writing when the signal comes; the test waits for
// the first file to appear, not for a time.
TEST_F(ZmkTool, ExtractEndedBySignalLeavesNothing) {
    Project project;
    const QByteArray jpeg = Fixtures::MakeJpeg(16, 16);
    for (int i = 0; i < 3000; ++i) {
        project.Stages.push_back(std::make_unique<Stage>());
        ASSERT_TRUE(LoadPicture(*project.Stages.back(), jpeg));
        // The first argument runs from 0 to 15 and starts again, so it stays within the 16 pixel
        // picture: i = 17 gives 1.
        project.Stages.back()->SetMosaicBit(i % 16, 3, true);
    }
    const QString in = WriteProjectFile(Path("many.zmk"), project);
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("empty")));
    const struct {
        const char* target;
        int signal;
    } cases[] = {{"new", SIGTERM}, {"empty", SIGINT}};
    for (const auto& c : cases) {
        // Started directly and not through Zmk, which hands back a finished result; here the child
        // must still be running when the signal is sent.
        QProcess process;
        process.start(QStringLiteral(ZMK_BINARY), {QStringLiteral("extract"), in, Path(c.target)});
        ASSERT_TRUE(process.waitForStarted());
        bool writing = false;
        while (!writing && process.state() == QProcess::Running) {
            // A work folder that exists but is still empty is not enough: the signal must come
            // when there are files to clear away.
            for (const QString& work : WorkFolders(dir_.path()))
                writing = writing || !QDir(work).isEmpty();
            QThread::usleep(200);
        }
        ASSERT_TRUE(writing) << c.target << ": " << process.readAllStandardError().toStdString();
        ::kill(pid_t(process.processId()), c.signal);
        ASSERT_TRUE(process.waitForFinished(120000));
        // CrashExit means that the process was ended by a signal. A tool that cleaned up and then
        // returned an exit code would fail here.
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit) << c.target;
        EXPECT_TRUE(WorkFolders(dir_.path()).isEmpty()) << c.target;
    }
    EXPECT_FALSE(QFileInfo::exists(Path("new")));
    EXPECT_TRUE(QDir(Path("empty")).isEmpty(QDir::AllEntries | QDir::Hidden |
                                            QDir::NoDotAndDotDot));
}

// Root may write anywhere, so the tool then runs as an ordinary user to feel the read-only
// parent.
TEST_F(ZmkTool, ExtractFillsAnEmptyFolderWhoseParentIsReadOnly) {
    const QString in = FullFile();
    const QString parent = Path("locked");
    ASSERT_TRUE(QDir().mkpath(parent + QStringLiteral("/target")));
    std::function<void()> asUser;
    if (::geteuid() == 0) {
        const struct passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        // Copied out because getpwnam returns storage that a later call may overwrite, and because
        // the child needs the plain numbers.
        const uid_t uid = nobody->pw_uid;
        const gid_t gid = nobody->pw_gid;
        // Only the target changes hands. Its parent stays with root, so the user can write inside
        // the target but not beside it.
        ASSERT_EQ(::chown(QFile::encodeName(parent + QStringLiteral("/target")).constData(), uid,
                          gid),
                  0);
        // The way down to the test folder must be open to that user; only our own folder is
        // changed for it.
        ASSERT_TRUE(QFile::setPermissions(
            dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                             QFileDevice::ExeGroup | QFileDevice::ExeOther));
        // Checks each folder above the start, up to the root: for /a/b/tool these are /a/b and /a.
        // One that others may not enter would make the run fail for a reason unrelated to extract,
        // so the test is skipped.
        for (const QString& start : {dir_.path(), QStringLiteral(ZMK_BINARY)})
            for (QString p = QFileInfo(start).path(); p != QStringLiteral("/");
                 p = QFileInfo(p).path())
                if (!(QFileInfo(p).permissions() & QFileDevice::ExeOther))
                    GTEST_SKIP() << p.toStdString() << " is closed to other users";
        QFile::setPermissions(in, QFileDevice::ReadOwner | QFileDevice::ReadOther |
                                      QFileDevice::ReadGroup | QFileDevice::WriteOwner);
        asUser = [uid, gid] {
            // The group goes first: once the user id is given up, the process may no longer change
            // its group. _exit ends the child without running the exit handlers copied from the
            // test, and 99 cannot be taken for success.
            if (::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(99);
        };
    }
    // Mode 0555, set last, because the folders and files above had to be made first. From here on
    // nothing can be created beside the target.
    ASSERT_TRUE(QFile::setPermissions(parent, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther |
                                                  QFileDevice::ReadGroup | QFileDevice::ExeGroup));
    const Result r = Zmk({QStringLiteral("extract"), in, parent + QStringLiteral("/target")}, asUser);
    // Made writable again before the first ASSERT, which would leave the test at once and keep a
    // parent from which the target cannot be deleted.
    QFile::setPermissions(parent, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(parent + QStringLiteral("/target/project.json")));
    EXPECT_TRUE(QFile::exists(parent + QStringLiteral("/target/stage-003.jpg")));
    EXPECT_TRUE(WorkFolders(dir_.path()).isEmpty());
}

TEST_F(ZmkTool, ExtractKeepsAProjectJsonWithThePasswordToItsOwner) {
    const QString in = FullFile();
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("empty")));
    for (const char* target : {"new", "empty"}) {
        const Result r = Zmk({QStringLiteral("extract"), QStringLiteral("--include-password"), in,
                              Path(target)});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QFileInfo json(Path(target) + QStringLiteral("/project.json"));
        // Takes away the owner's read and write bits, which Qt also reports as User bits, and
        // expects nothing to remain. Mode 0600 passes; 0644 would leave ReadGroup and ReadOther.
        EXPECT_EQ(json.permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ReadUser | QFileDevice::WriteUser),
                  QFileDevice::Permissions())
            << target;
    }
}

} // namespace
