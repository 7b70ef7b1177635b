/*
 * Turns a table of operation and outcome pairs into boxes and compares each box with the one
 * expected. Every row goes through OutcomeMessage::Of and then Show, and the scripted dialogs note
 * what would have appeared, which the loop reads back. That list of notes is shared by all rows,
 * so it is emptied before each one.
 */
#include "app/OutcomeMessage.h"
#include "AppFixture.h"
#include "app/Messages.h"

#include <QWidget>

namespace {

using Failure = Outcome::Failure;
using Operation = OutcomeMessage::Operation;

class OutcomeMessageTest : public AppFixture {};

// Every box an operation's outcome comes to, as the user sees it: the kind of box, its caption
// and its text.
TEST_F(OutcomeMessageTest, EachOutcomeOfAnOperationShowsItsBox) {
    // Among the expected texts, that of the "cannot open" row alone contains this path.
    const QString path = QStringLiteral("/tmp/a.zmk");
    // The loop sets no trace, so name is streamed into each check to tell which row failed.
    struct Case {
        const char* name;
        Operation operation;
        Outcome outcome;
        const char* kind; // "" when nothing is shown
        const char* caption;
        QString text;
    };
    // The same failure can read differently by operation: OutOfMemory is reported as "not a JPEG"
    // for TakePicture but as "Out of memory." for Open. For a corrupt picture on Open the fourth
    // argument wins over the second, so "Premature end of JPEG file" is shown and "stage 2" is
    // not. A full stop is added where it is lacking: "Bogus marker" gains one, "short." keeps its
    // own. On Save the fourth argument follows on a second line, and without it there is no line
    // break.
    const Case cases[] = {
        {"picture added", Operation::TakePicture, {}, "", "", {}},
        {"not a JPEG", Operation::TakePicture,
         Outcome::Failed(Failure::NotJpeg, QStringLiteral("x")), "message", "SWright",
         QStringLiteral("JPEGファイルではありません。")},
        {"no memory for the picture", Operation::TakePicture,
         Outcome::Failed(Failure::OutOfMemory, QStringLiteral("x")), "message", "SWright",
         QStringLiteral("JPEGファイルではありません。")},
        {"another size", Operation::TakePicture,
         Outcome::Failed(Failure::WrongPictureSize, QStringLiteral("64x48 != 48x64")), "message",
         "Stagewright", QStringLiteral("画像のサイズが異なります。")},
        {"picture that cannot be held", Operation::TakePicture,
         Outcome::Failed(Failure::CorruptPicture, QStringLiteral("Bogus marker")), "error", "",
         QStringLiteral("Bogus marker.")},
        {"opened", Operation::Open, {}, "", "", {}},
        {"cannot open", Operation::Open,
         Outcome::Failed(Failure::CannotOpen, QStringLiteral("why"), -1, QStringLiteral("denied")),
         "error", "", QStringLiteral("ﾌｧｲﾙ /tmp/a.zmk は開けません.")},
        {"refused", Operation::Open, Outcome::Failed(Failure::Refused, QStringLiteral("bad"), 12),
         "message", "SWright", QStringLiteral("このファイルは読めません。")},
        {"out of memory", Operation::Open,
         Outcome::Failed(Failure::OutOfMemory, QStringLiteral("raster")), "error", "",
         QStringLiteral("Out of memory.")},
        {"picture in the decoder's words", Operation::Open,
         Outcome::Failed(Failure::CorruptPicture, QStringLiteral("stage 2"), 40,
                         QStringLiteral("Premature end of JPEG file")),
         "error", "", QStringLiteral("Premature end of JPEG file.")},
        {"picture without the decoder's words", Operation::Open,
         Outcome::Failed(Failure::CorruptPicture, QStringLiteral("stage 2")), "error", "",
         QStringLiteral("stage 2.")},
        {"any other reading failure", Operation::Open,
         Outcome::Failed(Failure::ShortRead, QStringLiteral("short.")), "error", "",
         QStringLiteral("short.")},
        {"saved", Operation::Save, {}, "", "", {}},
        {"saved, folder not synced", Operation::Save,
         Outcome::Warned(QStringLiteral("sync"), QStringLiteral("EIO")), "message",
         "SWright", Messages::SavedButMayBeLostText(QStringLiteral("EIO"))},
        {"a folder's name", Operation::Save,
         Outcome::Failed(Failure::IsDirectory, QStringLiteral("dir"), -1,
                         QStringLiteral("Is a directory")),
         "message", "SWright",
         QStringLiteral("保存用ファイルのオープンに失敗しました。\nIs a directory")},
        {"cannot create", Operation::Save,
         Outcome::Failed(Failure::CannotCreate, QStringLiteral("x")), "message", "SWright",
         QStringLiteral("保存用ファイルのオープンに失敗しました。")},
        {"write failed", Operation::Save,
         Outcome::Failed(Failure::WriteFailed, QStringLiteral("x"), -1,
                         QStringLiteral("No space left on device")),
         "message", "SWright", QStringLiteral("保存に失敗しました。\nNo space left on device")},
        {"stage without picture", Operation::Save,
         Outcome::Failed(Failure::StageWithoutPicture, QStringLiteral("stage 3")), "message",
         "SWright", QStringLiteral("保存に失敗しました。")},
    };
    QWidget owner;
    for (const Case& c : cases) {
        // Without this, front() below would still be the box of an earlier row.
        dialogs->shown.clear();
        OutcomeMessage::Of(c.operation, c.outcome, path).Show(&owner);
        if (!*c.kind) {
            EXPECT_TRUE(dialogs->shown.empty()) << c.name;
            continue;
        }
        // An assertion, since front() on an empty list is undefined; a failure here also ends the
        // test for the remaining rows.
        ASSERT_EQ(dialogs->shown.size(), 1u) << c.name;
        const ScriptedDialogs::Shown& shown = dialogs->shown.front();
        EXPECT_EQ(shown.kind, QLatin1String(c.kind)) << c.name;
        EXPECT_EQ(shown.owner, &owner) << c.name;
        EXPECT_EQ(shown.text, c.text) << c.name;
        // Captions are compared for message boxes alone, so the empty caption in an "error" row
        // makes no claim about that box.
        if (shown.kind == QLatin1String("message")) {
            EXPECT_EQ(shown.caption, QLatin1String(c.caption)) << c.name;
        }
    }
}

} // namespace
