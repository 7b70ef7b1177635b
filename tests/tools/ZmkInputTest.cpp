/*
 * Feeds the tool spoiled input and checks that it is refused with the right words and without
 * output, beside cases at the edge that must be accepted. Most tests extract a full project to a
 * folder, change its project.json or swap a file in it, build out.zmk from it and look at the exit
 * code, the message and the result. Accepted builds are often read back with ReadProjectFile to
 * see that the values arrived. Builds run under a memory ceiling, so an endless or huge input ends
 * in a failure and not in a stalled machine. As the builds of a test share one output path, a test
 * that expects a success removes the file before it goes on.
 */
#include "ZmkToolFixture.h"

#include "JpegFixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

using namespace ZmkToolFixture;

// Runs in the child: a ceiling on its address space, so that reading without end fails fast.
void LimitMemory() {
    struct rlimit limit {};
    getrlimit(RLIMIT_AS, &limit);
    // 2 shifted by 30 is 2147483648 bytes, or 2 GiB. The cast comes first because the result does
    // not fit in an int.
    limit.rlim_cur = rlim_t(2) << 30;
    setrlimit(RLIMIT_AS, &limit);
}

// Opening a FIFO for reading normally waits for a writer, and these tests have none, so a command
// that simply opened it would hang. The ASSERT ends only this helper, not the test that calls it.
void MakeFifo(const QString& path) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
}

void MakeSparse(const QString& path, qint64 size) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Sets the length without writing data, so a file of 4 GiB takes next to no room on file
    // systems with sparse files. Opening for writing has already emptied a file of that name.
    ASSERT_TRUE(f.resize(size));
}

// Gives each case its own copy of a valid project folder, plus small edits to its project.json, so
// that a refusal can come only from the one thing that was changed.
class ZmkInput : public ZmkTool {
protected:
    // The full project extracted to folder "name".
    QString Folder(const QString& name) {
        // The source project is made on first use and kept, so all folders of one test come from
        // the same file and can be compared with it.
        if (full_.isEmpty())
            full_ = FullFile();
        const QString dir = dir_.filePath(name);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method has to
        // return the folder's name.
        EXPECT_EQ(Zmk({QStringLiteral("extract"), QStringLiteral("--include-password"), full_,
                       dir})
                      .exitCode,
                  0);
        return dir;
    }
    // Parses the file, lets edit change the root object and writes it back as a new file. The edit
    // works on values in memory, so nothing reaches the disk until it returns.
    static void EditJson(const QString& dir, const std::function<void(QJsonObject&)>& edit) {
        const QString path = dir + QStringLiteral("/project.json");
        QJsonObject root = QJsonDocument::fromJson(ReadAll(path)).object();
        edit(root);
        QFile::remove(path);
        WriteAll(path, QJsonDocument(root).toJson());
    }
    static void SetStage(const QString& dir, int index, const QString& key,
                         const QJsonValue& value) {
        // The index counts from 0 while the tool's messages count from 1: index 1 is "stage 2".
        EditJson(dir, [&](QJsonObject& root) {
            QJsonArray stages = root.value(QStringLiteral("stages")).toArray();
            // Qt's JSON getters return copies. The changed stage must go back into the array and
            // the array back into the root, or the edit would be lost.
            QJsonObject stage = stages.at(index).toObject();
            stage.insert(key, value);
            stages.replace(index, stage);
            root.insert(QStringLiteral("stages"), stages);
        });
    }
    static void SetSetting(const QString& dir, const QString& key, const QJsonValue& value) {
        EditJson(dir, [&](QJsonObject& root) {
            QJsonObject s = root.value(QStringLiteral("settings")).toObject();
            // Replaces the value if the key exists and adds the key if it does not, which is how a
            // test brings in an unknown one. A null value is stored as null; the key is not
            // removed.
            s.insert(key, value);
            root.insert(QStringLiteral("settings"), s);
        });
    }
    // Options go between the command and the folder. The output has the same path whatever the
    // folder, so a file left by an earlier successful build would still be there after a refused
    // one.
    Result Build(const QString& dir, const QStringList& options = {}) {
        return Zmk(QStringList{QStringLiteral("build")} + options +
                       QStringList{dir, dir_.filePath(QStringLiteral("out.zmk"))},
                   LimitMemory);
    }

    // GoogleTest makes a new fixture object for each test, so this is shared by the cases of one
    // test but not between tests.
    QString full_;
};

// A file outside the folder is never read, and whether it exists changes no word of the answer.
TEST_F(ZmkInput, BuildKeepsEveryNameInsideTheFolderAndTellsNothingOfOutside) {
    // A sibling of the case folders, so "../outside" seen from any of them leads here.
    const QString outside = Path("outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString secret = outside + QStringLiteral("/secret.jpg");
    const QString secretMask = outside + QStringLiteral("/mask.png");
    // Each spoil changes one thing in a fresh folder. Names that are wrong as text are refused
    // with the name's place alone; where a link is to blame, the message also gives the file name.
    struct Case {
        const char* name;
        std::function<void(const QString& dir)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"absolute picture",
         [&](const QString& d) { SetStage(d, 0, QStringLiteral("picture"), secret); },
         "stage 1 picture: the name is an absolute path"},
        {"climbing picture",
         [&](const QString& d) {
             SetStage(d, 1, QStringLiteral("picture"), QStringLiteral("../outside/secret.jpg"));
         },
         "stage 2 picture: the name leads out of the folder"},
        {"climbing through a subfolder",
         [&](const QString& d) {
             // The first ".." only undoes "sub", the second one leaves the folder. A check of how
             // the name begins would miss this.
             SetStage(d, 1, QStringLiteral("picture"),
                      QStringLiteral("./sub/../../outside/secret.jpg"));
         },
         "stage 2 picture: the name leads out of the folder"},
        {"climbing mask",
         [&](const QString& d) {
             SetStage(d, 0, QStringLiteral("mosaic"), QStringLiteral("../outside/mask.png"));
         },
         "stage 1 mosaic: the name leads out of the folder"},
        {"absolute about picture",
         [&](const QString& d) { SetSetting(d, QStringLiteral("aboutPicture"), secret); },
         "settings.aboutPicture: the name is an absolute path"},
        {"link to an absolute path",
         [&](const QString& d) {
             // Here project.json stays as it is and its harmless name now leads to a link, so
             // checking the text of the name cannot be enough.
             QFile::remove(d + QStringLiteral("/stage-003.jpg"));
             ASSERT_TRUE(QFile::link(secret, d + QStringLiteral("/stage-003.jpg")));
         },
         "stage 3 picture (stage-003.jpg): cannot open it: the name leads out of the folder "
         "through a symbolic link"},
        {"relative link out",
         [&](const QString& d) {
             QFile::remove(d + QStringLiteral("/stage-001-mosaic.png"));
             // The old mask had to go first, as symlink fails when the name is already taken.
             ASSERT_EQ(::symlink("../outside/mask.png",
                                 QFile::encodeName(d + QStringLiteral("/stage-001-mosaic.png"))
                                     .constData()),
                       0);
         },
         "stage 1 mosaic (stage-001-mosaic.png): cannot open it: the name leads out of the "
         "folder"},
        {"link to a folder outside",
         [&](const QString& d) {
             ASSERT_EQ(::symlink("../outside",
                                 QFile::encodeName(d + QStringLiteral("/pics")).constData()),
                       0);
             // The name itself holds no ".."; it leaves the folder only because its first part is
             // a link.
             SetStage(d, 1, QStringLiteral("picture"), QStringLiteral("pics/secret.jpg"));
         },
         "stage 2 picture (pics/secret.jpg): cannot open it: the name leads out of the folder"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString dir = Folder(QStringLiteral("case%1").arg(++n));
        c.spoil(dir);
        QByteArray answers[2];
        // Builds the same folder twice, first with the outside files absent and then present.
        for (int present = 0; present < 2; ++present) {
            QFile::remove(secret);
            QFile::remove(secretMask);
            if (present) {
                // Files that would be taken if they were read: a picture of the right size.
                WriteAll(secret, Fixtures::MakeJpeg(70, 50));
                // Case 1 changes only project.json, so the mask that extract wrote there is still
                // whole, and the folder exists from the first pass on.
                WriteAll(secretMask, ReadAll(dir_.filePath(QStringLiteral("case1/stage-001-mosaic.png"))));
            }
            const Result r = Build(dir);
            EXPECT_EQ(r.exitCode, 1) << c.name;
            EXPECT_TRUE(r.err.contains(c.message)) << c.name << ": " << r.err.toStdString();
            EXPECT_FALSE(QFile::exists(Path("out.zmk"))) << c.name;
            answers[present] = r.err;
        }
        // Compares the whole error output, so even a different reason after the expected message
        // would show.
        EXPECT_EQ(answers[0], answers[1]) << c.name;
    }
}

TEST_F(ZmkInput, BuildFollowsNamesAndLinksThatStayInside) {
    const QString dir = Folder(QStringLiteral("inside"));
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("pics")));
    // From here on the picture can be reached only through its new place, so a correct result
    // proves that the detour in the name was resolved.
    ASSERT_TRUE(QFile::rename(dir + QStringLiteral("/stage-002.jpg"),
                              dir + QStringLiteral("/pics/two.jpg")));
    // Goes into pics, out of it and in again, which ends at pics/two.jpg without leaving the
    // folder at any step.
    SetStage(dir, 1, QStringLiteral("picture"), QStringLiteral("pics/../pics/./two.jpg"));
    // A relative link, and an absolute one that names a file of the folder.
    ASSERT_EQ(::symlink("pics/two.jpg", QFile::encodeName(dir + QStringLiteral("/alias.jpg"))),
              0);
    SetStage(dir, 2, QStringLiteral("picture"), QStringLiteral("alias.jpg"));
    ASSERT_TRUE(QFile::rename(dir + QStringLiteral("/stage-001.jpg"),
                              dir + QStringLiteral("/pics/one.jpg")));
    // project.json still says stage-001.jpg, which is now a link with an absolute target. Such a
    // link is accepted when the target lies in the folder, while an absolute name in project.json
    // is refused.
    ASSERT_TRUE(QFile::link(QDir(dir).absoluteFilePath(QStringLiteral("pics/one.jpg")),
                            dir + QStringLiteral("/stage-001.jpg")));
    const Result r = Build(dir);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const auto original = ReadProjectFile(full_);
    const auto built = ReadProjectFile(Path("out.zmk"));
    EXPECT_EQ(built->Stages[0]->JpegData(), original->Stages[0]->JpegData());
    EXPECT_EQ(built->Stages[1]->JpegData(), original->Stages[1]->JpegData());
    // Stage 3 was pointed at alias.jpg, which leads to two.jpg, so it must now hold the original
    // picture of stage 2.
    EXPECT_EQ(built->Stages[2]->JpegData(), original->Stages[1]->JpegData());
}

TEST_F(ZmkInput, BuildReadsOnlyRegularFilesWithinTheirLimits) {
    struct Case {
        const char* name;
        std::function<void(const QString& dir)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"FIFO picture",
         [](const QString& d) {
             // mkfifo fails if the name exists, so the picture is removed first.
             QFile::remove(d + QStringLiteral("/stage-002.jpg"));
             MakeFifo(d + QStringLiteral("/stage-002.jpg"));
         },
         "stage 2 picture (stage-002.jpg): cannot open it: it is not a regular file"},
        {"FIFO project.json",
         [](const QString& d) {
             QFile::remove(d + QStringLiteral("/project.json"));
             MakeFifo(d + QStringLiteral("/project.json"));
         },
         "project.json: cannot open it: it is not a regular file"},
        {"folder as a mask",
         [&](const QString& d) {
             // The folder has to exist, or the build would complain of a missing file and not of
             // its kind.
             ASSERT_TRUE(QDir(d).mkdir(QStringLiteral("m")));
             SetStage(d, 0, QStringLiteral("mosaic"), QStringLiteral("m"));
         },
         "stage 1 mosaic (m): cannot open it: it is a folder"},
        {"project.json over its limit",
         [](const QString& d) {
             // 64 * 1024 * 1024 is 67108864, the largest size allowed, so this file is one byte
             // too long.
             MakeSparse(d + QStringLiteral("/project.json"), qint64(64) * 1024 * 1024 + 1);
         },
         "project.json: cannot open it: it is 67108865 bytes, more than the 67108864 allowed"},
        {"picture larger than a chunk can hold",
         [](const QString& d) {
             // 4294967295 less 11 is 4294967284, one byte over the limit in the message. It is
             // also more than the memory ceiling, so the size must be checked before the content
             // is read.
             MakeSparse(d + QStringLiteral("/stage-003.jpg"), qint64(0xFFFFFFFF) - 11);
         },
         "stage 3 picture (stage-003.jpg): cannot open it: it is 4294967284 bytes, more than "
         "the 4294967283 allowed"},
        {"NUL in a name",
         [&](const QString& d) {
             // Cut at the NUL, as a C string would be, the name becomes stage-002.jpg, which
             // exists. The build would then succeed with the wrong picture.
             SetStage(d, 0, QStringLiteral("picture"),
                      QStringLiteral("stage-002.jpg") + QChar(0) + QStringLiteral("x"));
         },
         "stage 1 picture: the name holds a control character"},
        {"line feed in a name",
         [&](const QString& d) {
             SetStage(d, 1, QStringLiteral("mosaic"), QStringLiteral("a\nb.png"));
         },
         "stage 2 mosaic: the name holds a control character"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString dir = Folder(QStringLiteral("case%1").arg(++n));
        c.spoil(dir);
        const Result r = Build(dir);
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_TRUE(r.err.contains(c.message)) << c.name << ": " << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(Path("out.zmk"))) << c.name;
    }
}

TEST_F(ZmkInput, BuildRefusesActionTextCoordinatesOutsideSixteenBits) {
    const struct {
        // The order is left, top, right, bottom, as the messages show: -5 in first place is
        // reported as left and 70000 in last place as bottom.
        QJsonArray rect;
        const char* message; // empty: accepted
    } cases[] = {
        {{-5, 0, 10, 10}, "stage 2 action text 2 rect left: -5 is outside 0 to 65535"},
        {{0, 0, 10, 70000}, "stage 2 action text 2 rect bottom: 70000 is outside 0 to 65535"},
        {{0, 0, 65536, 10}, "stage 2 action text 2 rect right: 65536 is outside 0 to 65535"},
        {{0, 1.5, 10, 10}, "stage 2 action text 2 rect top: expected a whole number"},
        {{0, 0, 65535, 65535}, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString dir = Folder(QStringLiteral("case%1").arg(++n));
        // Replaces the stage's action texts with two. The first is valid, so the message must
        // count to the second and not just name the stage.
        SetStage(dir, 1, QStringLiteral("actions"),
                 QJsonArray{QJsonObject{{QStringLiteral("rect"), QJsonArray{1, 2, 3, 4}}},
                            QJsonObject{{QStringLiteral("rect"), c.rect}}});
        QFile::remove(Path("out.zmk"));
        const Result r = Build(dir);
        // The accepted case uses the highest value, 65535, to show that the limit itself is still
        // allowed; 65536 above is refused.
        if (!*c.message) {
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            // Read back from the built file, since a coordinate cut to too few bits would show
            // only there.
            EXPECT_EQ(ReadProjectFile(Path("out.zmk"))->Stages[1]->ActionTexts()[1]->GetRect(),
                      (Rect{0, 0, 65535, 65535}));
            continue;
        }
        EXPECT_EQ(r.exitCode, 1) << c.message;
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(Path("out.zmk")));
    }
}

TEST_F(ZmkInput, BuildChecksTheStageCountBeforeReadingAnyPicture) {
    const QString dir = Path("many");
    ASSERT_TRUE(QDir().mkpath(dir));
    QJsonArray stages;
    // One stage more than allowed, each with a picture that does not exist. If any picture were
    // looked up before the count, the error would be about none.jpg.
    for (int i = 0; i < 65536; ++i)
        stages.append(QJsonObject{{QStringLiteral("picture"), QStringLiteral("none.jpg")}});
    WriteAll(dir + QStringLiteral("/project.json"),
             QJsonDocument(QJsonObject{{QStringLiteral("stages"), stages}}).toJson());
    const Result r = Build(dir);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("stages: 65536 stages, a project file holds at most 65535"))
        << r.err.toStdString();
}

// Qt's default allocation cap refused the masks (as extract writes them) of pictures above 32
// mebipixels.
TEST_F(ZmkInput, BuildTakesTheMaskOfAPictureAboveThirtyTwoMebipixels) {
    // 8192 * 4097 is 33562624 pixels, one row of 8192 more than the 33554432 in 32 mebipixels.
    const int width = 8192, height = 4097;
    const QString dir = Path("large");
    ASSERT_TRUE(QDir().mkpath(dir));
    WriteAll(dir + QStringLiteral("/p.jpg"),
             Fixtures::MakeJpeg(width, height, Qt::white, Fixtures::JpegKind::Greyscale));
    QImage mask(width, height, QImage::Format_Mono);
    // One bit a pixel with two colours: index 0 is black and index 1 is white. The mask starts all
    // black, and only the pixels set below are white.
    mask.setColorCount(2);
    mask.setColor(0, qRgb(0, 0, 0));
    mask.setColor(1, qRgb(255, 255, 255));
    mask.fill(0);
    // Marks the last column in rows 4000 to 4096, so the far corner of the picture counts and a
    // mask cut short would give other bounds.
    for (int y = 4000; y < height; ++y)
        mask.setPixel(width - 1, y, 1);
    ASSERT_TRUE(mask.save(dir + QStringLiteral("/m.png"), "PNG"));
    const QJsonObject stage{{QStringLiteral("picture"), QStringLiteral("p.jpg")},
                            {QStringLiteral("mosaic"), QStringLiteral("m.png")}};
    WriteAll(dir + QStringLiteral("/project.json"),
             QJsonDocument(QJsonObject{{QStringLiteral("stages"), QJsonArray{stage, stage}}})
                 .toJson());
    const Result r = Build(dir);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const auto built = ReadProjectFile(Path("out.zmk"));
    const Rect bounds = built->Stages[1]->MosaicBounds();
    // Right and bottom lie one past the last marked pixel: column 8191 and row 4096 give 8192 and
    // 4097.
    EXPECT_EQ(bounds, (Rect{width - 1, 4000, width, height}));
}

TEST_F(ZmkInput, PasswordsAreTakenStrictlyAndNeverShown) {
    // One folder serves all cases, because build only reads it and the password file changes from
    // case to case.
    const QString dir = Folder(QStringLiteral("folder"));
    // Every password starts with "Q%" (which no temporary folder name holds), so that any echo
    // of one shows.
    const struct {
        QByteArray file;
        const char* password; // null: refused
        const char* message;
    } cases[] = {
        {"Q%1\n", "Q%1", ""},
        {"Q%2\r\n", "Q%2", ""},
        {"Q%3\r", "Q%3", ""},
        {"Q%4\nmore\n", nullptr, "control character"},
        {"Q%5\n\n", nullptr, "control character"},
        {"Q%\t6", nullptr, "control character"},
        {"Q%7\xe2\x82\xac", nullptr, "a character that CP932 cannot hold"},
        {"Q%8\xff\xfe", nullptr, "not UTF-8 text"},
        {"Q%3456789", nullptr, "9 bytes in CP932, at most 8"},
        {QByteArray(2000, 'Z'), nullptr, "more than the 1024 allowed"},
    };
    for (const auto& c : cases) {
        const QString passwordFile = Path("pw.txt");
        QFile::remove(passwordFile);
        WriteAll(passwordFile, c.file);
        QFile::remove(Path("out.zmk"));
        const Result r = Build(dir, {QStringLiteral("--password-file"), passwordFile});
        // A null password marks a refusal, as an empty string could not be told from an accepted
        // empty password.
        if (c.password) {
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            EXPECT_EQ(ReadProjectFile(Path("out.zmk"))->Settings.Password(),
                      QByteArray(c.password));
            continue;
        }
        EXPECT_EQ(r.exitCode, 1) << c.file.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("Q%")) << r.err.toStdString();
        // The bytes of the euro sign from case 7. The message may say that a character does not
        // fit but must not show which one.
        EXPECT_FALSE(r.err.contains("\xe2\x82\xac")) << r.err.toStdString();
    }

    // Neither a device nor a FIFO is read as a password file.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path("zero.txt")));
    MakeFifo(Path("fifo.txt"));
    for (const char* name : {"zero.txt", "fifo.txt"}) {
        const Result r = Build(dir, {QStringLiteral("--password-file"), Path(name)});
        EXPECT_EQ(r.exitCode, 1) << name;
        EXPECT_TRUE(r.err.contains("not a regular file")) << r.err.toStdString();
    }

    // In project.json the refusal names no character either.
    SetSetting(dir, QStringLiteral("password"), QString::fromUtf8("Q%€"));
    const Result r = Build(dir);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("settings.password: it holds a character that CP932 cannot hold"))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("Q%")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("\xe2\x82\xac")) << r.err.toStdString();
}

TEST_F(ZmkInput, ReadingCommandsRefuseAFileThatIsNotRegularAtOnce) {
    MakeFifo(Path("fifo.zmk"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path("zero.zmk")));
    for (const char* name : {"fifo.zmk", "zero.zmk"}) {
        const QString in = Path(name);
        // Four commands on two files make eight runs. Resave and extract also get an output path,
        // which must still be unused at the end.
        for (const QStringList& args :
             {QStringList{QStringLiteral("info"), in}, QStringList{QStringLiteral("check"), in},
              QStringList{QStringLiteral("resave"), in, Path("out.zmk")},
              QStringList{QStringLiteral("extract"), in, Path("out")}}) {
            const Result r = Zmk(args, LimitMemory);
            const std::string what = args.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(r.exitCode, 1) << what;
            // Both streams are searched together, so it does not matter to which of them a command
            // writes its refusal.
            EXPECT_TRUE((r.err + r.out).contains("cannot open it: it is not a regular file"))
                << what << ": " << (r.err + r.out).toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(Path("out.zmk")));
    EXPECT_FALSE(QFile::exists(Path("out")));
}

// A key build does not know is a misspelling whose value would be lost: refused, named.
TEST_F(ZmkInput, BuildRefusesAnUnknownKeyAndTellsOfAnIgnoredValue) {
    const QString out = Path("out.zmk");
    struct Case {
        const char* name;
        std::function<void(const QString& dir)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"at the top",
         [](const QString& d) {
             EditJson(d, [](QJsonObject& root) { root.insert(QStringLiteral("stage"), 1); });
         },
         "project.json: unknown key \"stage\""},
        {"in the settings",
         [](const QString& d) { SetSetting(d, QStringLiteral("appearplace"), 1); },
         "settings: unknown key \"appearplace\""},
        {"in a stage",
         [](const QString& d) { SetStage(d, 1, QStringLiteral("mask"), QStringLiteral("m.png")); },
         "stage 2: unknown key \"mask\""},
        {"in an action text",
         [](const QString& d) {
             // Adds a key inside the second action text, deeper than SetStage reaches. Each copy
             // is put back into the one around it, from the inside out. The full project needs at
             // least two action texts in its first stage for this.
             EditJson(d, [](QJsonObject& root) {
                 QJsonArray stages = root.value(QStringLiteral("stages")).toArray();
                 QJsonObject stage = stages.at(0).toObject();
                 QJsonArray actions = stage.value(QStringLiteral("actions")).toArray();
                 QJsonObject action = actions.at(1).toObject();
                 action.insert(QStringLiteral("rectangle"), QJsonArray{0, 0, 1, 1});
                 actions.replace(1, action);
                 stage.insert(QStringLiteral("actions"), actions);
                 stages.replace(0, stage);
                 root.insert(QStringLiteral("stages"), stages);
             });
         },
         "stage 1 action text 2: unknown key \"rectangle\""},
        {"beside a text's hex",
         [](const QString& d) {
             // The hex 6162 is "ab", the same text as the utf8 value, so the pair is refused even
             // though the two do not disagree.
             SetStage(d, 0, QStringLiteral("text"),
                      QJsonObject{{QStringLiteral("hex"), QStringLiteral("6162")},
                                  {QStringLiteral("utf8"), QStringLiteral("ab")}});
         },
         "stage 1 text: unknown key \"utf8\" beside \"hex\""},
    };
    for (const Case& c : cases) {
        const QString dir = Folder(QString::fromLatin1(c.name));
        c.spoil(dir);
        const Result r = Build(dir);
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_TRUE(r.err.contains(c.message)) << c.name << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << c.name;
    }

    // The file keeps where and when the about box appears only with its picture.
    struct Note {
        const char* name;
        QJsonValue about;
        int timing, place;
        QStringList told;
    };
    const QString timing = QStringLiteral("settings.appearTiming: ignored");
    const QString place = QStringLiteral("settings.appearPlace: ignored");
    const Note notes[] = {
        {"no about picture, both set", QJsonValue::Null, 1, 1, {timing, place}},
        {"no about picture, place set", QJsonValue::Null, 0, 1, {place}},
        {"no about picture, defaults", QJsonValue::Null, 0, 0, {}},
        {"about picture", QStringLiteral("about.jpg"), 1, 1, {}},
    };
    for (const Note& n : notes) {
        const QString dir = Folder(QStringLiteral("note ") + QString::fromLatin1(n.name));
        SetSetting(dir, QStringLiteral("aboutPicture"), n.about);
        SetSetting(dir, QStringLiteral("appearTiming"), n.timing);
        SetSetting(dir, QStringLiteral("appearPlace"), n.place);
        // The build before this one succeeded and left its file.
        QFile::remove(out);
        const Result r = Build(dir);
        EXPECT_EQ(r.exitCode, 0) << n.name << r.err.toStdString();
        const QString err = QString::fromUtf8(r.err);
        // The count catches a note too many, and the loop below checks that each expected one is
        // there; together they allow exactly the listed notes.
        EXPECT_EQ(err.count(QStringLiteral("ignored")), n.told.size()) << n.name;
        for (const QString& told : n.told)
            EXPECT_TRUE(err.contains(told)) << n.name << r.err.toStdString();
    }
}

} // namespace
