/*
 * Drives ActionTextDialog and its Cp932TextEdit with synthetic keys, clicks and pastes, and
 * compares the bytes the edit hands back with the expected CP932. Each test builds its dialogs on
 * the fixture's owner widget. Dialogs::Install puts scripted dialogs in place before a test and
 * the earlier ones back after it, so a message raised by the edit lands in dialogs->shown, where
 * the test can count it and read its text.
 */
#include "ControlByName.h"
#include "ScriptedDialogs.h"
#include "StageWindowFixture.h"
#include "app/stage/ActionTextDialog.h"
#include "app/stage/Cp932TextEdit.h"
#include "text/Cp932.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class TextDialog : public ::testing::Test {
protected:
    void SetUp() override {
        auto scripted = std::make_unique<ScriptedDialogs>();
        // The raw pointer has to be taken before the move, which leaves scripted empty. It only
        // borrows: the object belongs to Dialogs from the next line on, so tests may use the
        // pointer until TearDown and no longer.
        dialogs = scripted.get();
        previous_ = Dialogs::Install(std::move(scripted));
    }
    void TearDown() override { Dialogs::Install(std::move(previous_)); }

    ScriptedDialogs* dialogs = nullptr;
    QWidget owner;

private:
    std::unique_ptr<Dialogs> previous_;
};

TEST_F(TextDialog, LayoutMatchesTheDesign) {
    ActionTextDialog dialog(&owner);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("アクションテキスト"));
    EXPECT_EQ(dialog.parentWidget(), &owner);
    const Qt::WindowFlags flags = dialog.windowFlags();
    // CustomizeWindowHint drops the default title bar parts, so the title needs its own hint and
    // the menu, close and size buttons stay away unless asked for.
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinMaxButtonsHint));
    // Equal minimum and maximum sizes rule out resizing, which suits the fixed child rectangles
    // checked below.
    EXPECT_EQ(dialog.minimumSize(), QSize(419, 151));
    EXPECT_EQ(dialog.maximumSize(), QSize(419, 151));

    Cp932TextEdit* text = dialog.textArea();
    EXPECT_EQ(ControlByName<Cp932TextEdit>(dialog, QStringLiteral("textArea")), text);
    EXPECT_EQ(text->geometry(), QRect(0, 0, 417, 105));
    EXPECT_EQ(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(text->toPlainText().isEmpty());

    auto* ok = ControlByName<QPushButton>(dialog, QStringLiteral("okButton"));
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(ok->geometry(), QRect(328, 120, 89, 25));
    // A push button inside a QDialog is autoDefault unless told otherwise, and Return can press
    // such a button. Both properties must be off so that Return stays a key for the text.
    EXPECT_FALSE(ok->isDefault());
    EXPECT_FALSE(ok->autoDefault());
}

TEST_F(TextDialog, ReturnEntersALineEndAndOkCloses) {
    ActionTextDialog dialog(&owner);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.textArea()->setFocus();
    QTest::keyClicks(dialog.textArea(), QStringLiteral("ab"));
    QTest::keyClick(dialog.textArea(), Qt::Key_Return);
    QTest::keyClick(dialog.textArea(), Qt::Key_Enter);
    QTest::keyClicks(dialog.textArea(), QStringLiteral("c"));
    EXPECT_TRUE(dialog.isVisible());
    // Return and the keypad's Enter each add one line end, hence the empty line between ab and c.
    EXPECT_EQ(dialog.textArea()->Cp932Text(), QByteArray("ab\r\n\r\nc"));
    QTest::mouseClick(ControlByName<QPushButton>(dialog, QStringLiteral("okButton")),
                      Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// A pass without a change gives back the bytes it was given, whatever they hold.
TEST_F(TextDialog, AnUnchangedTextKeepsItsExactBytes) {
    // Rebuilding the bytes from the shown text with CR LF line ends would not be enough: the lone
    // line feed in the fifth case would come back as two bytes.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("one line"),
        QByteArray("two\r\nlines\r\n"),
        QByteArray("\r\n\r\n"),
        QByteArray("lone\nline feed and lone\rreturn"),
        QByteArray("\x82\xa0\x82\xa2 \x81", 7), // a cut-off double-byte character at the end
        QByteArray("\xff\xfe trailing\r\n", 12),
    };
    for (const QByteArray& bytes : cases) {
        ActionTextDialog dialog(&owner);
        dialog.textArea()->SetCp932Text(bytes);
        EXPECT_EQ(dialog.textArea()->Cp932Text(), bytes);
        // Typed and taken back out again: still the same bytes.
        dialog.textArea()->moveCursor(QTextCursor::End);
        // Typing makes the text differ and Backspace makes it equal again, so an edit that dropped
        // the original bytes at the first change would fail the second comparison.
        QTest::keyClicks(dialog.textArea(), QStringLiteral("z"));
        QTest::keyClick(dialog.textArea(), Qt::Key_Backspace);
        EXPECT_EQ(dialog.textArea()->Cp932Text(), bytes);
    }
}

TEST_F(TextDialog, EditedTextsAreCp932WithCrLf) {
    ActionTextDialog dialog(&owner);
    dialog.textArea()->SetCp932Text(Cp932::FromQString(QStringLiteral("グー\r\nチョキ")).value());
    dialog.textArea()->moveCursor(QTextCursor::End);
    QTest::keyClick(dialog.textArea(), Qt::Key_Return);
    TypeText(dialog.textArea(), QStringLiteral("パー①"));
    EXPECT_EQ(dialog.textArea()->Cp932Text(),
              Cp932::FromQString(QStringLiteral("グー\r\nチョキ\r\nパー①")).value());
    dialog.textArea()->selectAll();
    QTest::keyClick(dialog.textArea(), Qt::Key_Delete);
    EXPECT_EQ(dialog.textArea()->Cp932Text(), QByteArray());

    // An input method's WAVE DASH and MINUS SIGN are taken as Windows writes them.
    TypeText(dialog.textArea(), QString::fromUtf8("〜−"));
    // Windows pairs these two codes with FULLWIDTH TILDE and FULLWIDTH HYPHEN-MINUS, so a strict
    // conversion would find no place for the characters typed here.
    EXPECT_EQ(dialog.textArea()->Cp932Text(), QByteArray("\x81\x60\x81\x7c"));
    EXPECT_TRUE(dialogs->shown.empty());
}

TEST_F(TextDialog, CharactersCp932CannotHoldAreRefusedWithAMessage) {
    ActionTextDialog dialog(&owner);
    dialog.textArea()->SetCp932Text("ok");
    dialog.textArea()->moveCursor(QTextCursor::End);
    TypeText(dialog.textArea(), QStringLiteral("€"));
    EXPECT_EQ(dialog.textArea()->Cp932Text(), QByteArray("ok"));
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, QStringLiteral("message"));
    EXPECT_EQ(dialogs->shown[0].caption, QStringLiteral("Stagewright"));
    EXPECT_TRUE(dialogs->shown[0].text.contains(QStringLiteral("€")));
    // The code point is part of the message because the character alone may not be visible, as
    // with the U+200B typed next.
    EXPECT_TRUE(dialogs->shown[0].text.contains(QStringLiteral("U+20AC")));

    // Invisible characters are no exception.
    TypeText(dialog.textArea(), QString(QChar(0x200B)));
    EXPECT_EQ(dialog.textArea()->Cp932Text(), QByteArray("ok"));
    ASSERT_EQ(dialogs->shown.size(), 2u);

    // Pasted text: refused as a whole, nothing half-inserted.
    QGuiApplication::clipboard()->setText(QStringLiteral("あ😀い"));
    // The first and last characters would fit CP932 and the emoji between them does not. The text
    // stays at ok, and the whole paste costs one message, the third in this test.
    QTest::keyClick(dialog.textArea(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dialog.textArea()->Cp932Text(), QByteArray("ok"));
    EXPECT_EQ(dialogs->shown.size(), 3u);
    QGuiApplication::clipboard()->setText(QStringLiteral("あ\r\nい"));
    QTest::keyClick(dialog.textArea(), Qt::Key_V, Qt::ControlModifier);
    // The refusals left the caret behind ok, so the accepted paste continues from there.
    EXPECT_EQ(dialog.textArea()->Cp932Text(),
              Cp932::FromQString(QStringLiteral("okあ\r\nい")).value());
}

} // namespace
