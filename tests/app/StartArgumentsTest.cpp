/*
 * Checks the way from a command line to an open project. Some tests feed argument lists to the
 * parser, which answers with a file to start on, or with an exit status and text for stdout or
 * stderr. The StartWithFile tests hand a path to a real main window, let the event loop run the
 * open that was queued, and look at the project, the caption and the dialogs recorded by the
 * fixture. The last tests take names as raw bytes through NativePath, because a name that is not
 * UTF-8 must come through parsing, opening and saving unchanged.
 */
#include "app/StartArguments.h"
#include "AppFixture.h"
#include "MainWindowParts.h"
#include "RawFolders.h"
#include "ZmkBuilder.h"
#include "app/AppSetup.h"
#include "app/MainWindow.h"
#include "app/ProgressWindow.h"
#include "files/NativePath.h"
#include "files/WholeFile.h"
#include "projectfile/ProjectFile.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QIcon>
#include <QProgressBar>

#include <fcntl.h>
#include <unistd.h>

using namespace MainWindowParts;

namespace {

TEST(StartArguments, OneFileHelpVersionAndWrongUsage) {
    // A relative argument comes back absolute, joined to the working directory: rel/b.zmk gives
    // cwd + /rel/b.zmk.
    const QString cwd = QDir::currentPath();
    const struct {
        QStringList args; // after the program name
        int exitStatus;
        QString file;
        const char* output; // part of what goes to stdout; empty: nothing
        const char* error;  // part of what goes to stderr; empty: nothing
    } cases[] = {
        {{}, StartArguments::kStart, {}, "", ""},
        {{QStringLiteral("/tmp/a.zmk")}, StartArguments::kStart, QStringLiteral("/tmp/a.zmk"), "", ""},
        {{QStringLiteral("rel/b.zmk")}, StartArguments::kStart, cwd + QStringLiteral("/rel/b.zmk"),
         "", ""},
        // A file named like an option, after "--".
        {{QStringLiteral("--"), QStringLiteral("-c.zmk")}, StartArguments::kStart,
         cwd + QStringLiteral("/-c.zmk"), "", ""},
        {{QStringLiteral("--"), QStringLiteral("--version")}, StartArguments::kStart,
         cwd + QStringLiteral("/--version"), "", ""},
        {{QStringLiteral("--version")}, 0, {}, "stagewright 0.", ""},
        {{QStringLiteral("-v")}, 0, {}, "stagewright 0.", ""},
        {{QStringLiteral("--help")}, 0, {}, "[FILE]", ""},
        {{QStringLiteral("-h"), QStringLiteral("x.zmk")}, 0, {}, "--version", ""},
        {{QStringLiteral("a.zmk"), QStringLiteral("b.zmk")}, 2, {}, "", "one file at a time, 2"},
        {{QStringLiteral("--bogus")}, 2, {}, "", "Unknown option 'bogus'"},
    };
    for (const auto& c : cases) {
        QStringList args = c.args;
        // The parser expects the program name first, as in argv, and does not take it for a file.
        args.prepend(QStringLiteral("stagewright"));
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const StartArguments start = ParseStartArguments(args);
        EXPECT_EQ(start.exitStatus, c.exitStatus);
        EXPECT_EQ(start.file, c.file);
        // An empty c.output makes !*c.output true, so the output must be empty. This check alone
        // carries those cases, since contains() of an empty string is true for whatever output
        // there is.
        EXPECT_EQ(start.output.isEmpty(), !*c.output);
        EXPECT_TRUE(start.output.contains(QString::fromUtf8(c.output))) << start.output.toStdString();
        EXPECT_EQ(start.error.isEmpty(), !*c.error);
        EXPECT_TRUE(start.error.contains(QString::fromUtf8(c.error))) << start.error.toStdString();
    }
    // The table looks for a part of the text; here the whole version line is compared, with its
    // line end.
    EXPECT_EQ(ParseStartArguments({QStringLiteral("stagewright"), QStringLiteral("--version")})
                  .output,
              QStringLiteral("stagewright ") + QCoreApplication::applicationVersion() +
                  QLatin1Char('\n'));
}

TEST(StartArguments, OnlyHelpAndVersionAreAnsweredWithoutADisplay) {
    const auto asks = [](std::initializer_list<const char*> rest) {
        QStringList args{QStringLiteral("stagewright")};
        for (const char* a : rest)
            args << QString::fromLatin1(a);
        return AsksOnlyForHelpOrVersion(args);
    };
    EXPECT_TRUE(asks({"--help"}));
    // The option counts after a file name as well.
    EXPECT_TRUE(asks({"x.zmk", "-v"}));
    EXPECT_TRUE(asks({"--help-all"}));
    EXPECT_FALSE(asks({}));
    EXPECT_FALSE(asks({"x.zmk"}));
    // A wrong option is no request for help, so the answer is false, even though
    // ParseStartArguments ends such a start with status 2.
    EXPECT_FALSE(asks({"--bogus"}));
    EXPECT_FALSE(asks({"--", "-v"})) << "a file named -v";
}

TEST(StartArguments, TheApplicationHasItsIconInSeveralSizes) {
    const QIcon icon = ApplicationIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_GE(icon.availableSizes().size(), 4);
    EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256)));
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}

// Starting with a file behaves as File > Open after its dialog.
class StartWithFile : public AppFixture {
protected:
    // Starts the editor on path and lets the event loop run the queued open.
    void Start(MainWindow& mainWindow, const QString& path) {
        StartEditor(mainWindow, path);
        EXPECT_TRUE(mainWindow.isVisible());
        // Two passes give events posted during the first a turn before the caller's checks.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

TEST_F(StartWithFile, AReadableFileOpensWithTheProgressWindowAndGivesTheCaption) {
    const QString path = WriteFile(QStringLiteral("game.zmk"),
                                   Fixtures::ZmkBuilder()
                                       .Headers(2)
                                       .StagePicture(1, Fixtures::MakeJpeg(64, 48, Qt::red))
                                       .StagePicture(2, Fixtures::MakeJpeg(64, 48, Qt::blue))
                                       .End()
                                       .Bytes());
    MainWindow mainWindow;
    // The progress window is hidden again when Start returns, so its visibility is noted at each
    // change of the bar's value and kept with |=; one visible moment is enough.
    bool progressShown = false;
    QObject::connect(Progress(mainWindow)->progressBar(), &QProgressBar::valueChanged,
                     [&] { progressShown |= Progress(mainWindow)->isVisible(); });
    Start(mainWindow, path);
    EXPECT_EQ(mainWindow.project().Stages.size(), 2u);
    EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("game.zmk"));
    EXPECT_EQ(CurrentFile(mainWindow), path);
    EXPECT_TRUE(progressShown);
    EXPECT_FALSE(Progress(mainWindow)->isVisible());
    EXPECT_TRUE(dialogs->shown.empty());
}

// A missing file and a folder are reported as an error with the path; 200 bytes of 'x' can be read
// but are no project, and give a message without the path. In each case one dialog appears and the
// project stays empty.
TEST_F(StartWithFile, AFileThatCannotBeReadLeavesAnEmptyUntitledProject) {
    const struct {
        const char* name;
        QString path;
        const char* kind;
        QString text;
    } cases[] = {
        {"missing", dir.filePath(QStringLiteral("none.zmk")), "error",
         QStringLiteral("ﾌｧｲﾙ %1 は開けません.").arg(dir.filePath(QStringLiteral("none.zmk")))},
        {"a folder", dir.path(), "error", QStringLiteral("ﾌｧｲﾙ %1 は開けません.").arg(dir.path())},
        {"refused", WriteFile(QStringLiteral("junk.zmk"), QByteArray(200, 'x')), "message",
         QStringLiteral("このファイルは読めません。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list lives in the fixture, outlasting the window of one case, and would still hold
        // the previous dialog.
        dialogs->shown.clear();
        MainWindow mainWindow;
        Start(mainWindow, c.path);
        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_EQ(dialogs->shown[0].kind, QString::fromLatin1(c.kind));
        EXPECT_EQ(dialogs->shown[0].text, c.text);
        EXPECT_EQ(dialogs->shown[0].owner, &mainWindow);
        EXPECT_TRUE(mainWindow.project().Stages.empty());
        EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("untitled"));
        EXPECT_EQ(CurrentFile(mainWindow), QStringLiteral("untitled"));
        EXPECT_FALSE(Progress(mainWindow)->isVisible());
    }
}

} // namespace

namespace {

// Names in Shift_JIS, as archives made on Windows leave them: "ステージ.zmk" and "無い.zmk".
const QByteArray kStageName("\x83X\x83"
                            "e\x81[\x83W.zmk");
// Here one literal will do. The name above is split because an e straight after \x83 would be read
// as a further hex digit of the escape.
const QByteArray kMissingName("\x96\xb3\x82\xa2.zmk");

// Creates or empties the file through open(2), so the name's bytes reach the system without
// passing through a QString.
void WriteBytes(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

// In caf\xe9.zmk the byte E9 would begin a three-byte UTF-8 character, but a dot follows, so a
// plain UTF-8 decoding would lose it. The argument must come back with the same bytes, after the
// working directory when it is relative.
TEST(StartArguments, AFileNameIsKeptByItsBytes) {
    const QByteArray cwd = QFile::encodeName(QDir::currentPath());
    const struct {
        QByteArray argument;
        QByteArray file;
    } cases[] = {
        {"/tmp/" + kStageName, "/tmp/" + kStageName},
        {"sub/" + kStageName, cwd + "/sub/" + kStageName},
        {"caf\xe9.zmk", cwd + "/caf\xe9.zmk"},
    };
    for (const auto& c : cases) {
        const char* argv[] = {"stagewright", c.argument.constData(), nullptr};
        const StartArguments start = ParseStartArguments(NativePath::Arguments(2, argv));
        EXPECT_EQ(start.exitStatus, StartArguments::kStart);
        EXPECT_EQ(NativePath::ToBytes(start.file), c.file) << c.argument.toStdString();
    }
}

TEST_F(StartWithFile, ANameThatIsNotUtf8OpensShowsReadablyAndSavesBackToItsBytes) {
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray path = folder + '/' + kStageName;
    WriteBytes(path, Fixtures::ZmkBuilder()
                         .Headers(2)
                         .StagePicture(1, Fixtures::MakeJpeg(64, 48, Qt::red))
                         .StagePicture(2, Fixtures::MakeJpeg(64, 48, Qt::blue))
                         .End()
                         .Bytes());
    const char* argv[] = {"stagewright", path.constData(), nullptr};
    const StartArguments start = ParseStartArguments(NativePath::Arguments(2, argv));
    {
        // The block ends this window's life before the file is removed and the second window is
        // made.
        MainWindow mainWindow;
        Start(mainWindow, start.file);
        EXPECT_TRUE(dialogs->shown.empty());
        ASSERT_EQ(mainWindow.project().Stages.size(), 2u);
        EXPECT_EQ(ShownCaption(mainWindow), QStringLiteral("ステージ.zmk"));
        // Save writes to the name it opened, not to one Qt would make of it.
        WriteBytes(path, "no longer a project");
        // The file holds no project at this point, so the reread below succeeds only if this save
        // wrote to the same name.
        SaveMenuItem(mainWindow)->trigger();
        EXPECT_TRUE(dialogs->shown.empty());
        // A save under a converted name would leave a second entry here.
        EXPECT_EQ(Fixtures::FolderEntries(folder), QByteArrayList{kStageName});
        Project reread;
        QByteArray bytes;
        ASSERT_TRUE(WholeFile::Read(NativePath::FromBytes(path), bytes));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_TRUE(ReadProject(buffer, reread));
        EXPECT_EQ(reread.Stages.size(), 2u);
    }
    ::unlink(path.constData());

    // A name that cannot be opened is told as a person can read it.
    const char* missing[] = {"stagewright", kMissingName.constData(), nullptr};
    MainWindow mainWindow;
    Start(mainWindow, ParseStartArguments(NativePath::Arguments(2, missing)).file);
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].text,
              QStringLiteral("ﾌｧｲﾙ %1/無い.zmk は開けません.").arg(QDir::currentPath()));
}

} // namespace
