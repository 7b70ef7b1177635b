/*
 * Gives the zmk tests their shared tools: running the program, reading and writing whole files,
 * and building, storing and comparing projects. A typical test stores FullProject with
 * WriteProjectFile, runs Zmk on the path, reads the result with ReadProjectFile and hands both
 * projects to ExpectSameProject. Problems are recorded as test failures inside these helpers,
 * which then return to the caller, so a test goes on after them unless it checks for itself.
 */
#include "ZmkToolFixture.h"

#include "projectfile/ProjectFile.h"

#include "JpegFixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

namespace ZmkToolFixture {

namespace {

// QCoreApplication keeps references to argc and argv for as long as it lives, hence the statics.
// The object is not deleted and serves all later tests; one that already exists is left in place.
void EnsureApp() {
    static int argc = 1;
    static char name[] = "tools_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

} // namespace

// The modifier, if given, runs in the child between fork and exec, so it may only make calls that
// are allowed there, such as setting a limit.
Result Zmk(const QStringList& args, const std::function<void()>& modifier) {
    EnsureApp();
    QProcess process;
    if (modifier)
        process.setChildProcessModifier(modifier);
    process.start(QStringLiteral(ZMK_BINARY), args);
    Result r;
    // Also true when the program could not be started, since waitForFinished then returns false.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "zmk did not finish normally: "
                      << args.join(QLatin1Char(' ')).toStdString();
        return r;
    }
    r.exitCode = process.exitCode();
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

// A file that cannot be opened and an empty file both give an empty array.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

bool LoadPicture(Stage& stage, const QByteArray& jpeg) {
    return stage.LoadPicture(jpeg.constData(), jpeg.size()).Ok();
}

// Gives each stage a different load: the first has a mosaic and two actions, the second has text
// that is hard to convert, and the third has only its picture.
std::unique_ptr<Project> FullProject() {
    auto p = std::make_unique<Project>();
    FileSettings& s = p->Settings;
    s.SetRule(2);
    s.SetAdult(true);
    s.SetAboutText(QByteArray::fromHex("82A082A20D0A61")); // あい CR LF a
    s.SetUrl("http://example.com/");
    s.SetPassword(kPassword);
    const QByteArray about = Fixtures::MakeJpeg(48, 32, Qt::yellow);
    EXPECT_TRUE(s.LoadAboutPicture(about.constData(), about.size(), 0x00000001));

    for (int i = 0; i < 3; ++i) {
        auto stage = std::make_unique<Stage>();
        EXPECT_TRUE(LoadPicture(*stage, Fixtures::EncodeJpeg(Fixtures::PatternImage(70, 50, i))));
        p->Stages.push_back(std::move(stage));
    }
    Stage& s1 = *p->Stages[0];
    s1.SetStageText(QByteArray::fromHex("8EE88E7182A0")); // 手子あ
    s1.PaintMosaic({10, 5, 30, 25}, true);
    // The last pixel of a 70 x 50 picture, counted from 0, so an error at the mask's far edge
    // shows up.
    s1.SetMosaicBit(69, 49, true);
    s1.AddLoadedAction(QByteArray::fromHex("82A00D0A82A2"), {10, 20, 40, 45});
    // An action without text over the whole picture: it must survive as an action and not be
    // dropped for being empty.
    s1.AddLoadedAction(QByteArray(), {0, 0, 70, 50});
    Stage& s2 = *p->Stages[1];
    s2.SetStageText(QByteArray::fromHex("61FF62"));       // not CP932
    s2.AddLoadedAction(QByteArray("a\nb"), {1, 2, 3, 4}); // lone LF
    return p;
}

QString WriteProjectFile(const QString& path, Project& project) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // A fixed time, down to the millisecond, keeps the written file independent of the clock.
    EXPECT_TRUE(
        WriteProject(f, project, QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9, 321), Qt::UTC)));
    return path;
}

std::unique_ptr<Project> ReadProjectFile(const QString& path) {
    auto p = std::make_unique<Project>();
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_TRUE(ReadProject(f, *p)) << path.toStdString();
    return p;
}

// Pass samePassword as false when the password was left out on the way. Pictures and masks are
// compared byte by byte, so a picture that was encoded anew counts as different.
void ExpectSameProject(const Project& a, const Project& b, bool samePassword) {
    EXPECT_EQ(a.Settings.Rules(), b.Settings.Rules());
    EXPECT_EQ(a.Settings.Adult(), b.Settings.Adult());
    EXPECT_EQ(a.Settings.AboutText(), b.Settings.AboutText());
    EXPECT_EQ(a.Settings.URL(), b.Settings.URL());
    if (samePassword) {
        EXPECT_EQ(a.Settings.Password(), b.Settings.Password());
    }
    EXPECT_EQ(a.Settings.AboutJpeg(), b.Settings.AboutJpeg());
    EXPECT_EQ(a.Settings.AppearFlags(), b.Settings.AppearFlags());
    // The loops index both projects by the sizes of the first, so unequal counts must end the
    // comparison here.
    ASSERT_EQ(a.Stages.size(), b.Stages.size());
    for (size_t i = 0; i < a.Stages.size(); ++i) {
        const Stage& x = *a.Stages[i];
        const Stage& y = *b.Stages[i];
        EXPECT_EQ(x.JpegData(), y.JpegData()) << i;
        EXPECT_EQ(x.StageText(), y.StageText()) << i;
        EXPECT_EQ(x.Mask().Bytes(), y.Mask().Bytes()) << i;
        ASSERT_EQ(x.ActionTexts().size(), y.ActionTexts().size()) << i;
        for (size_t k = 0; k < x.ActionTexts().size(); ++k) {
            // Stage and action index are printed without a gap: "10" is stage 1, action 0, both
            // counted from 0.
            EXPECT_EQ(x.ActionTexts()[k]->GetRect(), y.ActionTexts()[k]->GetRect()) << i << k;
            EXPECT_EQ(x.ActionTexts()[k]->GetText(), y.ActionTexts()[k]->GetText()) << i << k;
        }
    }
}

} // namespace ZmkToolFixture
