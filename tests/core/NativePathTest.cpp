/*
 * Checks that file names of any bytes survive the trip through QString and that saving and reading
 * work on files with such names. The first tests convert bytes to a path, back to bytes and to
 * readable text. The RawNames fixture then makes a real folder whose name is not UTF-8, where
 * SafeSave writes, replaces, follows a link and refuses, while plain system calls look at the
 * result by its bytes.
 */
#include "RawFolders.h"
#include "files/NativePath.h"
#include "files/SafeSave.h"
#include "files/WholeFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

TEST(NativePath, EveryByteStringComesBackAndUtf8ReadsAsQtReadsIt) {
    const struct {
        QByteArray bytes;
        bool raw; // holds bytes that are not UTF-8
    } cases[] = {
        {"plain/a.zmk", false},
        {QStringLiteral("ゲーム/表示.zmk").toUtf8(), false},
        {"\xF0\x9F\x98\x80", false},                 // outside the BMP: a surrogate pair
        {"\x83Q\x81[\x83\x80/\x95\\\x8e\xa6", true}, // Shift_JIS
        {"caf\xe9", true},
        {"\xC0\xAF", true},             // overlong '/'
        {"\xED\xA0\x80", true},         // an encoded surrogate
        {"\xF4\x90\x80\x80", true},     // past U+10FFFF
        {"\xE3\x81", true},             // cut short at the end
        {"\xF0\x90\x92\x80\x80", true}, // a pair, then a byte that could be its low half
        {"\xED\xB2\x80", true},         // what the raw byte 0x80 would be if encoded
    };
    for (const auto& c : cases) {
        // Raw byte 0x80 would encode as U+DC80, which is also the low half of the pair for U+10480
        // (F0 90 92 80). With another 0x80 after it, ToBytes has to take the pair first and only
        // then the lone half as a raw byte.
        const QString path = NativePath::FromBytes(c.bytes);
        EXPECT_EQ(NativePath::ToBytes(path), c.bytes) << c.bytes.toHex().toStdString();
        EXPECT_EQ(NativePath::HasRawBytes(path), c.raw) << c.bytes.toHex().toStdString();
        if (!c.raw) {
            EXPECT_EQ(path, QString::fromUtf8(c.bytes));
            // For clean UTF-8 the bytes must also agree with Qt's own file name encoding, so that
            // both name the same file.
            EXPECT_EQ(NativePath::ToBytes(path), QFile::encodeName(path));
        }
    }
    // Every string of one and two bytes.
    for (int a = 0; a < 256; ++a)
        for (int b = -1; b < 256; ++b) {
            // b = -1 stands for no second byte, which makes 256 + 65536 strings in all.
            QByteArray bytes(1, char(a));
            if (b >= 0)
                bytes.append(char(b));
            ASSERT_EQ(NativePath::ToBytes(NativePath::FromBytes(bytes)), bytes)
                << bytes.toHex().toStdString();
        }
    const char* argv[] = {"zmk", "\x83X.zmk", nullptr};
    const QStringList arguments = NativePath::Arguments(2, argv);
    ASSERT_EQ(arguments.size(), 2);
    EXPECT_EQ(NativePath::ToBytes(arguments.at(1)), QByteArray("\x83X.zmk"));
}

TEST(NativePath, ReadableShowsShiftJisDecodedAndOtherForeignBytesEscaped) {
    const struct {
        QByteArray bytes;
        QString shown;
    } cases[] = {
        {"/tmp/a.zmk", QStringLiteral("/tmp/a.zmk")},
        {QStringLiteral("/tmp/表示.zmk").toUtf8(), QStringLiteral("/tmp/表示.zmk")},
        // Each part of a path and of a message is read on its own.
        {"/tmp/\x83Q\x81[\x83\x80/\x95\\\x8e\xa6.zmk: cannot open it",
         QStringLiteral("/tmp/ゲーム/表示.zmk: cannot open it")},
        {QStringLiteral("ゲーム/").toUtf8() + "\x95\\\x8e\xa6", QStringLiteral("ゲーム/表示")},
        {"caf\xe9.zmk", QStringLiteral("caf\\xe9.zmk")},
        {"\x83", QStringLiteral("\\x83")},
        {QStringLiteral("é").toUtf8() + "\xff", QStringLiteral("é\\xff")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NativePath::Readable(NativePath::FromBytes(c.bytes)), c.shown)
            << c.bytes.toHex().toStdString();
}

class RawNames : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        folderBytes_ = QFile::encodeName(dir_.path()) + "/\x83Q\x81[\x83\x80";
        ASSERT_EQ(::mkdir(folderBytes_.constData(), 0755), 0);
    }
    // Runs before dir_ is destroyed, so the raw-named folder is already gone when the temporary
    // one is removed.
    void TearDown() override { Fixtures::RemoveTree(folderBytes_); }
    QStringList Entries() const {
        QStringList names;
        for (const QByteArray& name : Fixtures::FolderEntries(folderBytes_))
            names << NativePath::FromBytes(name);
        names.sort();
        return names;
    }
    QString In(const QByteArray& name) const {
        return NativePath::FromBytes(folderBytes_ + '/' + name);
    }
    // Makes a writer for SafeSave that succeeds only if the device took every byte. It holds its
    // own copy of the bytes because it outlives this call.
    static auto Writes(const QByteArray& bytes) {
        return [bytes](QIODevice& d) { return d.write(bytes) == bytes.size(); };
    }
    static QByteArray Read(const QString& path) {
        QByteArray bytes;
        // A marker instead of an empty array, so that a file that cannot be read is not mistaken
        // for an empty one.
        return WholeFile::Read(path, bytes) ? bytes : QByteArray("<missing>");
    }

    QTemporaryDir dir_;
    QByteArray folderBytes_;
};

TEST_F(RawNames, SafeSaveWritesAndReplacesANameThatIsNotUtf8) {
    const QByteArray leaves[] = {"\x95\\\x8e\xa6.zmk", "plain.zmk"};
    for (const QByteArray& leaf : leaves) {
        const QString path = In(leaf);
        ASSERT_TRUE(SafeSave::Write(path, Writes("first"))) << leaf.toStdString();
        // A mode set by hand between the two saves; the stat below shows that replacing the file
        // keeps it.
        ASSERT_EQ(::chmod(NativePath::ToBytes(path).constData(), 0640), 0);
        ASSERT_TRUE(SafeSave::Write(path, Writes("second")));
        EXPECT_EQ(Read(path), QByteArray("second"));
        struct stat st {};
        ASSERT_EQ(::stat(NativePath::ToBytes(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u) << leaf.toStdString();

        // A writer that gives up leaves the old file and no stand-in.
        const Outcome failed = SafeSave::Write(path, [](QIODevice& d) {
            d.write("partial");
            return false;
        });
        EXPECT_EQ(failed.failure, Outcome::Failure::WriteFailed);
        EXPECT_TRUE(failed.reason.contains(NativePath::Readable(path)))
            << failed.reason.toStdString();
        EXPECT_EQ(Read(path), QByteArray("second"));
    }
    // Exactly the two saved files may remain, so a leftover temporary file would show here. The
    // part after the last slash is the raw name as a QString.
    EXPECT_EQ(Entries(), (QStringList{QStringLiteral("plain.zmk"),
                                      In("\x95\\\x8e\xa6.zmk").section(QLatin1Char('/'), -1)}));
}

TEST_F(RawNames, SafeSaveFollowsALinkAndRefusesAFolderByTheirBytes) {
    const QString target = In("\x83X.zmk");
    const QString link = In("\x83L.zmk");
    ASSERT_TRUE(SafeSave::Write(target, Writes("old")));
    // The link holds a relative name, which is resolved in the link's own folder.
    ASSERT_EQ(::symlink("\x83X.zmk", NativePath::ToBytes(link).constData()), 0);
    ASSERT_TRUE(SafeSave::Write(link, Writes("new")));
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and could not tell whether the save had
    // replaced it with a file.
    ASSERT_EQ(::lstat(NativePath::ToBytes(link).constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Read(target), QByteArray("new"));

    // The literal is split because F is a hex digit and would otherwise become part of the \x83
    // escape.
    const QString folder = In("\x83"
                              "F");
    ASSERT_EQ(::mkdir(NativePath::ToBytes(folder).constData(), 0755), 0);
    EXPECT_EQ(SafeSave::Write(folder, Writes("x")).failure, Outcome::Failure::IsDirectory);
    EXPECT_TRUE(NativePath::IsFolder(folder));
    ::rmdir(NativePath::ToBytes(folder).constData());
    // The folder in this path was never made, so the file cannot be created.
    EXPECT_EQ(SafeSave::Write(In("\x83M/x.zmk"), Writes("x")).failure,
              Outcome::Failure::CannotCreate);
}

} // namespace
