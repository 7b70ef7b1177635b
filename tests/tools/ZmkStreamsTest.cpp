/*
 * Checks how zmk behaves at the ends of a pipeline: a project fed through standard input, a
 * picture or report sent to standard output, and a device that refuses the output. RunPiped does
 * the process work, and a Piped value tells it what to feed, where stdout goes and whether to hide
 * the display. ZmkStreams keeps both the path and the bytes of one project file, so a test can run
 * zmk on the path, run it again on the same bytes through a pipe, and compare the results. The
 * last test uses the same runner on the editor program instead of zmk.
 */
#include "ZmkToolFixture.h"

#include "HostileFiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

// zmk among the tools around it: standard input and output as files, output that cannot be
// written, the format of a rendered picture, and the editor's own usage errors without a display.
namespace {

using namespace ZmkToolFixture;

// A default Piped, written {} at the call, feeds nothing, reads stdout back and leaves the
// environment as it is.
struct Piped {
    QByteArray input;       // fed through a pipe, then closed
    QString outputFile;     // stdout goes there instead of being read back
    bool noDisplay = false; // neither a display nor a platform named
};

Piped FromStdin(const QByteArray& bytes) {
    Piped piped;
    piped.input = bytes;
    return piped;
}

Piped ToFile(const QString& path) {
    Piped piped;
    piped.outputFile = path;
    return piped;
}

// Feeds the input and gathers stdout and stderr during one wait: waitForFinished moves data both
// ways, so an input larger than a pipe's buffer does not stall against a child that is already
// writing. A child that does not start, crashes or runs past 120 seconds is recorded as a test
// failure, and the caller gets a Result with nothing filled in.
Result RunPiped(const QString& program, const QStringList& args, const Piped& piped) {
    QProcess process;
    if (piped.noDisplay) {
        // Starts from the inherited environment and takes out just the variables that would lead
        // Qt to a display, so whatever else the program needs from its surroundings stays.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(env);
    }
    // Must be set before start. Result::out then stays empty, because the output never passes
    // through QProcess.
    if (!piped.outputFile.isEmpty())
        process.setStandardOutputFile(piped.outputFile);
    process.start(program, args);
    Result r;
    if (!process.waitForStarted()) {
        ADD_FAILURE() << program.toStdString() << " did not start";
        return r;
    }
    process.write(piped.input);
    // write only queues the bytes; the channel closes once they have gone out, and that gives the
    // child its end of file. Without this a child that reads standard input to the end would wait
    // until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "did not finish normally: " << args.join(QLatin1Char(' ')).toStdString();
        return r;
    }
    r.exitCode = process.exitCode();
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

Result ZmkPiped(const QStringList& args, const Piped& piped) {
    return RunPiped(QStringLiteral(ZMK_BINARY), args, piped);
}

// Each test gets its own project file, with its bytes read once in SetUp to serve as pipe input.
class ZmkStreams : public ZmkTool {
protected:
    void SetUp() override {
        ZmkTool::SetUp();
        file_ = FullFile();
        bytes_ = ReadAll(file_);
    }
    QString file_;
    QByteArray bytes_;
};

TEST_F(ZmkStreams, OutputThatCannotBeWrittenIsAFailureWithTheSystemsReason) {
    // /dev/full is a device that fails each write with ENOSPC, so a full disk can be had without
    // filling one.
    ASSERT_TRUE(QFile::exists(QStringLiteral("/dev/full")));
    // The expected text comes from strerror rather than from a literal, so it follows the C
    // library's own wording for the error.
    const QString reason = QString::fromLocal8Bit(std::strerror(ENOSPC));
    const QString s = QStringLiteral("--stage");
    const QStringList cases[] = {
        {QStringLiteral("info"), file_},
        {QStringLiteral("info"), QStringLiteral("--json"), file_},
        {QStringLiteral("check"), file_},
        {QStringLiteral("render"), file_, QStringLiteral("-"), s, QStringLiteral("1")},
        {QStringLiteral("info"), QStringLiteral("--help")},
        {QStringLiteral("--help")},
        {QStringLiteral("--version")},
    };
    for (const QStringList& args : cases) {
        const std::string what = args.join(QLatin1Char(' ')).toStdString();
        // The same arguments first succeed with a normal stdout. That ties the failure below to
        // the output alone and not to the arguments or the project.
        EXPECT_EQ(Zmk(args).exitCode, 0) << what;
        const Result full = ZmkPiped(args, ToFile(QStringLiteral("/dev/full")));
        EXPECT_EQ(full.exitCode, 1) << what;
        EXPECT_TRUE(QString::fromUtf8(full.err).contains(reason)) << what << full.err.toStdString();
    }
}

TEST_F(ZmkStreams, ADashReadsStandardInputAsTheFileItWouldBe) {
    const QString dash = QStringLiteral("-");
    const Result fromFile = Zmk({QStringLiteral("info"), QStringLiteral("--json"), file_});
    const Result fromPipe =
        ZmkPiped({QStringLiteral("info"), QStringLiteral("--json"), dash}, FromStdin(bytes_));
    EXPECT_EQ(fromPipe.exitCode, 0) << fromPipe.err.toStdString();
    EXPECT_EQ(fromPipe.out, fromFile.out);

    const Result summary = ZmkPiped({QStringLiteral("info"), dash}, FromStdin(bytes_));
    EXPECT_EQ(summary.exitCode, 0);
    // The summary shows the name it was given, so the path is replaced by a dash in the expected
    // text before the two are compared whole.
    EXPECT_EQ(summary.out,
              Zmk({QStringLiteral("info"), file_}).out.replace(file_.toUtf8(), dash.toUtf8()));

    // The read budget is that of a file of the same size: what is refused from disk is refused
    // from a pipe, at the same chunk.
    const QByteArray hostile = Fixtures::TinyPicturesAnnouncingHugeSizes(4, 6000);
    const QString hostilePath = Path("hostile.zmk");
    WriteAll(hostilePath, hostile);
    // With a path, the piped run is also compared with a run on that file; with an empty path,
    // only the exit status and the "-: " prefix are checked.
    struct Case {
        const char* what;
        QByteArray bytes;
        QString path;
        int exitCode;
    };
    const Case cases[] = {
        {"readable", bytes_, file_, 0},
        {"over its budget", hostile, hostilePath, 1},
        {"not a project", QByteArray("not a project file"), {}, 1},
        {"empty", QByteArray(), {}, 1},
    };
    for (const Case& c : cases) {
        const Result piped = ZmkPiped({QStringLiteral("check"), dash}, FromStdin(c.bytes));
        EXPECT_EQ(piped.exitCode, c.exitCode) << c.what;
        EXPECT_TRUE(piped.out.startsWith("-: ")) << c.what << piped.out.toStdString();
        if (c.path.isEmpty())
            continue;
        const Result named = Zmk({QStringLiteral("check"), c.path});
        // Cuts the name off each line so that the verdicts can be compared: "-: ok (3 stages)"
        // loses one character, "/tmp/x.zmk: ok (3 stages)" loses the length of its path, and both
        // leave ": ok (3 stages)". The length is taken in UTF-8 bytes because the output is bytes.
        EXPECT_EQ(piped.out.mid(1), named.out.mid(c.path.toUtf8().size())) << c.what;
    }
}

TEST_F(ZmkStreams, RenderPicksTheFormatByTheSuffixAndWritesAPngToADash) {
    const QString s = QStringLiteral("--stage");
    const QString one = QStringLiteral("1");
    struct Case {
        const char* name;
        QByteArray format; // what a reader finds in it; empty: refused
    };
    // WebP support depends on the image plugins Qt finds. Where it is absent, the empty format
    // below turns s.webp into a case that must be refused.
    const bool webp = QImageWriter::supportedImageFormats().contains("webp");
    // The suffix counts without regard to case (s.PNG), and only the last one counts: s.png.zmk is
    // refused although .png occurs in it.
    const Case cases[] = {
        {"s.png", "png"},   {"s.PNG", "png"}, {"s.jpg", "jpeg"},
        {"s.jpeg", "jpeg"}, {"s.bmp", "bmp"}, {"s.webp", webp ? "webp" : QByteArray()},
        {"s.gif", {}},      {"s.txt", {}},    {"s", {}},
        {"s.png.zmk", {}},
    };
    for (const Case& c : cases) {
        const QString out = Path(c.name);
        const Result r = Zmk({QStringLiteral("render"), file_, out, s, one});
        if (c.format.isEmpty()) {
            // A suffix that cannot be used is a usage error, status 2, unlike the status 1 of a
            // failed write. The message has to mention .png, and no file may be left under the
            // refused name.
            EXPECT_EQ(r.exitCode, 2) << c.name;
            EXPECT_TRUE(r.err.contains(".png")) << c.name << r.err.toStdString();
            EXPECT_FALSE(QFile::exists(out)) << c.name;
            continue;
        }
        EXPECT_EQ(r.exitCode, 0) << c.name << r.err.toStdString();
        QImageReader reader(out);
        EXPECT_EQ(reader.format(), c.format) << c.name;
        EXPECT_EQ(reader.size(), QSize(70, 50)) << c.name;
    }

    const Result dash =
        ZmkPiped({QStringLiteral("render"), file_, QStringLiteral("-"), s, one}, {});
    EXPECT_EQ(dash.exitCode, 0);
    // Compares with the s.png that the loop above left in the folder, so that case must stay in
    // the table and its file must not be removed.
    EXPECT_EQ(dash.out, ReadAll(Path("s.png")));
    // Both dashes: a project piped in, its picture piped out.
    const Result both =
        ZmkPiped({QStringLiteral("render"), QStringLiteral("-"), QStringLiteral("-"), s, one},
                 FromStdin(bytes_));
    EXPECT_EQ(both.out, dash.out);
}

TEST_F(ZmkStreams, MosaicOnlyWithoutAModeShowsTheMosaicMode) {
    // Renders stage 1 to stdout with the extra options and decodes the PNG. Output that cannot be
    // decoded gives a null image.
    const auto render = [&](const QStringList& options) {
        const Result r = ZmkPiped(QStringList{QStringLiteral("render"), file_, QStringLiteral("-"),
                                              QStringLiteral("--stage"), QStringLiteral("1")} +
                                      options,
                                  {});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QImage::fromData(r.out, "PNG");
    };
    const QString mode = QStringLiteral("--mode");
    const QString only = QStringLiteral("--mosaic-only");
    const QImage implied = render({only});
    // Two null images compare equal, so without this check a render that produced nothing could
    // pass the comparison below.
    ASSERT_FALSE(implied.isNull());
    EXPECT_EQ(implied, render({mode, QStringLiteral("mosaic"), only}));
    // These two differences show that the mode and the option really change the picture. They need
    // a stage 1 that has a mosaic.
    EXPECT_NE(implied, render({mode, QStringLiteral("add"), only}));
    EXPECT_NE(implied, render({}));
}

// render loads the GUI stack only to draw; whatever the session around it, its success is silent.
TEST_F(ZmkStreams, RenderSaysNothingOnSuccessWhateverTheSessionAround) {
    const QStringList cases[] = {
        {},
        {QStringLiteral("HOME=/nonexistent")},
        {QStringLiteral("FONTCONFIG_FILE=/nonexistent")},
        {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=:99")},
        {QStringLiteral("QT_QPA_PLATFORM=wayland"), QStringLiteral("WAYLAND_DISPLAY=none")},
    };
    for (const QStringList& extra : cases) {
        // A fresh environment: no display, no platform, no XDG_RUNTIME_DIR.
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("HOME"), dir_.path());
        // Splits at the first '=' only: "DISPLAY=:99" gives DISPLAY and ":99". The settings go in
        // after the defaults, so HOME=/nonexistent replaces the HOME set above.
        for (const QString& setting : extra)
            env.insert(setting.section(QLatin1Char('='), 0, 0),
                       setting.section(QLatin1Char('='), 1));
        for (const char* mode : {"add", "edit", "mosaic"}) {
            QProcess process;
            process.setProcessEnvironment(env);
            const QString out = Path("quiet.png");
            process.start(QStringLiteral(ZMK_BINARY),
                          {QStringLiteral("render"), file_, out, QStringLiteral("--stage"),
                           QStringLiteral("1"), QStringLiteral("--mode"),
                           QString::fromLatin1(mode)});
            ASSERT_TRUE(process.waitForFinished(120000));
            const std::string what = extra.join(QLatin1Char(' ')).toStdString() + " " + mode;
            EXPECT_EQ(process.exitCode(), 0) << what;
            EXPECT_EQ(process.readAllStandardError(), QByteArray()) << what;
            EXPECT_EQ(QImage(out).size(), QSize(70, 50)) << what;
            // The next run writes to the same name; a file left here would let its size check pass
            // even if that run drew nothing.
            QFile::remove(out);
        }
    }
    // Its own words still reach stderr.
    QProcess process;
    // An environment with no variables at all, not even PATH or HOME. The project named below does
    // not exist, so zmk has an error to report; a zmk that got its silence by closing stderr would
    // fail here.
    process.setProcessEnvironment(QProcessEnvironment());
    process.start(QStringLiteral(ZMK_BINARY),
                  {QStringLiteral("render"), Path("none.zmk"), Path("x.png"),
                   QStringLiteral("--stage"), QStringLiteral("1")});
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardError().startsWith("zmk: "));
}

// Walks arrays and objects to any depth and appends each object key. Repeated keys stay in the
// list: {"a":[{"b":1},{"b":2}]} gives a, b, b. Plain values add nothing.
void CollectKeys(const QJsonValue& value, QStringList& keys) {
    if (value.isArray())
        for (const QJsonValue& item : value.toArray())
            CollectKeys(item, keys);
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        keys << it.key();
        CollectKeys(it.value(), keys);
    }
}

TEST_F(ZmkStreams, InfoJsonNamesTheVersionOfItsLayoutAndTheManPageEveryField) {
    const Result r = Zmk({QStringLiteral("info"), QStringLiteral("--json"), file_});
    const QJsonObject root = QJsonDocument::fromJson(r.out).object();
    // Output that is not a JSON object parses to an empty one, which stops here instead of
    // reaching the key checks with nothing to check.
    ASSERT_TRUE(root.value(QStringLiteral("schema")).isDouble()) << r.out.toStdString();
    EXPECT_EQ(root.value(QStringLiteral("schema")).toInt(), 1);

    QFile page(QStringLiteral(STAGEWRIGHT_DATA_SOURCE_DIR "/man/zmk.1"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // Takes the text after the JSON OUTPUT heading up to the next .SH line. If the heading is
    // renamed, the section is empty and each key below fails.
    const QString section = QString::fromUtf8(page.readAll())
                                .section(QStringLiteral(".SH JSON OUTPUT"), 1)
                                .section(QStringLiteral(".SH "), 0, 0);
    QStringList keys;
    CollectKeys(root, keys);
    // Keeps the loop below from passing on a nearly empty list. The count includes repeats, such
    // as the keys of each stage.
    EXPECT_GE(keys.size(), 20);
    // Named as a field (".B key", or "key" in a bold object form), not merely said in passing.
    for (const QString& key : keys)
        EXPECT_TRUE(section.contains(QRegularExpression(
            QStringLiteral("(^\\.B %1$|\"%1\")").arg(key), QRegularExpression::MultilineOption)))
            << key.toStdString();
}

// The editor's own usage errors need no display: without one it would otherwise abort.
TEST(EditorUsage, WrongUsageIsToldWithoutADisplay) {
    struct Case {
        QStringList args;
        const char* message;
    };
    // The last two cases pin down what counts as a file. Qt's own options and their values do not:
    // -style Fusion and -reverse drop out, leaving a.zmk and b.zmk. After "--" everything does, so
    // -platform is the second file there.
    const Case cases[] = {
        {{QStringLiteral("a.zmk"), QStringLiteral("b.zmk")}, "one file at a time, 2 given"},
        {{QStringLiteral("--bogus")}, "Unknown option 'bogus'"},
        {{QStringLiteral("-style"), QStringLiteral("Fusion"), QStringLiteral("a.zmk"),
          QStringLiteral("-reverse"), QStringLiteral("b.zmk")},
         "one file at a time, 2 given"},
        {{QStringLiteral("a.zmk"), QStringLiteral("--"), QStringLiteral("-platform")},
         "one file at a time, 2 given"},
    };
    for (const Case& c : cases) {
        const std::string what = c.args.join(QLatin1Char(' ')).toStdString();
        Piped noDisplay;
        noDisplay.noDisplay = true;
        const Result r = RunPiped(QStringLiteral(STAGEWRIGHT_BINARY), c.args, noDisplay);
        EXPECT_EQ(r.exitCode, 2) << what << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << what << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("Try 'stagewright --help'.")) << what;
    }
}

} // namespace
