/*
 * Builds the main, stage and settings windows with the English translator installed and checks
 * that their texts hold no Japanese and are not cut off. RoomOf measures one control through its
 * style, ExpectEnglishAndWhole applies that to a whole window, and ExpectEnglishMenu covers the
 * menus, which the window check passes over. The fixture installs the translator before a test
 * body runs, so texts set while a window is built are already looked up in it. Message and file
 * dialogs are checked afterwards from what the scripted dialogs recorded.
 */
#include "AppFixture.h"
#include "MainWindowParts.h"
#include "SettingsWindowParts.h"
#include "StageWindowParts.h"
#include "app/InterfaceLanguage.h"
#include "app/MainWindow.h"
#include "app/settings/SettingsWindow.h"
#include "app/stage/Cp932TextEdit.h"
#include "app/stage/StageWindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTranslator>
#include <optional>

using namespace MainWindowParts;

namespace {

// Kana, kanji and the full-width forms.
bool HoldsJapanese(const QString& text) {
    // Goes by code point. The ellipsis of "Save &As…", U+2026, lies in none of the ranges, while
    // the ideographic space U+3000 and a full-width bracket such as U+FF08 count as Japanese.
    for (const char32_t c : text.toUcs4())
        if ((c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) ||
            (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
            (c >= 0xFF00 && c <= 0xFFEF))
            return true;
    return false;
}

// The widest text a control shows and the width its style gives that text.
struct Room {
    QString text;
    // Both widths are in the widget's pixels; the text is cut when needed is greater than
    // available.
    int needed = 0;
    int available = 0;
};

// With TextShowMnemonic the mark takes no width, so "&File" measures as "File". A text of several
// lines gives the width of its widest line.
int Advance(const QWidget* widget, const QString& text) {
    return widget->fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

// Returns nothing for a button or label without text and for other kinds of widget, which keeps
// them out of the caller's count. A new kind of captioned control needs a branch here, or it goes
// unmeasured.
std::optional<Room> RoomOf(QWidget* widget) {
    QStyle* style = widget->style();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        if (button->text().isEmpty())
            return std::nullopt;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // The indicator of a check box or radio button takes part of its width, so each has its
        // own contents rectangle. Any other button is measured as a push button.
        const QStyle::SubElement contents =
            qobject_cast<QCheckBox*>(button)      ? QStyle::SE_CheckBoxContents
            : qobject_cast<QRadioButton*>(button) ? QStyle::SE_RadioButtonContents
                                                  : QStyle::SE_PushButtonContents;
        return Room{button->text(), Advance(button, button->text()),
                    style->subElementRect(contents, &option, button).width()};
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->text().isEmpty())
            return std::nullopt;
        // The margin lies on both sides: contents 100 wide with a margin of 4 leave 92 for the
        // text.
        const int width = label->contentsRect().width() - 2 * label->margin();
        if (!label->wordWrap())
            return Room{label->text(), Advance(label, label->text()), width};
        // Every word on a line, and every line within the label's height.
        int widest = 0;
        for (const QString& word : label->text().split(QLatin1Char(' ')))
            widest = std::max(widest, Advance(label, word));
        // Checked here and not by the caller, because Room carries widths only.
        EXPECT_LE(label->heightForWidth(label->width()), label->height())
            << label->text().toStdString();
        return Room{label->text(), widest, width};
    }
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        // The caption's rectangle may be wider than the box itself, so the space up to the box's
        // right edge limits it: in a box 100 wide, a caption that starts at 8 and is 120 wide has
        // only 92.
        const QRect caption =
            style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        // Measured as the style measures it for the caption's rectangle.
        return Room{group->title(), group->fontMetrics().horizontalAdvance(group->title()),
                    std::min(caption.width(), group->width() - caption.left())};
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        Room widest;
        // Any item may become the current one, so the widest is measured and not the one now
        // selected. The room stays 0 here because the edit field, computed once below, is the same
        // for every item.
        for (int i = 0; i < combo->count(); ++i)
            if (Advance(combo, combo->itemText(i)) > widest.needed)
                widest = {combo->itemText(i), Advance(combo, combo->itemText(i)), 0};
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.currentText = widest.text;
        option.editable = false;
        widest.available =
            style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                .width();
        return widest;
    }
    return std::nullopt;
}

// Every control of window: its texts English, each captioned one whole within its room and its
// parent, and apart from the other captioned ones beside it. Returns how many it checked.
int ExpectEnglishAndWhole(QWidget& window) {
    SCOPED_TRACE(window.objectName().toStdString());
    EXPECT_FALSE(HoldsJapanese(window.windowTitle())) << window.windowTitle().toStdString();
    // Callers hold the count against a minimum, so a window whose controls were not found cannot
    // pass by having nothing to check.
    int checked = 0;
    QList<QWidget*> captioned;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // isVisibleTo also holds for a control of a window that is not on screen itself. Menus and
        // other windows owned by this one are found as children too, but their geometry does not
        // lie within a parent, so they are left out.
        if (!widget->isVisibleTo(&window) || widget->isWindow())
            continue;
        const std::string name = widget->objectName().toStdString();
        // Tool tips and accessible names are checked before the room, so that controls showing no
        // text of their own are covered as well.
        EXPECT_FALSE(HoldsJapanese(widget->toolTip())) << name;
        EXPECT_FALSE(HoldsJapanese(widget->accessibleName())) << name;
        const std::optional<Room> room = RoomOf(widget);
        if (!room)
            continue;
        ++checked;
        captioned << widget;
        EXPECT_FALSE(HoldsJapanese(room->text)) << name << " " << room->text.toStdString();
        EXPECT_LE(room->needed, room->available)
            << name << " cuts \"" << room->text.toStdString() << "\"";
        EXPECT_TRUE(widget->parentWidget()->rect().contains(widget->geometry()))
            << name << " reaches out of its parent";
    }
    // Compares each pair once, and only siblings, since a geometry is relative to the parent. A
    // group box therefore does not clash with the controls inside it.
    for (qsizetype i = 0; i < captioned.size(); ++i)
        for (qsizetype j = i + 1; j < captioned.size(); ++j)
            if (captioned[i]->parentWidget() == captioned[j]->parentWidget()) {
                EXPECT_FALSE(captioned[i]->geometry().intersects(captioned[j]->geometry()))
                    << captioned[i]->objectName().toStdString() << " and "
                    << captioned[j]->objectName().toStdString();
            }
    return checked;
}

// A menu's items English, each with a mnemonic of its own.
void ExpectEnglishMenu(const QList<QAction*>& items, const char* menu) {
    SCOPED_TRACE(menu);
    QList<QChar> mnemonics;
    for (QAction* item : items) {
        if (item->isSeparator())
            continue;
        EXPECT_FALSE(item->text().isEmpty()) << item->objectName().toStdString();
        EXPECT_FALSE(HoldsJapanese(item->text())) << item->text().toStdString();
        // A doubled ampersand is a literal one and must go before the search: "Pen && &Ink"
        // becomes "Pen  &Ink", with the mark at 5 and the key "i".
        const QString text = QString(item->text()).remove(QStringLiteral("&&"));
        const qsizetype mark = text.indexOf(QLatin1Char('&'));
        // An item without a mark is passed over; the rule kept here is that no two items share a
        // key, whatever its case.
        if (mark < 0 || mark + 1 >= text.size())
            continue;
        const QChar key = text.at(mark + 1).toLower();
        EXPECT_FALSE(mnemonics.contains(key)) << item->text().toStdString();
        mnemonics << key;
    }
}

// The editor's windows under the English translation, as the desktop's language would install it.
class EnglishWindowsTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // EditorTranslator takes folders to search, so it gets the folder of the built translation
        // and not the file's path. When it finds nothing, the assertion keeps the test body from
        // running in the wrong language.
        english_ = InterfaceLanguage::EditorTranslator(
            QStringLiteral("en"),
            {QFileInfo(QStringLiteral(STAGEWRIGHT_ENGLISH_QM)).absolutePath()});
        ASSERT_TRUE(english_);
        QCoreApplication::installTranslator(english_.get());
    }
    // An installed translator acts on the whole application, so it is taken out before the next
    // test, which may expect the Japanese texts.
    void TearDown() override {
        QCoreApplication::removeTranslator(english_.get());
        AppFixture::TearDown();
    }
    // File names start at s0.jpg on each call, so a second call in one test writes over the first
    // one's files. Red is 50 times the index, which stays within 255 for up to six stages. A
    // failed assertion leaves this helper, not the test that called it.
    void AddStages(MainWindow& window, int count) {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(AddStageFromFile(
                window, Jpeg(QStringLiteral("s%1.jpg").arg(i), 64, 48, QColor(50 * i, 90, 200)),
                -1));
    }
    // Every box shown so far: captioned "Stagewright" or "SWright", its texts English.
    void ExpectEnglishBoxes(size_t atLeast) {
        // The minimum keeps the loop below from passing over an empty record.
        EXPECT_GE(dialogs->shown.size(), atLeast);
        for (const ScriptedDialogs::Shown& shown : dialogs->shown) {
            SCOPED_TRACE((shown.kind + QLatin1Char(' ') + shown.text).toStdString());
            // Other kinds of dialog have captions of their own, which are only checked for
            // Japanese.
            if (shown.kind == QLatin1String("message") || shown.kind == QLatin1String("choice")) {
                EXPECT_TRUE(shown.caption == QLatin1String("Stagewright") ||
                            shown.caption == QLatin1String("SWright"));
            }
            EXPECT_FALSE(HoldsJapanese(shown.caption));
            EXPECT_FALSE(HoldsJapanese(shown.text));
            EXPECT_FALSE(HoldsJapanese(shown.filter)) << shown.filter.toStdString();
            EXPECT_FALSE(HoldsJapanese(shown.proposedName));
            for (const QString& choice : shown.choices)
                EXPECT_FALSE(HoldsJapanese(choice)) << choice.toStdString();
        }
    }

private:
    std::unique_ptr<QTranslator> english_;
};

TEST_F(EnglishWindowsTest, TheMainWindowSpeaksEnglishWithEveryTextWhole) {
    MainWindow window;
    window.show();
    // The checks below measure the controls, so the window has to be shown and laid out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(FileMenu(window)->title(), QStringLiteral("&File"));
    EXPECT_EQ(SaveAsMenuItem(window)->text(), QStringLiteral("Save &As…"));
    // Read before stages are added, since an unsaved change would show its mark in the caption.
    EXPECT_EQ(ShownCaption(window), QStringLiteral("untitled"));
    AddStages(window, 2);
    // The undo item names its step.
    EXPECT_EQ(UndoMenuItem(window)->text(), QStringLiteral("&Undo: Add Stage"));
    EXPECT_GE(ExpectEnglishAndWhole(window), 6);
    ExpectEnglishMenu(window.menuBar()->actions(), "menu bar");
    for (QMenu* menu : {FileMenu(window), EditMenu(window)})
        ExpectEnglishMenu(menu->actions(), menu->objectName().toUtf8().constData());
}

TEST_F(EnglishWindowsTest, TheStageWindowSpeaksEnglishWithEveryTextWhole) {
    MainWindow window;
    AddStages(window, 1);
    StageList(window)->SelectPosition(0);
    EditStageButton(window)->click();
    StageWindow* stage = StageWindowAt(window, 0);
    ASSERT_NE(stage, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(stage));
    EXPECT_EQ(ShownCaption(*stage), QStringLiteral("Stage 1"));
    // The widest texts it shows: fitting the window in the zoom box, a pen size, a step to undo.
    Parts(stage).FitToWindow();
    Parts(stage).penSizeSlider()->setValue(50);
    QTest::mouseMove(Parts(stage).stageImage(), QPoint(60, 40));
    EXPECT_GE(ExpectEnglishAndWhole(*stage), 8);
    // The popup is a window of its own, which ExpectEnglishAndWhole skips, so its items are
    // checked separately.
    QMenu* popup = stage->findChild<QMenu*>(QStringLiteral("editPopup"));
    ASSERT_NE(popup, nullptr);
    ExpectEnglishMenu(popup->actions(), "popup");
}

TEST_F(EnglishWindowsTest, TheSettingsWindowSpeaksEnglishWithEveryTextWhole) {
    MainWindow window;
    FileSettingsButton(window)->click();
    SettingsWindow* settings = Settings(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    EXPECT_EQ(ShownCaption(*settings), QStringLiteral("File Settings"));
    EXPECT_GE(ExpectEnglishAndWhole(*settings), 15);
}

TEST_F(EnglishWindowsTest, MessagesAndQuestionsAreEnglishUnderTheEditorsCaptions) {
    MainWindow window;
    // Too few stages to save, a picture that is no JPEG, a file that does not read.
    SaveMenuItem(window)->trigger();
    EXPECT_EQ(dialogs->shown.back().text, QStringLiteral("At least two stages are needed."));
    // Replies are queued before the click or trigger, because the dialog takes its reply while
    // that call is still running.
    dialogs->fileLists.push_back({WriteFile(QStringLiteral("not.jpg"), "plain text")});
    AddStageButton(window)->click();
    dialogs->files.push_back(WriteFile(QStringLiteral("bad.zmk"), "not a project"));
    OpenMenuItem(window)->trigger();
    EXPECT_EQ(dialogs->shown.back().text, QStringLiteral("This file cannot be read."));
    // The delete question, and the question before changes are discarded.
    AddStages(window, 2);
    StageList(window)->SelectPosition(0);
    // Refuses the deletion, so both stages stay and the project still has the unsaved changes that
    // make New ask its question.
    dialogs->answers.push_back(false);
    DeleteStageButton(window)->click();
    EXPECT_EQ(dialogs->shown.back().text, QStringLiteral("Do you really want to delete it?"));
    NewMenuItem(window)->trigger();
    EXPECT_EQ(dialogs->shown.back().text, QStringLiteral("Do you want to save your changes?"));
    EXPECT_EQ(dialogs->shown.back().choices,
              (QStringList{QStringLiteral("Save"), QStringLiteral("Don't Save"),
                           QStringLiteral("Cancel")}));
    // A character Shift-JIS cannot hold, typed into a stage's text.
    StageList(window)->SelectPosition(0);
    EditStageButton(window)->click();
    // Type sends one key event for each QChar, so this character arrives as two halves, 0xD83D and
    // then 0xDE00.
    Type(Parts(StageWindowAt(window, 0)).stageTextEdit(), QStringLiteral("\U0001F600"));
    EXPECT_TRUE(dialogs->shown.back().text.contains(QStringLiteral("Shift-JIS cannot store")))
        << dialogs->shown.back().text.toStdString();
    // Eight boxes: the refusal to save, the picture dialog and its message, the open dialog and
    // its message, the delete question, the save question and the Shift-JIS message.
    ExpectEnglishBoxes(8);
}

} // namespace
