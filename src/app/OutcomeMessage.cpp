#include "app/OutcomeMessage.h"

#include "app/Messages.h"
#include "app/StandardError.h"
#include "app/texts/MainWindowTexts.h"
#include "files/NativePath.h"

namespace {
using Failure = Outcome::Failure;

OutcomeMessage Plain(const QString& text, const QString& caption) {
    return {OutcomeMessage::Box::Message, caption, text};
}

OutcomeMessage StandardBox(const QString& message) {
    return {OutcomeMessage::Box::StandardError, QString(), StandardErrorText(message)};
}

// The system's words under the message, so that a full disk reads differently from a lost one.
QString WithCause(const QString& text, const QString& cause) {
    return cause.isEmpty() ? text : text + QLatin1Char('\n') + cause;
}

OutcomeMessage OfTakePicture(const Outcome& added) {
    switch (added.failure) {
    case Failure::None:
        return {};
    // Running out of memory for a picture has always been told as bytes that are no JPEG.
    case Failure::NotJpeg:
    case Failure::OutOfMemory:
        return Plain(Messages::NotJpegText(), Messages::SWright());
    case Failure::WrongPictureSize:
        return Plain(Messages::WrongSizeText(), Messages::Stagewright());
    default:
        return StandardBox(added.reason);
    }
}

OutcomeMessage OfOpen(const Outcome& opened, const QString& path) {
    switch (opened.failure) {
    case Failure::None:
        return {};
    case Failure::CannotOpen:
        return StandardBox(MainWindowTexts::CannotOpen().arg(NativePath::Readable(path)));
    case Failure::Refused:
        return Plain(MainWindowTexts::Unreadable(), Messages::SWright());
    case Failure::OutOfMemory:
        return StandardBox(Messages::OutOfMemory());
    case Failure::CorruptPicture:
        // What decoding the picture raised, in the decoder's words.
        return StandardBox(opened.cause.isEmpty() ? opened.reason : opened.cause);
    default:
        return StandardBox(opened.reason);
    }
}

OutcomeMessage OfSave(const Outcome& saved) {
    switch (saved.failure) {
    case Failure::None:
        // The file is in place and the project counts as saved; only its durability is in doubt.
        if (saved.warning.isEmpty())
            return {};
        return Plain(Messages::SavedButMayBeLostText(saved.cause), Messages::SWright());
    // A folder's name is a file that cannot be created.
    case Failure::IsDirectory:
    case Failure::CannotCreate:
        return Plain(WithCause(MainWindowTexts::CannotCreate(), saved.cause), Messages::SWright());
    // A stage read without its picture cannot be written: a failed write, the old file kept.
    default:
        return Plain(WithCause(MainWindowTexts::SaveFailed(), saved.cause), Messages::SWright());
    }
}
} // namespace

OutcomeMessage OutcomeMessage::Of(Operation operation, const Outcome& outcome,
                                  const QString& path) {
    switch (operation) {
    case Operation::TakePicture:
        return OfTakePicture(outcome);
    case Operation::Open:
        return OfOpen(outcome, path);
    case Operation::Save:
        return OfSave(outcome);
    }
    return {};
}

void OutcomeMessage::Show(QWidget* owner) const {
    switch (box) {
    case Box::None:
        return;
    case Box::Message:
        Messages::Tell(owner, text, caption);
        return;
    case Box::StandardError:
        ShowStandardError(owner, text);
        return;
    }
}
