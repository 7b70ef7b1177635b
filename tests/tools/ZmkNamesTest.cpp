#include "RawFolders.h"
#include "ZmkToolFixture.h"

#include "projectfile/ProjectFile.h"

#include <QBuffer>
#include <QByteArrayList>
#include <QImage>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

// File names that are not UTF-8, as archives made on Windows leave Shift_JIS names: zmk opens and
// writes them by their bytes and shows them readably.
namespace {

using namespace ZmkToolFixture;

// "ゲーム", "ステージ" and "表示" in CP932; the last ends in 0x5C, the byte of '\'.
const QByteArray kFolder("\x83Q\x81[\x83\x80");
const QByteArray kStage("\x83X\x83"
                        "e\x81[\x83W");
const QByteArray kShow("\x95\\\x8e\xa6");

// Runs program with argv as bytes (QProcess would pass them through QString and lose them).
Result RunBytes(const QByteArrayList& argv, const QString& outputs) {
    const QByteArray outPath = QFile::encodeName(outputs + QStringLiteral("/stdout"));
    const QByteArray errPath = QFile::encodeName(outputs + QStringLiteral("/stderr"));
    std::vector<char*> args;
    for (const QByteArray& arg : argv)
        args.push_back(const_cast<char*>(arg.constData()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    Result r;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        ADD_FAILURE() << "did not finish normally: " << argv.join(' ').toStdString();
        return r;
    }
    r.exitCode = WEXITSTATUS(status);
    r.out = ReadAll(QFile::decodeName(outPath));
    r.err = ReadAll(QFile::decodeName(errPath));
    return r;
}

bool Exists(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}


QByteArray ReadBytes(const QByteArray& path) {
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY);
    char chunk[65536];
    ssize_t n;
    while (fd >= 0 && (n = ::read(fd, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, n);
    if (fd >= 0)
        ::close(fd);
    return bytes;
}

class ZmkNames : public ZmkTool {
protected:
    void SetUp() override {
        ZmkTool::SetUp();
        root_ = QFile::encodeName(dir_.path());
        folder_ = root_ + '/' + kFolder;
        ASSERT_EQ(::mkdir(folder_.constData(), 0755), 0);
        file_ = folder_ + '/' + kStage + ".zmk";
        const QString written = FullFile();
        original_ = ReadAll(written);
        ASSERT_EQ(::rename(QFile::encodeName(written).constData(), file_.constData()), 0);
    }
    // QTemporaryDir cannot see these names to remove them.
    void TearDown() override { Fixtures::RemoveTree(folder_); }
    Result Zmk(const QByteArrayList& args) {
        return RunBytes(QByteArrayList{QByteArray(ZMK_BINARY)} + args, dir_.path());
    }

    QByteArray root_, folder_, file_, original_;
};

TEST_F(ZmkNames, EveryCommandOpensAndWritesANameByItsBytes) {
    const QByteArray shown = QStringLiteral("ゲーム/ステージ.zmk").toUtf8();
    const QByteArray copy = folder_ + '/' + kShow + ".zmk";
    const QByteArray extracted = folder_ + '/' + kShow;
    const QByteArray built = folder_ + '/' + kShow + "2.zmk";
    const QByteArray picture = folder_ + '/' + kShow + ".png";
    struct Case {
        QByteArrayList args;
        QByteArray out;     // part of stdout; empty: not looked at
        QByteArray written; // the file or folder it makes; empty: none
    };
    const Case cases[] = {
        {{"info", file_}, "File: " + root_ + '/' + shown, {}},
        {{"info", "--json", file_}, "\"schema\"", {}},
        {{"check", file_}, shown + ": ok (3 stages)", {}},
        {{"resave", file_, file_}, {}, file_},
        {{"resave", file_, copy}, {}, copy},
        {{"extract", "--include-password", file_, extracted}, {}, extracted + "/project.json"},
        {{"build", extracted, built}, {}, built},
        {{"render", file_, picture, "--stage", "1"}, {}, picture},
    };
    for (const Case& c : cases) {
        const std::string what = c.args.join(' ').toStdString();
        const Result r = Zmk(c.args);
        EXPECT_EQ(r.exitCode, 0) << what << r.err.toStdString();
        EXPECT_EQ(r.err, QByteArray()) << what;
        EXPECT_TRUE(r.out.contains(c.out)) << what << r.out.toStdString();
        if (!c.written.isEmpty()) {
            EXPECT_TRUE(Exists(c.written)) << what;
        }
    }
    // Nothing else was made: no name that Qt would have made of the bytes, no stand-in left.
    QByteArrayList expected{kShow, kShow + ".png", kShow + ".zmk", kShow + "2.zmk",
                            kStage + ".zmk"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Fixtures::FolderEntries(folder_), expected);
    QByteArrayList top{kFolder, "stderr", "stdout"};
    std::sort(top.begin(), top.end());
    EXPECT_EQ(Fixtures::FolderEntries(root_), top);
    // A resave in place keeps the content; the build gives the project back.
    auto before = std::make_unique<Project>();
    auto after = std::make_unique<Project>();
    for (const auto& [bytes, project] :
         {std::pair{original_, before.get()}, std::pair{ReadBytes(file_), after.get()}}) {
        QByteArray data = bytes;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        ASSERT_TRUE(ReadProject(buffer, *project));
    }
    ExpectSameProject(*before, *after, true);
    QByteArray builtBytes = ReadBytes(built);
    QBuffer builtBuffer(&builtBytes);
    builtBuffer.open(QIODevice::ReadOnly);
    Project rebuilt;
    ASSERT_TRUE(ReadProject(builtBuffer, rebuilt));
    ExpectSameProject(*before, rebuilt, true);
    EXPECT_EQ(QImage::fromData(ReadBytes(picture), "PNG").size(), QSize(70, 50));
}

TEST_F(ZmkNames, ANameIsShownAsShiftJisWhenItIsAndByItsBytesOtherwise) {
    struct Case {
        QByteArray name;  // in the folder
        QByteArray shown; // in the message, after the folder
    };
    const Case cases[] = {
        {kShow + ".zmk", QStringLiteral("表示.zmk").toUtf8()},
        {"caf\xe9.zmk", "caf\\xe9.zmk"},
        // A lone lead byte is no CP932 character: the UTF-8 part stays as it is.
        {QStringLiteral("é").toUtf8() + "\x83.zmk", QStringLiteral("é\\x83.zmk").toUtf8()},
    };
    for (const Case& c : cases) {
        const Result r = Zmk({"info", folder_ + '/' + c.name});
        EXPECT_EQ(r.exitCode, 1) << c.shown.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("ゲーム/").toUtf8() + c.shown + ": cannot open"))
            << r.err.toStdString();
        EXPECT_TRUE(QString::fromUtf8(r.err).toUtf8() == r.err)
            << "not UTF-8: " << r.err.toStdString();
    }
    // A failed save is told with the readable name and leaves nothing behind.
    const Result r = Zmk({"resave", file_, folder_ + '/' + kShow + "/new.zmk"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("ゲーム/表示/new.zmk").toUtf8()))
        << r.err.toStdString();
    EXPECT_EQ(Fixtures::FolderEntries(folder_), QByteArrayList{kStage + ".zmk"});
    EXPECT_EQ(ReadBytes(file_), original_);
}

} // namespace
