/*
 * Checks the files that tie both programs into a desktop by running outside tools on them and
 * reading the results. Execute is the common path: it starts a program, records a failure if it
 * doesn't start or end normally, and returns the exit code and both outputs. The first tests cover
 * the version output, the desktop entry, the metainfo and the man pages, with the help of both
 * programs as the measure for the pages. MimeLookup then installs the MIME package and desktop
 * entry into a temporary data folder and asks xdg-mime about sample files there.
 */
#include "JpegFixtures.h"
#include "ZmkBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstring>

#include <gtest/gtest.h>

// The desktop entry, the MIME package and the AppStream metainfo as the freedesktop.org tools
// see them, and the version both programs report.
namespace {

// The desktop entry, the MIME package and the metainfo are all found under this name, and xdg-mime
// must give it back as the default application.
const QString kAppId = QStringLiteral("io.github.stagewright.Stagewright");

struct Ran {
    // Stays at -1 if the program didn't start or finish normally, so a caller's check for 0 or 2
    // fails as well.
    int exitCode = -1;
    QString out;
    QString err;
};

// Returns the result in all cases and leaves the exit code to the caller, as some tests expect a
// refusal. Standard output and standard error are kept apart because several tests require one of
// them to be empty or exact.
Ran Execute(const QString& program, const QStringList& args,
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    // Static since QCoreApplication refers to argc and argv for its whole life. It is created on
    // first use and kept for later calls.
    static int argc = 1;
    static char name[] = "tools_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    Ran r;
    // Tested apart from finishing, so that a tool that isn't installed gets a message saying how
    // to obtain it.
    if (!process.waitForStarted()) {
        ADD_FAILURE() << program.toStdString() << " did not start (scripts/deps.txt installs it)";
        return r;
    }
    // A crash or a run over 60 seconds ends here, before an exit code that would mean nothing is
    // read.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << program.toStdString() << " did not finish normally";
        return r;
    }
    r.exitCode = process.exitCode();
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

QString SourceData(const QString& name) {
    return QStringLiteral(STAGEWRIGHT_DATA_SOURCE_DIR "/") + name;
}

bool Copy(const QString& from, const QString& to) {
    // QFile::copy refuses to overwrite, so an older target is removed first. Removing a file that
    // isn't there does no harm.
    QFile::remove(to);
    return QFile::copy(from, to);
}

bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A short write counts as failure, as does an error, for which write returns -1.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST(DesktopFiles, BothProgramsReportTheProjectVersionWithoutADisplay) {
    // QT_QPA_PLATFORM goes too, since a value such as offscreen set for the test run would hide a
    // program that needs a display just to print its version.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    const struct {
        const char* binary;
        const char* name;
    } programs[] = {{STAGEWRIGHT_BINARY, "stagewright"}, {ZMK_BINARY, "zmk"}};
    for (const auto& p : programs) {
        // The output is compared whole, with the name, one space, the version and a newline, so an
        // additional line on standard output fails.
        const Ran r = Execute(QString::fromLocal8Bit(p.binary), {QStringLiteral("--version")}, env);
        EXPECT_EQ(r.exitCode, 0) << p.name << r.err.toStdString();
        EXPECT_EQ(r.out, QStringLiteral("%1 %2\n")
                             .arg(QLatin1String(p.name), QLatin1String(STAGEWRIGHT_VERSION)));
    }
    const Ran help = Execute(QStringLiteral(STAGEWRIGHT_BINARY), {QStringLiteral("--help")}, env);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("[FILE]")));
    // This call gets past the plain options, so it names the offscreen platform, which works
    // without the display variables removed above. Two files must be refused with exit code 2 and
    // a message on standard error.
    const Ran two = Execute(QStringLiteral(STAGEWRIGHT_BINARY),
                            {QStringLiteral("a.zmk"), QStringLiteral("b.zmk"),
                             QStringLiteral("-platform"), QStringLiteral("offscreen")},
                            env);
    EXPECT_EQ(two.exitCode, 2);
    EXPECT_TRUE(two.err.contains(QStringLiteral("one file at a time")));
}

TEST(DesktopFiles, DesktopEntryValidatesAndOpensZmkFiles) {
    const QString entry = SourceData(kAppId + QStringLiteral(".desktop"));
    const Ran r = Execute(QStringLiteral("desktop-file-validate"), {entry});
    EXPECT_EQ(r.exitCode, 0);
    // The exit code alone is not enough, because the validator can print warnings and hints and
    // still return 0.
    EXPECT_EQ(r.out + r.err, QString()) << "warnings and hints count as failures";

    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Split into lines so that each expected entry has to match a whole line. "Exec=stagewright
    // %f" would not be found in a line with further arguments, for example. The %f stands for a
    // single file, in keeping with the editor's refusal of two.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const char* line :
         {"Name=グーチョキ工房", "Name[en]=Stagewright", "Exec=stagewright %f",
          "Icon=io.github.stagewright.Stagewright", "MimeType=application/x-zmk;",
          "StartupNotify=true", "StartupWMClass=Stagewright"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line;
}

TEST(DesktopFiles, MetainfoValidates) {
    // --no-net keeps the validator from checking links over the network, so the result doesn't
    // depend on a connection. The file is taken from the binary data folder, not the source one
    // used for the desktop entry.
    const Ran r = Execute(QStringLiteral("appstreamcli"),
                          {QStringLiteral("validate"), QStringLiteral("--no-net"),
                           QStringLiteral(STAGEWRIGHT_DATA_BINARY_DIR "/") + kAppId +
                               QStringLiteral(".metainfo.xml")});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Validation was successful")))
        << r.out.toStdString();
}

// The man pages name every command and option the programs' own help lists.
TEST(DesktopFiles, ManPagesCoverEveryCommandAndOption) {
    // Gives a page's text with its escaped hyphens undone, so that an option can be searched for
    // as it is typed. In the source "--json" may stand as "\-\-json", which a plain search would
    // miss.
    const auto page = [](const char* name) {
        QFile file(SourceData(QStringLiteral("man/")) + QString::fromLatin1(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        // Roff writes a hyphen as "\-".
        return QString::fromUtf8(file.readAll()).replace(QStringLiteral("\\-"), QStringLiteral("-"));
    };
    // Collects options that start the text or follow white space, in order and with repeats, which
    // do no harm as each is just looked up in the page.
    const auto options = [](const QString& help) {
        QStringList found;
        static const QRegularExpression option(QStringLiteral("(?:^|\\s)(--[a-z][a-z-]*)"));
        for (auto it = option.globalMatch(help); it.hasNext();)
            found << it.next().captured(1);
        return found;
    };
    const QString zmkPage = page("zmk.1");
    const Ran usage = Execute(QStringLiteral(ZMK_BINARY), {QStringLiteral("--help")});
    // The text after the heading, or nothing if the heading is missing. The minimum size below
    // then fails, where the loop over no commands would have passed silently.
    const QString commandList = usage.out.section(QStringLiteral("Commands:"), 1);
    QStringList commands;
    for (const QString& line : commandList.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("  ")) && !line.trimmed().isEmpty())
            commands << line.trimmed().section(QLatin1Char(' '), 0, 0);
    EXPECT_GE(commands.size(), 6) << usage.out.toStdString();
    for (const QString& command : commands) {
        // Searched with the program's name in front, since a command such as "check" could also
        // turn up as an ordinary word.
        EXPECT_TRUE(zmkPage.contains(QStringLiteral("zmk ") + command)) << command.toStdString();
        const Ran help = Execute(QStringLiteral(ZMK_BINARY), {command, QStringLiteral("--help")});
        for (const QString& option : options(help.out))
            EXPECT_TRUE(zmkPage.contains(option))
                << command.toStdString() << " " << option.toStdString();
    }
    for (const char* option : {"--version", "--help", ".SH EXIT STATUS"})
        EXPECT_TRUE(zmkPage.contains(QString::fromLatin1(option))) << option;

    const QString editorPage = page("stagewright.1");
    const Ran help = Execute(QStringLiteral(STAGEWRIGHT_BINARY), {QStringLiteral("--help")});
    // Guards the loop below, which would pass without checking anything if the help came back
    // empty.
    EXPECT_GE(options(help.out).size(), 3);
    for (const QString& option : options(help.out))
        EXPECT_TRUE(editorPage.contains(option)) << option.toStdString();
    EXPECT_TRUE(editorPage.contains(QStringLiteral(".SH EXIT STATUS")));
}

// man in the C locale has no Japanese to show: the pages keep every word readable there (in
// Latin letters) as well as in UTF-8, and neither way loses a character or warns.
TEST(DesktopFiles, ManPagesReadInTheCLocaleAndInUtf8) {
    // man is treated as optional: without it the test is skipped, not failed.
    if (QStandardPaths::findExecutable(QStringLiteral("man")).isEmpty())
        GTEST_SKIP() << "man is not installed (scripts/deps.txt installs man-db)";
    // The same passage as each locale should show it: Latin letters under C, Japanese under
    // C.UTF-8.
    const struct {
        const char* page;
        QString ascii;
        QString japanese;
    } pages[] = {
        {"stagewright.1", QStringLiteral("(Gu-Choki Koubou)"), QStringLiteral("(グーチョキ工房)")},
        {"zmk.1", QStringLiteral("\"mozaiku dake hyouji\""),
         QStringLiteral("\"モザイクだけ表示\"")},
    };
    for (const auto& p : pages) {
        for (const char* locale : {"C", "C.UTF-8"}) {
            const std::string what = std::string(p.page) + " in " + locale;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // LC_ALL overrides LANG and the other LC_ settings, but LANGUAGE is a separate list of
            // preferred languages, so the tester's own value is removed.
            env.remove(QStringLiteral("LANG"));
            env.remove(QStringLiteral("LANGUAGE"));
            env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
            // A fixed width keeps the line breaks, and so the searched passages, independent of
            // the terminal. With cat as the pager the text goes straight to the output and nothing
            // waits for a key.
            env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
            env.insert(QStringLiteral("MANPAGER"), QStringLiteral("cat"));
            // -l takes the argument as a file path, not as the name of an installed page.
            // --warnings makes the formatter report its complaints on standard error, which has to
            // stay empty below.
            const Ran r = Execute(
                QStringLiteral("man"),
                {QStringLiteral("--warnings"), QStringLiteral("-l"),
                 QStringLiteral(STAGEWRIGHT_DATA_BINARY_DIR "/man/") + QString::fromLatin1(p.page)},
                env);
            EXPECT_EQ(r.exitCode, 0) << what;
            EXPECT_EQ(r.err, QString()) << what;
            // Rules out a page that is almost empty, which would pass the checks below for what
            // must not appear.
            EXPECT_GT(r.out.size(), 1000) << what;
            // A question mark is a common substitute for a character the output encoding lacks,
            // and U+FFFD appears where bytes are not valid UTF-8. The pages therefore can't
            // contain a genuine question mark.
            EXPECT_FALSE(r.out.contains(QLatin1Char('?'))) << what;
            EXPECT_FALSE(r.out.contains(QChar(0xFFFD))) << what;
            if (std::strcmp(locale, "C") == 0) {
                // ASSERT stops at the first character outside ASCII, where EXPECT would report one
                // failure for each.
                for (const QChar c : r.out)
                    ASSERT_LT(c.unicode(), 0x80) << what;
                EXPECT_TRUE(r.out.contains(p.ascii)) << what;
            } else {
                EXPECT_TRUE(r.out.contains(p.japanese)) << what;
            }
        }
    }
}

// A private XDG data folder with our MIME package and desktop entry, queried as a file manager
// would through xdg-mime.
class MimeLookup : public testing::Test {
protected:
    // The order counts: the folders come first, then the two files, then the tools that build
    // their databases from those files. xdg-mime is asked later, through env_.
    void SetUp() override {
        ASSERT_TRUE(data_.isValid());
        ASSERT_TRUE(QDir(data_.path()).mkpath(QStringLiteral("mime/packages")));
        ASSERT_TRUE(QDir(data_.path()).mkpath(QStringLiteral("applications")));
        ASSERT_TRUE(QDir(data_.path()).mkpath(QStringLiteral("files")));
        ASSERT_TRUE(Copy(SourceData(kAppId + QStringLiteral(".xml")),
                         data_.filePath(QStringLiteral("mime/packages/")) + kAppId +
                             QStringLiteral(".xml")));
        ASSERT_TRUE(Copy(SourceData(kAppId + QStringLiteral(".desktop")),
                         data_.filePath(QStringLiteral("applications/")) + kAppId +
                             QStringLiteral(".desktop")));
        // Takes the mime folder, not packages: it reads the definitions in packages and writes its
        // database beside them.
        ASSERT_EQ(Execute(QStringLiteral("update-mime-database"),
                          {data_.filePath(QStringLiteral("mime"))})
                      .exitCode,
                  0);
        // Indexes the MimeType line of the desktop entry, which links the type to the application
        // in the query for the default.
        ASSERT_EQ(Execute(QStringLiteral("update-desktop-database"),
                          {data_.filePath(QStringLiteral("applications"))})
                      .exitCode,
                  0);
        env_ = QProcessEnvironment::systemEnvironment();
        // Only our folder; xdg-mime without a known desktop asks shared-mime-info's data.
        env_.insert(QStringLiteral("XDG_DATA_HOME"), data_.path());
        // Replaces the system's data folders as well, so that a copy of the package installed on
        // the machine can't answer in place of the one under test.
        env_.insert(QStringLiteral("XDG_DATA_DIRS"), data_.path());
        // With HOME and the configuration folder redirected, the tester's own default applications
        // have no say.
        env_.insert(QStringLiteral("HOME"), data_.path());
        env_.insert(QStringLiteral("XDG_CONFIG_HOME"), data_.filePath(QStringLiteral("config")));
        // Without these variables xdg-mime doesn't recognise a desktop and so doesn't hand the
        // question to that desktop's own tool.
        for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "XDG_CONFIG_DIRS"})
            env_.remove(QString::fromLatin1(name));
    }
    // Writes a sample and returns its path, ready to pass to FileType. A failed write is recorded,
    // but the path is still returned.
    QString File(const char* name, const QByteArray& bytes) {
        const QString path = data_.filePath(QStringLiteral("files/")) + QString::fromLatin1(name);
        EXPECT_TRUE(Write(path, bytes));
        return path;
    }
    // Asks within env_, so SetUp must have filled it. The output is trimmed because the type comes
    // with a newline.
    QString FileType(const QString& path) {
        const Ran r = Execute(QStringLiteral("xdg-mime"),
                              {QStringLiteral("query"), QStringLiteral("filetype"), path}, env_);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out.trimmed();
    }

    // Holds the databases and the samples, and is deleted with the fixture, so each test starts
    // from an empty folder.
    QTemporaryDir data_;
    QProcessEnvironment env_;
};

TEST_F(MimeLookup, ProjectFilesAreKnownByExtensionInAnyCaseAndByMagicWithout) {
    const QByteArray project = Fixtures::ZmkBuilder()
                                   .Headers(2)
                                   .StagePicture(1, Fixtures::MakeJpeg(16, 16))
                                   .StagePicture(2, Fixtures::MakeJpeg(16, 16))
                                   .End()
                                   .Bytes();
    // The same project behind a MacBinary header of 128 bytes, which moves its mark from byte 32
    // to 32 + 128 = 160.
    const QByteArray macBinary = Fixtures::ZmkBuilder().MacBinary().Raw(project).Bytes();
    // Confirms the offsets in the samples themselves, so that a later mismatch points to the MIME
    // package and not to the builder.
    ASSERT_EQ(project.mid(32, 4), QByteArray("ZMKD"));
    ASSERT_EQ(macBinary.mid(160, 4), QByteArray("ZMKD"));
    const QString zmk = QStringLiteral("application/x-zmk");
    // Each way of recognition is tried without the other: 300 times "x" has no mark and leaves
    // just the name to go by, while the names without an extension leave just the bytes. The
    // shifted sample puts 33 spaces ahead, so its mark lies at 33 + 32 = 65, where it must not
    // count.
    const struct {
        const char* name;
        QByteArray bytes;
        bool ours;
    } cases[] = {
        {"game.zmk", project, true},
        {"GAME.ZMK", QByteArray(300, 'x'), true}, // the extension alone, in capitals
        {"Mixed.Zmk", QByteArray(300, 'x'), true},
        {"no-extension", project, true},            // "ZMKD" at byte 32
        {"from-a-mac", macBinary, true},            // "ZMKD" at byte 160
        {"other", QByteArray(300, 'x'), false},
        {"shifted", QByteArray(33, ' ') + project, false}, // "ZMKD" at byte 65
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileType(File(c.name, c.bytes)) == zmk, c.ours) << c.name;

    // Follows the type on to the application, which works only if the desktop entry and the MIME
    // package name the same type.
    const Ran app = Execute(QStringLiteral("xdg-mime"),
                            {QStringLiteral("query"), QStringLiteral("default"), zmk}, env_);
    EXPECT_EQ(app.out.trimmed(), kAppId + QStringLiteral(".desktop"));
}

} // namespace
