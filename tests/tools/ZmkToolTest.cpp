/*
 * Runs the zmk command line program against files in a temporary folder and checks what a user can
 * observe: exit status, stdout, stderr and the files left on disk. Input comes from the fixture's
 * full project, from byte sequences made with ZmkBuilder, or from an extracted folder that a test
 * then spoils. Exit status 0 stands for success, 1 for refused input or output, and 2 for a wrong
 * command line. Many checks read a written project back and compare it with the original, so they
 * depend on the values that FullProject sets. Tests of a refusal also look at the target path,
 * since a failed command must leave it as it was.
 */
#include "ZmkToolFixture.h"

#include "JpegEdits.h"
#include "JpegFixtures.h"
#include "ZmkBuilder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace ZmkToolFixture;

// As a set, the keys of an object compare equal only when none is missing and none is extra, so
// adding a key to the JSON output means changing the tests too.
QSet<QString> Keys(const QJsonObject& o) {
    const QStringList keys = o.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

// The expected side of a Keys comparison. A name listed twice counts once, and the order of the
// names does not matter.
QSet<QString> KeySet(std::initializer_list<const char*> names) {
    QSet<QString> set;
    for (const char* n : names)
        set.insert(QString::fromLatin1(n));
    return set;
}

// Pins the JSON that scripts may rely on: the key sets first, then the values. The numbers and
// texts come from FullProject, so a change there has to be followed here.
TEST_F(ZmkTool, InfoJsonHasTheDocumentedShapeAndValues) {
    const QString file = FullFile();
    const Result r = Zmk({QStringLiteral("info"), QStringLiteral("--json"), file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty());
    QJsonParseError parseError;
    // Output that does not parse gives a null document, so the isObject check below fails and
    // prints the parser's reason.
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &parseError);
    ASSERT_TRUE(doc.isObject()) << parseError.errorString().toStdString();
    const QJsonObject root = doc.object();
    EXPECT_EQ(Keys(root), KeySet({"schema", "format", "settings", "stages"}));
    EXPECT_EQ(root.value(QStringLiteral("schema")).toInt(), 1);

    const QJsonObject format = root.value(QStringLiteral("format")).toObject();
    EXPECT_EQ(Keys(format),
              KeySet({"version", "macbinary", "stageCount", "fileKey", "checksumOk"}));
    EXPECT_EQ(format.value(QStringLiteral("version")).toInt(), 300);
    // The default of true matters: a missing key or a value that is not a boolean then fails,
    // where a plain toBool() would return false and pass.
    EXPECT_FALSE(format.value(QStringLiteral("macbinary")).toBool(true));
    EXPECT_EQ(format.value(QStringLiteral("stageCount")).toInt(), 3);
    // The key is printed as four hexadecimal digits with the leading zero kept: 0x0141 is 256 + 64
    // + 1 = 321.
    EXPECT_EQ(format.value(QStringLiteral("fileKey")).toString(), QStringLiteral("0141")); // 321 ms
    EXPECT_TRUE(format.value(QStringLiteral("checksumOk")).toBool());

    const QJsonObject settings = root.value(QStringLiteral("settings")).toObject();
    EXPECT_EQ(Keys(settings), KeySet({"rule", "adult", "aboutText", "url", "password",
                                      "aboutPicture", "appearTiming", "appearPlace"}));
    EXPECT_EQ(settings.value(QStringLiteral("rule")).toInt(), 2);
    EXPECT_TRUE(settings.value(QStringLiteral("adult")).toBool());
    const QJsonObject aboutText = settings.value(QStringLiteral("aboutText")).toObject();
    EXPECT_EQ(Keys(aboutText), KeySet({"utf8", "hex"}));
    EXPECT_EQ(aboutText.value(QStringLiteral("utf8")).toString(), QString::fromUtf8("あい\r\na"));
    // The hex form shows the bytes stored in the file: 82a0 and 82a2 are the two kana in CP932,
    // 0d0a is the line break and 61 is the letter a.
    EXPECT_EQ(aboutText.value(QStringLiteral("hex")).toString(), QStringLiteral("82a082a20d0a61"));
    // Comparing the whole object proves that the length is the only thing told about the password;
    // one more key would fail. "Pw9q!" has 5 bytes.
    EXPECT_EQ(settings.value(QStringLiteral("password")).toObject(),
              (QJsonObject{{QStringLiteral("length"), 5}}));
    const QJsonObject about = settings.value(QStringLiteral("aboutPicture")).toObject();
    EXPECT_EQ(Keys(about), KeySet({"width", "height", "bytes", "sha256"}));
    EXPECT_EQ(about.value(QStringLiteral("width")).toInt(), 48);
    EXPECT_EQ(about.value(QStringLiteral("height")).toInt(), 32);
    // A SHA-256 digest has 32 bytes, so 64 hexadecimal digits. Only the length is checked, not the
    // digest itself.
    EXPECT_EQ(about.value(QStringLiteral("sha256")).toString().size(), 64);
    EXPECT_EQ(settings.value(QStringLiteral("appearTiming")).toInt(), 1);
    EXPECT_EQ(settings.value(QStringLiteral("appearPlace")).toInt(), 1);

    const QJsonArray stages = root.value(QStringLiteral("stages")).toArray();
    ASSERT_EQ(stages.size(), 3);
    for (const QJsonValue& v : stages)
        EXPECT_EQ(Keys(v.toObject()), KeySet({"picture", "text", "mosaic", "actions"}));
    const QJsonObject s1 = stages.at(0).toObject();
    EXPECT_EQ(s1.value(QStringLiteral("picture")).toObject().value(QStringLiteral("width")).toInt(),
              70);
    EXPECT_EQ(s1.value(QStringLiteral("text")).toObject().value(QStringLiteral("utf8")).toString(),
              QString::fromUtf8("手子あ"));
    const QJsonObject mosaic = s1.value(QStringLiteral("mosaic")).toObject();
    EXPECT_EQ(Keys(mosaic), KeySet({"bounds", "pixels", "sha256"}));
    // Left, top, right, bottom, with right and bottom one past the last pixel: in a picture 70
    // pixels wide, 70 means that column 69 is included.
    EXPECT_EQ(mosaic.value(QStringLiteral("bounds")).toArray(), (QJsonArray{10, 5, 70, 50}));
    EXPECT_GT(mosaic.value(QStringLiteral("pixels")).toInt(), 300);
    const QJsonArray actions = s1.value(QStringLiteral("actions")).toArray();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(Keys(actions.at(0).toObject()), KeySet({"rect", "text"}));
    EXPECT_EQ(actions.at(0).toObject().value(QStringLiteral("rect")).toArray(),
              (QJsonArray{10, 20, 40, 45}));
    const QJsonObject s2text = stages.at(1).toObject().value(QStringLiteral("text")).toObject();
    // The byte FF is no CP932 character, so the readable form shows U+FFFD in its place. That form
    // loses information, and the hex form below is the one that still gives the exact bytes.
    EXPECT_EQ(s2text.value(QStringLiteral("utf8")).toString(),
              QStringLiteral("a") + QChar(0xFFFD) + QStringLiteral("b"));
    EXPECT_EQ(s2text.value(QStringLiteral("hex")).toString(), QStringLiteral("61ff62"));
    // A stage with a picture but no mosaic still reports its (empty) mask.
    const QJsonObject m3 = stages.at(2).toObject().value(QStringLiteral("mosaic")).toObject();
    EXPECT_EQ(m3.value(QStringLiteral("bounds")).toArray(), (QJsonArray{0, 0, 0, 0}));
    EXPECT_EQ(m3.value(QStringLiteral("pixels")).toInt(), 0);
}

// Covers both output forms of info, because each could leak the password on its own.
TEST_F(ZmkTool, InfoNeverShowsThePassword) {
    const QString file = FullFile();
    const QByteArray plain(kPassword);
    for (const QStringList& args :
         {QStringList{QStringLiteral("info"), file},
          QStringList{QStringLiteral("info"), QStringLiteral("--json"), file}}) {
        const Result r = Zmk(args);
        ASSERT_EQ(r.exitCode, 0);
        EXPECT_FALSE(r.out.contains(plain)) << r.out.toStdString();
        // A hex dump would give the password away as well. The output is lowered first because
        // toHex() yields lower-case digits and the tool might print upper-case ones.
        EXPECT_FALSE(r.out.toLower().contains(plain.toHex())) << r.out.toStdString();
    }
    // The readable form still has to say that a password exists and how long it is, without its
    // text.
    const Result r = Zmk({QStringLiteral("info"), file});
    EXPECT_TRUE(r.out.contains(QString::fromUtf8("Rule: 2 一回負けたら一つ戻る").toUtf8()));
    EXPECT_TRUE(r.out.contains("Password: set (5 bytes)"));
    EXPECT_TRUE(r.out.contains("Stage 3"));
}

// A MacBinary prefix and a wrong checksum are facts that info reports, not reasons to refuse the
// file: the exit status stays 0. The file is put together by the builder, which can write such a
// header on request.
TEST_F(ZmkTool, InfoReportsAPrefixAndAWrongChecksum) {
    Fixtures::ZmkBuilder::FileHeaderFields header;
    header.stageCount = 1;
    header.checksum = false;
    // The two key bytes are printed in the order given here, so 02 AB becomes "02ab".
    header.fileKey = {0x02, 0xAB};
    const QByteArray bytes = Fixtures::ZmkBuilder()
                                 .MacBinary()
                                 .FileHeader(header)
                                 .IdentHeader()
                                 .PictureSize()
                                 .StagePicture(1, Fixtures::MakeJpeg(8, 8))
                                 .End()
                                 .Bytes();
    WriteAll(Path("mac.zmk"), bytes);
    const Result r = Zmk({QStringLiteral("info"), QStringLiteral("--json"), Path("mac.zmk")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject format =
        QJsonDocument::fromJson(r.out).object().value(QStringLiteral("format")).toObject();
    EXPECT_TRUE(format.value(QStringLiteral("macbinary")).toBool());
    // As with macbinary above, the default makes a missing key fail instead of passing as false.
    EXPECT_FALSE(format.value(QStringLiteral("checksumOk")).toBool(true));
    EXPECT_EQ(format.value(QStringLiteral("fileKey")).toString(), QStringLiteral("02ab"));
}

// Each file in the table has one fault, and check must name both the reason and the place. A
// shared run over the whole list then tests how several reports are combined.
TEST_F(ZmkTool, CheckNamesTheReasonAndOffsetOfEveryRefusedFile) {
    const QByteArray jpeg = Fixtures::EncodeJpeg(Fixtures::PatternImage(40, 30));
    Fixtures::ZmkBuilder::FileHeaderFields old;
    old.version = 299;
    const QByteArray pad(64, '\0'); // past 128 bytes, so that the header is what is refused
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason; // part of the message
        // Where the refused part starts, not where reading stopped: the picture with its pixel
        // data cut short is reported at 72, the start of its chunk, although the error lies deeper
        // in the JPEG data.
        qint64 offset;
    } cases[] = {
        {"short.zmk", QByteArray(100, 'x'), "128 bytes", 0},
        {"old.zmk",
         Fixtures::ZmkBuilder().FileHeader(old).IdentHeader().PictureSize().End().Raw(pad).Bytes(),
         "299", 0},
        {"magic.zmk",
         Fixtures::ZmkBuilder()
             .FileHeader({})
             .IdentHeader("ABCD")
             .PictureSize()
             .End()
             .Raw(pad)
             .Bytes(),
         "ZMKD", 32},
        // Headers are 72 bytes; the picture chunk names stage 2 of 1.
        {"stage.zmk", Fixtures::ZmkBuilder().Headers(1).StagePicture(2, jpeg).End().Bytes(),
         "stage", 72},
        // Pixel data cut short: a decoding error, thrown by the reader.
        {"pixels.zmk",
         Fixtures::ZmkBuilder()
             .Headers(1)
             .StagePicture(1, jpeg.left(jpeg.size() - 200))
             .End()
             .Bytes(),
         "ChunkStagePicture: stage 1: JPEG data error: ", 72},
        {"noend.zmk", Fixtures::ZmkBuilder().Headers(1).StagePicture(1, jpeg).Bytes(), "end marker",
         72 + 16 + jpeg.size()},
    };
    // Collects the paths in table order for the combined run at the end.
    QStringList all;
    for (const auto& c : cases) {
        const QString path = Path(c.name);
        WriteAll(path, c.bytes);
        all << path;
        // A refusal is the result that check was asked for, so the report is looked for on stdout
        // and not on stderr.
        const Result r = Zmk({QStringLiteral("check"), path});
        EXPECT_EQ(r.exitCode, 1) << c.name;
        const QString out = QString::fromUtf8(r.out);
        EXPECT_TRUE(out.contains(QStringLiteral("refused"))) << out.toStdString();
        EXPECT_TRUE(out.contains(QLatin1String(c.reason))) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("byte offset %1").arg(c.offset)))
            << out.toStdString();
        // The offset must appear once even where the message is passed on from the decoder, so
        // adding it at two levels would fail here.
        EXPECT_EQ(out.count(QStringLiteral("offset")), 1) << out.toStdString();
    }

    const QString good = FullFile();
    const Result ok = Zmk({QStringLiteral("check"), good});
    EXPECT_EQ(ok.exitCode, 0);
    // The whole output is compared: the path as it was given, the verdict and one newline, with
    // nothing before or after.
    EXPECT_EQ(QString::fromUtf8(ok.out), good + QStringLiteral(": ok (3 stages)\n"));

    // One report line per file, in order; one refused file makes the status 1.
    all.prepend(good);
    // This file is never written. Failing to open it must give a report line like the others and
    // must not end the run early.
    all << Path("missing.zmk");
    // From here the list is the complete argument list, with the command in front of the paths.
    all.prepend(QStringLiteral("check"));
    const Result mixed = Zmk(all);
    EXPECT_EQ(mixed.exitCode, 1);
    const QStringList lines =
        QString::fromUtf8(mixed.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One less for the command itself: the good file, six refused ones and the missing one make 8
    // lines from 9 arguments.
    ASSERT_EQ(lines.size(), all.size() - 1);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("ok (3 stages)")));
    EXPECT_TRUE(lines.last().contains(QStringLiteral("cannot open"))) << lines.last().toStdString();
}

// Resave must read, check and only then write. The first part proves that nothing is lost,
// password included; the other two prove that a refusal does not touch OUT, whether it existed
// before or not.
TEST_F(ZmkTool, ResaveKeepsTheContentAndRefusesWhatTheEditorWouldNotSave) {
    const QString in = FullFile();
    const Result r = Zmk({QStringLiteral("resave"), in, Path("out.zmk")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    // Both sides are read back from disk, so the comparison is between two files as the reader
    // sees them and not with the project in memory.
    ExpectSameProject(*ReadProjectFile(in), *ReadProjectFile(Path("out.zmk")), true);

    // One stage only: the two-stage rule; an existing OUT stays as it was.
    Project single;
    single.Stages.push_back(std::make_unique<Stage>());
    ASSERT_TRUE(LoadPicture(*single.Stages[0], Fixtures::MakeJpeg(20, 10)));
    // The fixture's writer accepts a single stage, which is what makes it possible to hand the
    // tool a readable file that it must still refuse to save.
    WriteProjectFile(Path("single.zmk"), single);
    // Known contents, so that a target emptied or replaced before the refusal would show up below.
    WriteAll(Path("keep.zmk"), "previous contents");
    const Result one = Zmk({QStringLiteral("resave"), Path("single.zmk"), Path("keep.zmk")});
    EXPECT_EQ(one.exitCode, 1);
    EXPECT_TRUE(one.err.contains("at least two stages")) << one.err.toStdString();
    EXPECT_EQ(ReadAll(Path("keep.zmk")), QByteArray("previous contents"));

    // A refused input writes nothing.
    WriteAll(Path("bad.zmk"), "not a project");
    const Result bad = Zmk({QStringLiteral("resave"), Path("bad.zmk"), Path("new.zmk")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_FALSE(QFile::exists(Path("new.zmk")));
    EXPECT_TRUE(bad.out.isEmpty());
}

// Takes the full project through a folder and back three times: without the password, with it kept
// in the folder, and with it supplied from a file. Only the first is expected to differ from the
// original, and only in the password.
TEST_F(ZmkTool, ExtractThenBuildGivesTheSameProject) {
    const QString file = FullFile();
    const QString folder = Path("folder");
    const Result ex = Zmk({QStringLiteral("extract"), file, folder});
    ASSERT_EQ(ex.exitCode, 0) << ex.err.toStdString();
    // Leaving the password out is a loss the user has to know about, so a message is expected
    // although the command succeeds.
    EXPECT_TRUE(ex.err.contains("password")) << "the tool says the password was left out";
    EXPECT_FALSE(ReadAll(folder + QStringLiteral("/project.json")).contains(kPassword));

    const auto original = ReadProjectFile(file);
    // The pictures must come out byte for byte. Encoding them again would change the data and
    // break the comparison after the build.
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/stage-002.jpg")), original->Stages[1]->JpegData());
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/about.jpg")), original->Settings.AboutJpeg());
    const QImage mask(folder + QStringLiteral("/stage-001-mosaic.png"));
    EXPECT_EQ(mask.size(), QSize(70, 50));
    // A one-bit image: each pixel is either mosaic or not, with no grey in between.
    EXPECT_EQ(mask.depth(), 1);
    // The last pixel inside the mosaic's bounds of 10, 5, 70, 50; pixel 0, 0 below lies outside
    // them.
    EXPECT_EQ(qGray(mask.pixel(69, 49)), 255); // white is mosaic
    EXPECT_EQ(qGray(mask.pixel(0, 0)), 0);
    // Stage 2 gets no mask file, and the build below must accept the folder without one.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/stage-002-mosaic.png")));
    const QJsonObject json =
        QJsonDocument::fromJson(ReadAll(folder + QStringLiteral("/project.json"))).object();
    const QJsonArray stages = json.value(QStringLiteral("stages")).toArray();
    // A text that CP932 can decode is stored as a plain string that a user can edit.
    EXPECT_EQ(stages.at(0).toObject().value(QStringLiteral("text")).toString(),
              QString::fromUtf8("手子あ"));
    // A text with an undecodable byte is stored as an object with its hex bytes instead, since a
    // string with U+FFFD in it could not be turned back into FF. Build therefore has to accept
    // both forms.
    EXPECT_EQ(stages.at(1).toObject().value(QStringLiteral("text")).toObject(),
              (QJsonObject{{QStringLiteral("hex"), QStringLiteral("61ff62")}}));
    // The line break is a plain LF here, while the project file holds CR LF. Build has to put the
    // CR back for the round trip to hold.
    EXPECT_EQ(json.value(QStringLiteral("settings"))
                  .toObject()
                  .value(QStringLiteral("aboutText"))
                  .toString(),
              QString::fromUtf8("あい\na"));

    const Result b = Zmk({QStringLiteral("build"), folder, Path("built.zmk")});
    ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();
    const auto built = ReadProjectFile(Path("built.zmk"));
    // The password is left out of this comparison because extract dropped it; the next line checks
    // that it is really empty.
    ExpectSameProject(*original, *built, false);
    EXPECT_TRUE(built->Settings.Password().isEmpty());

    // With the password kept, or given from a file, everything is the same.
    const Result withPassword = Zmk(
        {QStringLiteral("extract"), QStringLiteral("--include-password"), file, Path("folder2")});
    ASSERT_EQ(withPassword.exitCode, 0) << withPassword.err.toStdString();
    ASSERT_EQ(Zmk({QStringLiteral("build"), Path("folder2"), Path("built2.zmk")}).exitCode, 0);
    ExpectSameProject(*original, *ReadProjectFile(Path("built2.zmk")), true);

    // The newline is what a text editor leaves at the end. It must not become part of the
    // password, or the comparison below would fail. The folder is the one without a password, so
    // the file is its only source.
    WriteAll(Path("pw.txt"), QByteArray(kPassword) + "\n");
    ASSERT_EQ(Zmk({QStringLiteral("build"), QStringLiteral("--password-file"), Path("pw.txt"),
                   folder, Path("built3.zmk")})
                  .exitCode,
              0);
    ExpectSameProject(*original, *ReadProjectFile(Path("built3.zmk")), true);
}

// Extract may fill a new or an empty folder. On a refusal the user's own files stay, and a target
// that did not exist is not left behind half made.
TEST_F(ZmkTool, ExtractRefusesAFolderInUseAndLeavesNothingOnFailure) {
    const QString file = FullFile();
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("used")));
    WriteAll(Path("used/notes.txt"), "mine");
    const Result used = Zmk({QStringLiteral("extract"), file, Path("used")});
    EXPECT_EQ(used.exitCode, 1);
    EXPECT_TRUE(used.err.contains("not empty")) << used.err.toStdString();
    EXPECT_EQ(QDir(Path("used")).entryList(QDir::Files), QStringList{QStringLiteral("notes.txt")});

    // 200 bytes are past the 128 that check asks for, so the file is refused for its content and
    // not for being short.
    WriteAll(Path("bad.zmk"), QByteArray(200, '\0'));
    const Result bad = Zmk({QStringLiteral("extract"), Path("bad.zmk"), Path("out")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_FALSE(QFileInfo::exists(Path("out")));

    // An empty folder is fine, and nothing else is left beside it.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("empty")));
    ASSERT_EQ(Zmk({QStringLiteral("extract"), file, Path("empty")}).exitCode, 0);
    EXPECT_TRUE(QFile::exists(Path("empty/project.json")));
    // Hidden entries must be listed too, because the work folder's name starts with a dot and
    // would otherwise go unseen.
    EXPECT_TRUE(QDir(dir_.path())
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .filter(QStringLiteral(".zmk-extract"))
                    .isEmpty());
}

// What an extract killed with SIGKILL leaves: its hidden work folder with the files written so
// far. Once its process is gone and nothing holds the folder's lock, it is removed and does not
// make the folder count as used; a work folder still in use does.
TEST_F(ZmkTool, ExtractRemovesTheWorkFolderOfAKilledExtract) {
    const QString file = FullFile();
    // Gets the number of a process that has ended, to stand in the work folder's name for the
    // killed extract. The child leaves with _exit so that it runs none of the test program's exit
    // handlers and does not flush its buffered output a second time.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    // Until it is waited for, an ended child stays in the process table and its number still looks
    // alive, so this must come before the number is used.
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    struct Case {
        const char* name;
        qint64 pid;
        bool locked; // by a process that runs (this one)
        // The expected outcome, which also decides the rest: a removed work folder means that
        // extract succeeds, a kept one that it refuses the target.
        bool removed;
    };
    // Removal needs both conditions, a process that is gone and a free lock. The second case fails
    // the first condition alone and the third case the second alone, so dropping either check in
    // the tool would break one of them.
    const Case cases[] = {
        {"killed", gone, false, true},
        {"running here", qint64(::getpid()), false, false},
        {"locked by a process elsewhere", gone, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString target = Path("target") + QString::number(++n);
        // The process number is part of the folder's name, which is how a later extract can tell
        // whose folder it is.
        const QString work =
            target + QStringLiteral("/.zmk-extract-%1-Ab12Cd").arg(c.pid);
        ASSERT_TRUE(QDir().mkpath(work));
        WriteAll(work + QStringLiteral("/stage-001.jpg"), "part");
        int lock = -1;
        if (c.locked) {
            // The lock is on the directory itself and belongs to this open descriptor. It
            // therefore conflicts with a lock tried through another open of the same folder, and
            // lasts until the close below.
            lock = ::open(QFile::encodeName(work).constData(), O_RDONLY | O_DIRECTORY);
            ASSERT_EQ(::flock(lock, LOCK_EX), 0);
        }
        const Result r = Zmk({QStringLiteral("extract"), file, target});
        // Only after zmk has ended: closing releases the lock, and doing so earlier would turn
        // this into the first case.
        if (lock >= 0)
            ::close(lock);
        EXPECT_EQ(r.exitCode, c.removed ? 0 : 1) << c.name << ": " << r.err.toStdString();
        EXPECT_EQ(QFileInfo::exists(work), !c.removed) << c.name;
        EXPECT_EQ(QFile::exists(target + QStringLiteral("/project.json")), c.removed) << c.name;
        // A work folder still in use is treated like any other content, so the message is the
        // usual one for a folder that is not empty.
        if (!c.removed) {
            EXPECT_TRUE(r.err.contains("exists and is not empty")) << c.name;
        }
    }
    // Beside a new folder too: a new extract clears what a killed one left there.
    const QString beside = dir_.filePath(QStringLiteral(".zmk-extract-%1-Zz99Yy").arg(gone));
    ASSERT_TRUE(QDir().mkpath(beside));
    ASSERT_EQ(Zmk({QStringLiteral("extract"), file, Path("fresh")}).exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(beside));
}

// Each case extracts a good project, spoils one thing and builds twice, onto an existing file and
// onto a new path. The message must lead the user to the stage or setting at fault.
TEST_F(ZmkTool, BuildRefusesABadFolderNamingThePlaceAndWritesNothing) {
    const QString file = FullFile();
    ASSERT_EQ(Zmk({QStringLiteral("extract"), file, Path("good")}).exitCode, 0);
    const QByteArray json = ReadAll(Path("good/project.json"));

    struct Case {
        const char* name;
        // Breaks one thing in the extracted folder whose path it is given.
        std::function<void(const QString& dir)> spoil;
        const char* message; // part of the message
    };
    // Reads project.json, lets the caller change the root object and writes it back, so a case
    // states only its own change.
    const auto setJson = [](const QString& dir, const std::function<void(QJsonObject&)>& edit) {
        QJsonObject root =
            QJsonDocument::fromJson(ReadAll(dir + QStringLiteral("/project.json"))).object();
        edit(root);
        WriteAll(dir + QStringLiteral("/project.json"), QJsonDocument(root).toJson());
    };
    // The index counts from 0 while the messages count from 1: index 1 shows up as "stage 2".
    const auto setStage = [&](const QString& dir, int index, const char* key,
                              const QJsonValue& value) {
        setJson(dir, [&](QJsonObject& root) {
            QJsonArray stages = root.value(QStringLiteral("stages")).toArray();
            QJsonObject stage = stages.at(index).toObject();
            stage.insert(QString::fromLatin1(key), value);
            // JSON values are copies, so the changed stage has to go back into the array and the
            // array back into the root; without either step the edit would be lost.
            stages.replace(index, stage);
            root.insert(QStringLiteral("stages"), stages);
        });
    };
    const Case cases[] = {
        {"picture of another size",
         [](const QString& d) {
             WriteAll(d + QStringLiteral("/stage-003.jpg"), Fixtures::MakeJpeg(71, 50));
         },
         "stage 3 picture (stage-003.jpg): it is 71 x 50 pixels, but stage 1 is 70 x 50"},
        {"missing picture",
         [](const QString& d) { QFile::remove(d + QStringLiteral("/stage-002.jpg")); },
         "stage 2 picture (stage-002.jpg): cannot open"},
        {"picture that is no JPEG",
         [](const QString& d) { WriteAll(d + QStringLiteral("/stage-002.jpg"), "GIF89a"); },
         "stage 2 picture (stage-002.jpg): not a JPEG picture"},
        {"mask of another size",
         [](const QString& d) {
             // One column narrower than the 70 x 50 picture and one bit deep like the masks
             // extract writes, so that the size is what gets refused.
             QImage small(69, 50, QImage::Format_Mono);
             small.fill(0);
             ASSERT_TRUE(small.save(d + QStringLiteral("/stage-001-mosaic.png")));
         },
         "stage 1 mosaic (stage-001-mosaic.png): it is 69 x 50 pixels"},
        {"stage text outside CP932",
         [&](const QString& d) { setStage(d, 1, "text", QString::fromUtf8("price: 5€")); },
         "stage 2 text: the character \"€\""},
        {"action text outside CP932",
         [&](const QString& d) {
             // Replaces both actions of stage 1 with one, so the message speaks of action text 1.
             // The rectangle is well formed and the Hangul character is the fault.
             setStage(d, 0, "actions",
                      QJsonArray{QJsonObject{{QStringLiteral("rect"), QJsonArray{1, 2, 3, 4}},
                                             {QStringLiteral("text"), QString::fromUtf8("한")}}});
         },
         "stage 1 action text 1 text: the character \"한\""},
        {"zero character in a text",
         [&](const QString& d) {
             // 61 00 62 is the letter a, a zero byte and the letter b. The hex form is how such a
             // byte gets into the file here.
             setStage(d, 2, "text", QJsonObject{{QStringLiteral("hex"), QStringLiteral("610062")}});
         },
         "stage 3 text: a zero byte"},
        {"password too long",
         [&](const QString& d) {
             setJson(d, [](QJsonObject& root) {
                 QJsonObject s = root.value(QStringLiteral("settings")).toObject();
                 // Nine ASCII characters are nine bytes in CP932, the count that the message
                 // gives.
                 s.insert(QStringLiteral("password"), QStringLiteral("123456789"));
                 root.insert(QStringLiteral("settings"), s);
             });
         },
         "settings.password: 9 bytes"},
        {"one stage only",
         [&](const QString& d) {
             setJson(d, [](QJsonObject& root) {
                 QJsonArray stages = root.value(QStringLiteral("stages")).toArray();
                 root.insert(QStringLiteral("stages"), QJsonArray{stages.at(0)});
             });
         },
         "at least two stages"},
        {"broken JSON",
         [](const QString& d) { WriteAll(d + QStringLiteral("/project.json"), "{\"stages\": ["); },
         "project.json: not JSON"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A folder of its own for each case, so that one fault cannot hide behind an earlier one.
        const QString dir = Path("case") + QString::number(++n);
        ASSERT_EQ(Zmk({QStringLiteral("extract"), file, dir}).exitCode, 0);
        c.spoil(dir);
        // Written anew in each round, so that a file overwritten by one case does not make the
        // later ones fail too.
        WriteAll(Path("target.zmk"), "previous contents");
        const Result r = Zmk({QStringLiteral("build"), dir, Path("target.zmk")});
        EXPECT_EQ(r.exitCode, 1) << c.name;
        // Compared as text and not as bytes, because some of the messages quote the character that
        // was refused.
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromUtf8(c.message)))
            << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.name;
        EXPECT_EQ(ReadAll(Path("target.zmk")), QByteArray("previous contents")) << c.name;
        // The same refusal with no file at the target: the build must not leave an empty or
        // partial one.
        const Result fresh = Zmk({QStringLiteral("build"), dir, Path("fresh.zmk")});
        EXPECT_EQ(fresh.exitCode, 1) << c.name;
        EXPECT_FALSE(QFile::exists(Path("fresh.zmk"))) << c.name;
    }
    // The cases work on their own folders, so the first extracted one must still read as it did at
    // the start.
    EXPECT_EQ(ReadAll(Path("good/project.json")), json);
}

// Some characters that input methods produce differ from the ones Windows assigns to the same
// CP932 codes. Build must map them to those codes instead of refusing them as it does the euro
// sign.
TEST_F(ZmkTool, BuildWritesWhatJapaneseInputMethodsTypeAsWindowsCodes) {
    const QString dir = Path("typed");
    ASSERT_EQ(Zmk({QStringLiteral("extract"), FullFile(), dir}).exitCode, 0);
    const QString json = dir + QStringLiteral("/project.json");
    QJsonObject root = QJsonDocument::fromJson(ReadAll(json)).object();
    QJsonArray stages = root.value(QStringLiteral("stages")).toArray();
    QJsonObject stage = stages.at(0).toObject();
    stage.insert(QStringLiteral("text"), QString::fromUtf8("1〜2−3‖¥"));
    stages.replace(0, stage);
    root.insert(QStringLiteral("stages"), stages);
    WriteAll(json, QJsonDocument(root).toJson());
    // Five bytes of UTF-8, three for the dash and two for the cent sign, which shows that the
    // password file is read as UTF-8 text and converted like the stage texts.
    WriteAll(Path("password.txt"), QByteArray("\xe2\x80\x94\xc2\xa2")); // — ¢

    const Result r = Zmk({QStringLiteral("build"), QStringLiteral("--password-file"),
                          Path("password.txt"), dir, Path("typed.zmk")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const auto project = ReadProjectFile(Path("typed.zmk"));
    // 31, 32 and 33 are the digits, 8160 is the wave dash, 817C the minus sign, 8161 the double
    // bar, and 5C the yen sign, which shares its code with the backslash.
    EXPECT_EQ(project->Stages.at(0)->StageText(), QByteArray::fromHex("31816032817C3381615C"));
    // Two characters of two bytes each, 815C for the dash and 8191 for the cent sign, so a
    // password's length counts these bytes and not the UTF-8 ones.
    EXPECT_EQ(project->Settings.Password(), QByteArray::fromHex("815C8191"));
}

// Status 2 keeps a wrong command line apart from status 1, which means that a file or folder was
// refused. Help that was asked for is a success and goes to stdout.
TEST_F(ZmkTool, UsageErrorsAndHelp) {
    const struct {
        QStringList args;
        int exitCode;
        const char* out; // part of stdout; empty: stdout must be empty
    } cases[] = {
        {{}, 2, ""},
        {{QStringLiteral("frobnicate")}, 2, ""},
        {{QStringLiteral("--help")}, 0, "Usage: zmk COMMAND"},
        {{QStringLiteral("info")}, 2, ""},
        {{QStringLiteral("info"), QStringLiteral("a"), QStringLiteral("b")}, 2, ""},
        {{QStringLiteral("info"), QStringLiteral("--bogus"), QStringLiteral("a")}, 2, ""},
        {{QStringLiteral("check")}, 2, ""},
        {{QStringLiteral("resave"), QStringLiteral("a")}, 2, ""},
        {{QStringLiteral("extract"), QStringLiteral("a")}, 2, ""},
        {{QStringLiteral("build"), QStringLiteral("a")}, 2, ""},
        {{QStringLiteral("info"), QStringLiteral("--help")}, 0, "Usage: zmk info"},
        {{QStringLiteral("check"), QStringLiteral("--help")}, 0, "Usage: zmk check"},
        {{QStringLiteral("resave"), QStringLiteral("--help")}, 0, "Usage: zmk resave"},
        {{QStringLiteral("extract"), QStringLiteral("--help")}, 0, "--include-password"},
        {{QStringLiteral("build"), QStringLiteral("--help")}, 0, "--password-file"},
    };
    for (const auto& c : cases) {
        const Result r = Zmk(c.args);
        const std::string name = c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.exitCode, c.exitCode) << name;
        // An empty expected text marks a usage error: stdout must stay empty, so that a script
        // reading it gets nothing by mistake, and the explanation must be on stderr.
        if (*c.out) {
            EXPECT_TRUE(r.out.contains(c.out)) << name << ": " << r.out.toStdString();
        } else {
            EXPECT_TRUE(r.out.isEmpty()) << name;
            EXPECT_FALSE(r.err.isEmpty()) << name;
        }
    }
}

} // namespace
