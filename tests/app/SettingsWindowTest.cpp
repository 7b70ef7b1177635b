/*
 * Drives the settings window as a user does, by clicks and key presses, and reads the result back
 * from the document's FileSettings. The last test opens the window from a MainWindow; the others
 * build it directly on a document. Dialogs are recorded in dialogs->shown and answered from the
 * files and choices queued beforehand, so an answer must be in place before the click that needs
 * it. Texts are stored as CP932 bytes, which is why the settings are compared with byte arrays
 * while the controls are compared with strings.
 */
#include "AppFixture.h"
#include "MainWindowParts.h"
#include "ProjectDocument.h"
#include "SettingsWindowParts.h"
#include "app/Cp932LineEdit.h"
#include "app/MainWindow.h"
#include "app/settings/SettingsWindow.h"
#include "app/stage/Cp932TextEdit.h"
#include "settings/FileSettings.h"

#include <algorithm>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>

using namespace MainWindowParts;

namespace {

class SettingsWindowTest : public AppFixture {
protected:
    ProjectDocument document;
    // A reference into document, so it must be declared after it. It shows each later edit and
    // undo without being fetched again.
    const FileSettings& settings = document.Settings();
};

TEST_F(SettingsWindowTest, ControlsHaveTheirCaptionsPlacesAndTabOrder) {
    SettingsWindow w(document, nullptr);
    const SettingsWindowParts parts(w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ファイル設定"));
    EXPECT_EQ(w.size(), QSize(549, 435));
    EXPECT_NE(w.minimumSize(), w.maximumSize()) << "resizable";

    // A null caption means there is none to check. The geometry is in the coordinates of the
    // control's parent.
    struct Row {
        QWidget* control;
        const char* caption;
        QRect geometry;
    };
    const Row rows[] = {
        {parts.ruleGroup, "ゲームルール", QRect(8, 8, 169, 81)},
        {parts.adultCheck, "X指定", QRect(8, 104, 57, 25)},
        {parts.readPictureButton, "イメージの読み込み", QRect(72, 96, 105, 17)},
        {parts.clearPictureButton, "イメージのクリア", QRect(72, 120, 105, 17)},
        {parts.aboutTextLabel, "このファイルについてで表示するテキスト", QRect(8, 142, 164, 26)},
        {parts.aboutTextEdit, nullptr, QRect(8, 168, 169, 137)},
        {parts.urlLabel, "URL", QRect(8, 312, 22, 12)},
        {parts.urlEdit, nullptr, QRect(8, 328, 169, 20)},
        {parts.passwordLabel, "パスワード", QRect(8, 360, 54, 12)},
        {parts.passwordEdit, nullptr, QRect(8, 376, 169, 20)},
        {parts.timingGroup, "「このファイルについて」の表示タイミング", QRect(184, 16, 233, 49)},
        {parts.placeGroup, "「このファイルについて」の表示位置", QRect(184, 72, 233, 49)},
        {parts.aboutPictureLabel, "このファイルについてで表示するイメージ",
         QRect(184, 128, 206, 12)},
    };
    for (const Row& row : rows) {
        // The y values in the table all differ, so y alone names the row that failed.
        SCOPED_TRACE(row.geometry.y());
        if (row.control == parts.urlLabel) {
            // As designed, but as wide as its text where the font writes it wider.
            const QRect at = row.control->geometry();
            EXPECT_EQ(at.topLeft(), row.geometry.topLeft());
            EXPECT_EQ(at.height(), row.geometry.height());
            // A text that needs 20 pixels keeps the designed 22, one that needs 25 gets 25.
            EXPECT_EQ(at.width(), std::max(row.geometry.width(), row.control->sizeHint().width()));
        } else {
            EXPECT_EQ(row.control->geometry(), row.geometry);
        }
        if (!row.caption)
            continue;
        const QString caption = QString::fromUtf8(row.caption);
        // Captions have no common accessor: a group box has a title, the others a text.
        // QAbstractButton covers the check box and the push buttons alike. A new kind of captioned
        // control needs a branch of its own here.
        if (auto* box = qobject_cast<QGroupBox*>(row.control)) {
            EXPECT_EQ(box->title(), caption);
        } else if (auto* button = qobject_cast<QAbstractButton*>(row.control)) {
            EXPECT_EQ(button->text(), caption);
        } else if (auto* label = qobject_cast<QLabel*>(row.control)) {
            EXPECT_EQ(label->text(), caption);
        }
    }
    EXPECT_TRUE(parts.aboutTextLabel->wordWrap());
    // The view starts 345 by 249 and white, at its place.
    EXPECT_EQ(parts.aboutPictureRoom->pos(), QPoint(184, 152));
    EXPECT_EQ(parts.aboutPictureView->size(), QSize(345, 249));
    EXPECT_EQ(parts.aboutPictureView->pixmap().toImage().pixelColor(100, 100), QColor(Qt::white));

    const QStringList ruleItems{QStringLiteral("三回負けたら最初に戻る"),
                                QStringLiteral("一回負けたら最初に戻る"),
                                QStringLiteral("一回負けたら一つ戻る")};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(parts.ruleButtons[i]->text(), ruleItems[qsizetype(i)]);
    EXPECT_EQ(parts.timingButtons[0]->text(), QStringLiteral("ファイル読み込み時に表示する"));
    EXPECT_EQ(parts.timingButtons[1]->text(), QStringLiteral("ファイル読み込み時に表示しない"));
    EXPECT_EQ(parts.placeButtons[0]->text(), QStringLiteral("画面中央に表示"));
    EXPECT_EQ(parts.placeButtons[1]->text(), QStringLiteral("メインウィンドウの右隣に表示"));

    // Tab order: rules, adult, about text, URL, password, the two picture buttons, timing,
    // place (a radio group is entered at its checked item).
    const QList<QWidget*> order{parts.ruleButtons[0],     parts.adultCheck,
                                parts.aboutTextEdit,      parts.urlEdit,
                                parts.passwordEdit,       parts.readPictureButton,
                                parts.clearPictureButton, parts.timingButtons[0],
                                parts.placeButtons[0]};
    // Walks Qt's focus chain, which also links widgets that are not in the list, such as labels
    // and inner parts, up to the next listed one. The chain is a ring, so coming back to the start
    // ends the walk; the comparison below then fails, as it gets the widget it began with.
    auto nextStop = [&](QWidget* from) {
        QWidget* next = from;
        do
            next = next->nextInFocusChain();
        while (!order.contains(next) && next != from);
        return next;
    };
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        EXPECT_EQ(nextStop(order[i]), order[i + 1]) << i;
}

// Tests and tools reach the controls by name: each has one, and no two share it.
TEST_F(SettingsWindowTest, EveryControlHasANameOfItsOwn) {
    SettingsWindow w(document, nullptr);
    QStringList names;
    // The search goes through all levels, so it also finds the radio buttons inside the group
    // boxes.
    for (QWidget* control : w.findChildren<QWidget*>()) {
        const QWidget* parent = control->parentWidget();
        // The inner parts of a scroll area or a text box are theirs.
        if (parent != &w && !qobject_cast<const QGroupBox*>(parent))
            continue;
        EXPECT_FALSE(control->objectName().isEmpty()) << control->metaObject()->className();
        names << control->objectName();
    }
    // The 13 controls of the table in the test above, the scroll area for the picture, and 3 + 2 +
    // 2 radio buttons make 21. The picture view is not counted: a scroll area's content is a child
    // of its viewport. A control added to the window changes this number.
    EXPECT_EQ(names.size(), 21);
    // Equal names fall together in the set and make it smaller than the list.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()) << names.join(u' ').toStdString();
}

TEST_F(SettingsWindowTest, EachControlEditsItsField) {
    SettingsWindow w(document, nullptr);
    const SettingsWindowParts parts(w);
    w.show();
    // Defaults shown.
    EXPECT_TRUE(parts.ruleButtons[0]->isChecked());
    EXPECT_FALSE(parts.adultCheck->isChecked());
    EXPECT_TRUE(parts.timingButtons[0]->isChecked());
    EXPECT_TRUE(parts.placeButtons[0]->isChecked());

    parts.ruleButtons[1]->click();
    EXPECT_EQ(settings.Rules(), 1);
    parts.adultCheck->click();
    EXPECT_TRUE(settings.Adult());
    parts.timingButtons[1]->click();
    EXPECT_EQ(settings.AppearTiming(), 1);
    parts.placeButtons[1]->click();
    EXPECT_EQ(settings.AppearPlace(), 1);
    // Timing and place also make up one combined value, which is 1 when both are 1. The test of
    // failed reads passes the same value in and gets both choices back as 1.
    EXPECT_EQ(settings.AppearFlags(), 0x00000001u);

    Type(parts.aboutTextEdit, QStringLiteral("あ"));
    QTest::keyClick(parts.aboutTextEdit, Qt::Key_Return);
    Type(parts.aboutTextEdit, QStringLiteral("b"));
    // The Return key is stored as CR LF and the kana takes two bytes, so the field holds 5 bytes.
    EXPECT_EQ(settings.AboutText(), QByteArray("\x82\xa0\r\nb"));
    Type(parts.urlEdit, QStringLiteral("http://ｶﾅ/"));
    // Half-width kana take one byte each in CP932.
    EXPECT_EQ(settings.URL(), QByteArray("http://\xb6\xc5/"));
    Type(parts.passwordEdit, QStringLiteral("pw"));
    EXPECT_EQ(settings.Password(), QByteArray("pw"));
    Type(parts.urlEdit, QString::fromUtf8("〜¬"));
    // Typing goes on after the text already in the field, so the two new characters are added as
    // 81 60 and 81 CA.
    EXPECT_EQ(settings.URL(), QByteArray("http://\xb6\xc5/\x81\x60\x81\xca"));
    EXPECT_EQ(settings.Rules(), 1) << "an edit changes its own field only";
}

TEST_F(SettingsWindowTest, ThePasswordTakesEightCp932BytesAndIsMasked) {
    struct Case {
        const char* typed;
        const char* kept;
        QByteArray bytes;
    };
    // The limit counts bytes, not characters. Five full-width kana would take 10 bytes, so the
    // fifth is dropped; "ab" and three kanji take 2 + 6 = 8, so the x finds no room. In the last
    // case three characters of two bytes, the yen sign as 5C and the a make 8, and the b is left
    // out.
    const Case cases[] = {
        {"123456789", "12345678", "12345678"},
        {"あいうえお", "あいうえ", "\x82\xa0\x82\xa2\x82\xa4\x82\xa6"},
        {"ab日本語x", "ab日本語", "ab\x93\xfa\x96\x7b\x8c\xea"},
        {"ｱｲｳｴｵｶｷｸｹ", "ｱｲｳｴｵｶｷｸ", "\xb1\xb2\xb3\xb4\xb5\xb6\xb7\xb8"},
        // What input methods type: WAVE DASH, MINUS SIGN, DOUBLE VERTICAL LINE, YEN SIGN.
        {"〜−‖¥ab", "〜−‖¥a", "\x81\x60\x81\x7c\x81\x61\x5c\x61"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A document of its own for each case, as a password kept from the case before would
        // already fill the field.
        ProjectDocument fresh;
        SettingsWindow w(fresh, nullptr);
        const SettingsWindowParts parts(w);
        Type(parts.passwordEdit, QString::fromUtf8(c.typed));
        EXPECT_EQ(parts.passwordEdit->text(), QString::fromUtf8(c.kept));
        EXPECT_EQ(fresh.Settings().Password(), c.bytes);
        EXPECT_EQ(parts.passwordEdit->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(dialogs->shown.empty()) << "a full edit takes no more, without a message";
    }
}

// The undo key in a masked field clears it (Qt keeps no history of a password); what the field
// then shows is what the document holds, and what a save writes.
TEST_F(SettingsWindowTest, TheUndoKeyThatClearsThePasswordClearsItsSetting) {
    std::chrono::milliseconds now{0};
    // The document reads its time from now, so the test makes a pause by adding to it instead of
    // waiting.
    document.SetClock([&now] { return now; });
    SettingsWindow w(document, nullptr);
    const SettingsWindowParts parts(w);
    Type(parts.passwordEdit, QStringLiteral("secret"));
    ASSERT_EQ(settings.Password(), QByteArray("secret"));
    // Twice the typing pause sets the clearing apart from the typing as an undo step of its own.
    // Joined with it, one undo would go back to the empty field from before the typing and not to
    // "secret".
    now += ProjectDocument::kTypingPause * 2;
    QTest::keyClick(parts.passwordEdit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(parts.passwordEdit->text(), QString());
    EXPECT_EQ(settings.Password(), QByteArray());
    document.UndoProject();
    EXPECT_EQ(settings.Password(), QByteArray("secret"));
    // The undo has to reach the control as well as the setting, or the field would show something
    // other than what is saved.
    EXPECT_EQ(parts.passwordEdit->text(), QStringLiteral("secret"));
}

TEST_F(SettingsWindowTest, CharactersCp932CannotHoldAreRefusedWithAMessage) {
    SettingsWindow w(document, nullptr);
    const SettingsWindowParts parts(w);
    Type(parts.urlEdit, QStringLiteral("ab"));
    Type(parts.urlEdit, QStringLiteral("한"));
    // The refused character does not cost the text typed before it: both the field and the setting
    // keep "ab".
    EXPECT_EQ(parts.urlEdit->text(), QStringLiteral("ab"));
    EXPECT_EQ(settings.URL(), QByteArray("ab"));
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_TRUE(dialogs->shown[0].text.contains(QStringLiteral("「한」")));
    EXPECT_EQ(dialogs->shown[0].owner, &w);
    EXPECT_EQ(dialogs->shown[0].buttons, Dialogs::Buttons::Ok);

    Type(parts.passwordEdit, QStringLiteral("€"));
    EXPECT_TRUE(parts.passwordEdit->text().isEmpty());
    Type(parts.aboutTextEdit, QStringLiteral("x한"));
    // Of a longer input only the character that cannot be held is dropped.
    EXPECT_EQ(settings.AboutText(), QByteArray("x"));
    // One message each from the URL, the password and the about text.
    EXPECT_EQ(dialogs->shown.size(), 3u);
}

TEST_F(SettingsWindowTest, TextsTheUserDidNotEditKeepTheirBytes) {
    // Bytes that do not come back the same through QString: an undecodable pair, and an NEC
    // duplicate whose character re-encodes as the IBM code.
    const QByteArray about("a\x85\x40\xed\x40\r\nb");
    const QByteArray url("u\x85\x40");
    document.SetAboutText(about);
    document.SetUrl(url);
    SettingsWindow w(document, nullptr);
    const SettingsWindowParts parts(w);
    // Edits elsewhere in the window must not write these two texts back from their controls, since
    // the way through QString would change their bytes.
    Type(parts.passwordEdit, QStringLiteral("x"));
    parts.ruleButtons[2]->click();
    EXPECT_EQ(settings.AboutText(), about);
    EXPECT_EQ(settings.URL(), url);

    // Once edited, what never decoded becomes "?"; the rest is typed on.
    Type(parts.urlEdit, QStringLiteral("z"));
    // The pair 85 40 is two bytes but becomes a single "?", so three bytes remain with the z.
    EXPECT_EQ(settings.URL(), QByteArray("u?z"));
    EXPECT_TRUE(dialogs->shown.empty());
}

TEST_F(SettingsWindowTest, ReadingAPictureShowsItAtItsSizeAndKeepsTheChoices) {
    SettingsWindow w(document, nullptr);
    const SettingsWindowParts parts(w);
    w.show();
    // Both choices are moved off their defaults first, so that a read or a clear that reset them
    // would show.
    parts.timingButtons[1]->click();
    parts.placeButtons[1]->click();

    // No file is queued, so the file dialog ends as cancelled and nothing is read.
    parts.readPictureButton->click(); // cancelled
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, QStringLiteral("open"));
    EXPECT_EQ(dialogs->shown[0].filter, QStringLiteral("JPEG-Image File(*.jpg)|*.jpg;*.JPG"));
    EXPECT_TRUE(settings.AboutJpeg().isEmpty());

    const QByteArray jpeg = Fixtures::MakeJpeg(640, 480, QColor(0, 0, 250));
    dialogs->files.push_back(WriteFile(QStringLiteral("big.jpg"), jpeg));
    parts.readPictureButton->click();
    EXPECT_EQ(dialogs->shown.size(), 2u);
    // The setting holds the file's own bytes; a picture encoded again would hardly match them.
    EXPECT_EQ(settings.AboutJpeg(), jpeg);
    EXPECT_EQ(parts.aboutPictureView->size(), QSize(640, 480));
    EXPECT_EQ(settings.AppearTiming(), 1);
    EXPECT_EQ(settings.AppearPlace(), 1);
    EXPECT_TRUE(parts.timingButtons[1]->isChecked());
    // Larger than its room: the room scrolls, the window keeps its size.
    EXPECT_GT(parts.aboutPictureRoom->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(parts.aboutPictureRoom->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(w.size(), QSize(549, 435));

    parts.clearPictureButton->click();
    // Clearing empties the stored JPEG but leaves timing and place alone.
    EXPECT_TRUE(settings.AboutJpeg().isEmpty());
    EXPECT_EQ(parts.aboutPictureView->size(), QSize(640, 480)) << "cleared to white at its size";
    EXPECT_EQ(parts.aboutPictureView->pixmap().toImage().pixelColor(320, 240), QColor(Qt::white));
    EXPECT_EQ(settings.AppearTiming(), 1);
    EXPECT_EQ(settings.AppearPlace(), 1);
}

TEST_F(SettingsWindowTest, AFailedReadKeepsPictureAndChoices) {
    struct Case {
        const char* name;
        // A function, so that a file is made only when its case runs. An empty path means that
        // this system has no such file, and the case is skipped.
        std::function<QString()> file;
        const char* kind;
        // Null where the wording is not fixed: for the corrupt file only the beginning of the
        // message is checked.
        const char* text;
        const char* caption;
    };
    const std::vector<Case> cases = {
        {"missing", [this] { return dir.filePath(QStringLiteral("none.jpg")); }, "message",
         "そのファイルは開けません。", "Stagewright"},
        {"text", [this] { return WriteFile(QStringLiteral("t.jpg"), "plain text"); }, "message",
         "JPEGファイルではありません。", "SWright"},
        {"empty", [this] { return WriteFile(QStringLiteral("e.jpg"), {}); }, "message",
         "JPEGファイルではありません。", "SWright"},
        {"short read", [] { return ShortReadFile(); }, "message",
         "画像読み込み時に矛盾が発生しました。", "SWright"},
        {"corrupt", [this] { return CorruptJpeg(QStringLiteral("c.jpg")); }, "error", nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project read;
        const QByteArray jpeg = Fixtures::MakeJpeg(30, 20, Qt::green);
        // The document starts with a 30 by 20 picture and with timing and place both 1. These are
        // not the defaults, so a failed read that replaced or reset anything is seen below.
        ASSERT_TRUE(read.Settings.LoadAboutPicture(jpeg.constData(), jpeg.size(), 0x00000001));
        ProjectDocument opened;
        opened.Replace(std::move(read), QString());
        const FileSettings& record = opened.Settings();
        SettingsWindow w(opened, nullptr);
        const SettingsWindowParts parts(w);
        // The record of dialogs runs on from case to case, and the count and index below need it
        // to start empty.
        dialogs->shown.clear();
        const QString path = c.file();
        if (path.isEmpty())
            continue; // no such file on this system
        dialogs->files.push_back(path);
        parts.readPictureButton->click();

        // First the file dialog, then the report of the failure.
        ASSERT_EQ(dialogs->shown.size(), 2u);
        const auto& shown = dialogs->shown[1];
        EXPECT_EQ(shown.kind, QString::fromUtf8(c.kind));
        EXPECT_EQ(shown.owner, &w);
        EXPECT_EQ(shown.buttons, Dialogs::Buttons::Ok);
        if (c.text) {
            EXPECT_EQ(shown.text, QString::fromUtf8(c.text));
            EXPECT_EQ(shown.caption, QString::fromUtf8(c.caption));
        } else {
            EXPECT_TRUE(shown.text.startsWith(QStringLiteral("JPEG data error")));
        }
        EXPECT_EQ(record.AboutJpeg(), jpeg);
        EXPECT_EQ(parts.aboutPictureView->size(), QSize(30, 20));
        EXPECT_EQ(record.AppearTiming(), 1);
        EXPECT_EQ(record.AppearPlace(), 1);
    }
}

TEST_F(SettingsWindowTest, ClosingOnlyHidesAndClearingGivesAFreshWindow) {
    MainWindow mainWindow;
    mainWindow.show();
    FileSettingsButton(mainWindow)->click();
    SettingsWindow* w = Settings(mainWindow);
    ASSERT_TRUE(w->isVisible());
    // The pointers stay good over close(), which hides the window without destroying it; the same
    // window comes back at the second click.
    const SettingsWindowParts parts(*w);
    Type(parts.urlEdit, QStringLiteral("kept"));
    w->close();
    EXPECT_FALSE(w->isVisible());
    FileSettingsButton(mainWindow)->click();
    EXPECT_EQ(Settings(mainWindow), w);
    EXPECT_EQ(parts.urlEdit->text(), QStringLiteral("kept"));
    EXPECT_EQ(mainWindow.project().Settings.URL(), QByteArray("kept"));

    // The typed URL is an unsaved change, so a new project brings up the save question. This
    // answer lets it go on without saving.
    dialogs->choices = {QStringLiteral("保存しない")};
    NewMenuItem(mainWindow)->trigger();
    EXPECT_FALSE(Settings(mainWindow)->isVisible());
    // Looked up anew through the main window, as w and parts may belong to a window that the new
    // project has replaced.
    EXPECT_TRUE(SettingsWindowParts(*Settings(mainWindow)).urlEdit->text().isEmpty());
    EXPECT_TRUE(mainWindow.project().Settings.URL().isEmpty());
}

} // namespace
