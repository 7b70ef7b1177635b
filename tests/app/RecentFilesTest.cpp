/*
 * Drives the list of recent files through the main window's menu and checks it in two places: the
 * paths RecentFiles keeps and the entries the menu shows. The list outlives a window by way of the
 * settings file, so a test makes a second MainWindow to stand for the next run. What is opened or
 * saved moves to the top, and choosing an entry takes the same route as Open, with its question
 * about unsaved changes and its error messages. The settings file is looked up under
 * XDG_CONFIG_HOME, which the damaged-file test points at new folders before it makes a window.
 */
#include "EditorSettingsParts.h"
#include "files/NativePath.h"

#include <QDir>
#include <QFileInfo>
#include <unistd.h>

using namespace MainWindowParts;
using namespace EditorSettingsParts;

namespace {

class RecentFilesTest : public EditorSettingsFixture {
protected:
    // The path is the file dialog's answer, so it must be queued before the menu item is
    // triggered.
    void Open(MainWindow& mainWindow, const QString& path) {
        dialogs->files.push_back(path);
        OpenMenuItem(mainWindow)->trigger();
    }
    void SaveAs(MainWindow& mainWindow, const QString& path) {
        dialogs->files.push_back(path);
        SaveAsMenuItem(mainWindow)->trigger();
    }
    // Keeps the menu's order and the raw text, mnemonic ampersands included.
    static QStringList Texts(const QList<QAction*>& entries) {
        QStringList texts;
        for (const QAction* entry : entries)
            texts.append(entry->text());
        return texts;
    }
};

// The first window lives in a block of its own, so it is gone before the second one reads the list
// back. The 2 given to StageFile is the number of stages, which the checks use to see that the
// file was really loaded.
TEST_F(RecentFilesTest, OpenedAndSavedFilesComeFirstOnceAndStayForTheNextRun) {
    const QString first = StageFile(QStringLiteral("first.zmk"), 2);
    const QString second = dir.filePath(QStringLiteral("second.zmk"));
    {
        MainWindow mainWindow;
        EXPECT_TRUE(RecentEntries(mainWindow).isEmpty());
        EXPECT_FALSE(ClearRecentFiles(mainWindow)->isEnabled());
        Open(mainWindow, first);
        ASSERT_EQ(mainWindow.project().Stages.size(), 2u);
        SaveAs(mainWindow, second);
        ASSERT_TRUE(QFileInfo::exists(second));
        EXPECT_EQ(RecentFiles::Paths(), (QStringList{second, first}));
        // Opened again, it goes back to the top, once.
        Open(mainWindow, first);
        EXPECT_EQ(RecentFiles::Paths(), (QStringList{first, second}));
        // A Save to the file opened keeps it where it is, without writing the settings again.
        const QDateTime written = QFileInfo(EditorSettings::FilePath()).lastModified();
        // Gives a rewrite of the settings time to get a later modification time; without the
        // pause, equal times could hide one.
        usleep(20000);
        SaveMenuItem(mainWindow)->trigger();
        EXPECT_EQ(RecentFiles::Paths(), (QStringList{first, second}));
        EXPECT_EQ(QFileInfo(EditorSettings::FilePath()).lastModified(), written);
    }
    // The next run lists them by name, the folder in the tool tip.
    MainWindow mainWindow;
    const QList<QAction*> entries = RecentEntries(mainWindow);
    EXPECT_EQ(Texts(entries),
              (QStringList{QStringLiteral("&1 first.zmk"), QStringLiteral("&2 second.zmk")}));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->toolTip(), dir.path());
    // Qt menus leave the tool tips of their actions hidden unless this property is set.
    EXPECT_TRUE(RecentFilesMenu(mainWindow)->toolTipsVisible());
    EXPECT_TRUE(ClearRecentFiles(mainWindow)->isEnabled());
    // Choosing one is Open of it.
    entries[1]->trigger();
    EXPECT_EQ(mainWindow.document().FilePath(), second);
    EXPECT_EQ(mainWindow.project().Stages.size(), 2u);
    // Choosing the second entry has moved it to the top, just as Open does.
    EXPECT_EQ(RecentFiles::Paths(), (QStringList{second, first}));
}

TEST_F(RecentFilesTest, TenAtMostNumberedOneToTen) {
    MainWindow mainWindow;
    // The names are added without any files being made for them. Of f1 to f12 the two oldest, f1
    // and f2, drop out; newest first, index 8 is then f4 and the last is f3. The tenth entry has
    // its mnemonic on the 0, as "1&0".
    for (int i = 1; i <= 12; ++i)
        Recent(mainWindow).Add(dir.filePath(QStringLiteral("f%1&.zmk").arg(i)));
    const QStringList texts = Texts(RecentEntries(mainWindow));
    ASSERT_EQ(texts.size(), RecentFiles::kMost);
    // Newest first; an ampersand in a name is shown, not taken for a mnemonic.
    EXPECT_EQ(texts.first(), QStringLiteral("&1 f12&&.zmk"));
    EXPECT_EQ(texts[8], QStringLiteral("&9 f4&&.zmk"));
    EXPECT_EQ(texts.last(), QStringLiteral("1&0 f3&&.zmk"));
}

// The stage counts tell the projects apart: 1 is the unsaved work, 3 is the file from the list.
TEST_F(RecentFilesTest, ChoosingOneAsksAboutUnsavedChangesFirst) {
    const QString other = StageFile(QStringLiteral("other.zmk"), 3);
    MainWindow mainWindow;
    Recent(mainWindow).Add(other);
    ASSERT_TRUE(AddStageFromFile(mainWindow, Jpeg(QStringLiteral("a.jpg"), 64, 48), -1));
    dialogs->shown.clear();
    // Cancelled: the project stays.
    RecentEntries(mainWindow).first()->trigger();
    // No choice was queued, and the scripted dialog takes that as a cancel.
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].text, QStringLiteral("変更を保存しますか？"));
    EXPECT_EQ(mainWindow.project().Stages.size(), 1u);
    // Not saved: the file comes in.
    dialogs->choices.push_back(QStringLiteral("保存しない"));
    // The cancelled attempt left the entry in the list, so it can be chosen again.
    RecentEntries(mainWindow).first()->trigger();
    EXPECT_EQ(mainWindow.project().Stages.size(), 3u);
    EXPECT_EQ(mainWindow.document().FilePath(), other);
}

TEST_F(RecentFilesTest, AFileThatCannotBeOpenedGivesTheUsualMessageAndLeavesTheList) {
    const QString kept = StageFile(QStringLiteral("kept.zmk"), 2);
    struct Case {
        const char* name;
        QString path;
        QString kind;
        QString text;
    };
    // Never created, so opening it fails; the next file exists but its content is no project.
    const QString gone = dir.filePath(QStringLiteral("gone.zmk"));
    const QString refused = WriteFile(QStringLiteral("refused.zmk"), QByteArray(200, 'x'));
    const Case cases[] = {
        {"gone", gone, QStringLiteral("error"), QStringLiteral("ﾌｧｲﾙ %1 は開けません.").arg(gone)},
        {"cannot be read", refused, QStringLiteral("message"),
         QStringLiteral("このファイルは読めません。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow mainWindow;
        // The settings carry over from one case to the next, so in the second case this path is
        // already listed; adding it again makes no duplicate. The bad path is added last and is
        // therefore the first entry.
        Recent(mainWindow).Add(kept);
        Recent(mainWindow).Add(c.path);
        dialogs->shown.clear();
        RecentEntries(mainWindow).first()->trigger();
        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_EQ(dialogs->shown[0].kind, c.kind);
        EXPECT_EQ(dialogs->shown[0].text, c.text);
        EXPECT_EQ(RecentFiles::Paths(), QStringList{kept});
        EXPECT_EQ(Texts(RecentEntries(mainWindow)), QStringList{QStringLiteral("&1 kept.zmk")});
    }
}

TEST_F(RecentFilesTest, ClearingEmptiesTheList) {
    MainWindow mainWindow;
    Recent(mainWindow).Add(StageFile(QStringLiteral("a.zmk"), 2));
    Recent(mainWindow).Add(StageFile(QStringLiteral("b.zmk"), 2));
    ASSERT_EQ(RecentEntries(mainWindow).size(), 2);
    ClearRecentFiles(mainWindow)->trigger();
    EXPECT_TRUE(RecentEntries(mainWindow).isEmpty());
    EXPECT_FALSE(ClearRecentFiles(mainWindow)->isEnabled());
    EXPECT_TRUE(RecentFiles::Paths().isEmpty());
    // A new window shows that the clearing reached the settings and not just the open menu.
    MainWindow next;
    EXPECT_TRUE(RecentEntries(next).isEmpty());
}

TEST_F(RecentFilesTest, ANameThatIsNotUtf8IsKeptByItsBytes) {
    // "ゲーム.zmk" in Shift_JIS.
    const QByteArray name("\x83\x51\x81\x5b\x83\x80.zmk");
    // Joined as bytes, because the name is not valid UTF-8: no character there can start with
    // 0x83.
    const QByteArray bytes = QFile::encodeName(dir.path()) + '/' + name;
    const QString path = NativePath::FromBytes(bytes);
    // Guards the premise: with an ordinary name the rest would pass without testing raw bytes.
    ASSERT_TRUE(NativePath::HasRawBytes(path));
    {
        QFile file(StageFile(QStringLiteral("plain.zmk"), 2));
        // The file is made under a plain name first and then moved with the C call, which takes
        // the bytes as they are.
        ASSERT_EQ(::rename(QFile::encodeName(file.fileName()).constData(), bytes.constData()), 0);
    }
    {
        MainWindow mainWindow;
        mainWindow.OpenProject(path);
        ASSERT_EQ(mainWindow.project().Stages.size(), 2u);
    }
    ASSERT_EQ(RecentFiles::Paths().size(), 1);
    // Compared as bytes, since the exact file name is what must survive the settings; the menu
    // text below is the readable form.
    EXPECT_EQ(NativePath::ToBytes(RecentFiles::Paths().first()), bytes);
    MainWindow mainWindow;
    const QList<QAction*> entries = RecentEntries(mainWindow);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("&1 ゲーム.zmk"));
    entries[0]->trigger();
    EXPECT_EQ(mainWindow.project().Stages.size(), 2u);
    EXPECT_EQ(NativePath::ToBytes(mainWindow.document().FilePath()), bytes);
    // Qt would not find it by its name to remove it with the folder.
    ::unlink(bytes.constData());
}

TEST_F(RecentFilesTest, ADamagedSettingsFileIsIgnored) {
    const QString good = StageFile(QStringLiteral("good.zmk"), 2);
    // An entry is stored as the base64 of the path's bytes, so this one stands for a valid entry
    // among damaged ones.
    const QString good64 = QString::fromLatin1(QFile::encodeName(good).toBase64());
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList left;
    };
    QByteArray binary;
    // A fixed pattern, the same on each run; the cast keeps the low 8 bits, so i = 1 gives 989 and
    // the byte 0xDD.
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 7919) >> 3));
    // Entries are judged one by one: in the third row the bad ones are dropped and the good path
    // stays. The explicit length 3 there keeps the NUL inside the array, where a plain literal
    // would end at it. The last row shows that a bad window place does not cost the list.
    const Case cases[] = {
        {"binary bytes", binary, {}},
        {"a cut line", "[General]\nrecentFiles=\"abc", {}},
        {"not base64, a relative name, NUL, empty",
         "[General]\nrecentFiles=%%%, " + QByteArray("cmVsYXRpdmU=") + ", " +
             QByteArray("/\0x", 3).toBase64() + ", , " + good64.toLatin1() + "\n",
         {good}},
        {"a number", "[General]\nrecentFiles=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n", {}},
        {"a broken variant", "[General]\nrecentFiles=@Variant(\\0\\0\\x7f\\xff)\n", {}},
        {"a byte array", "[General]\nrecentFiles=@ByteArray(/tmp/a.zmk)\n", {}},
        {"a window place of words",
         "[mainWindow]\ngeometry=a b c d\nframe=1 2 3\n[General]\nrecentFiles=" +
             good64.toLatin1() + "\n",
         {good}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case keeps the file opened in one case out of the next. It is declared
        // before the window, so the window is destroyed while the folder still exists.
        QTemporaryDir fresh;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(fresh.path()));
        WriteSettings(c.bytes);
        MainWindow mainWindow;
        EXPECT_EQ(RecentFiles::Paths(), c.left);
        EXPECT_EQ(RecentEntries(mainWindow).size(), c.left.size());
        // Still works: what is opened is listed.
        mainWindow.OpenProject(good);
        EXPECT_EQ(RecentFiles::Paths(), QStringList{good});
    }
    // A folder where the file would be: nothing is kept, nothing fails.
    QTemporaryDir fresh;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(fresh.path()));
    // mkpath makes a directory at the settings file's own path, so no file can be written there.
    // The project must still open, with the list left empty.
    ASSERT_TRUE(QDir().mkpath(EditorSettings::FilePath()));
    MainWindow mainWindow;
    mainWindow.OpenProject(good);
    EXPECT_EQ(mainWindow.project().Stages.size(), 2u);
    EXPECT_TRUE(RecentEntries(mainWindow).isEmpty());
}

} // namespace
