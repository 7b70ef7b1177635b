#pragma once

#include <QString>

#include <new>

// What an operation that may fail came to, for its caller to present: success, or what failed,
// the reason in words, the byte offset where the failure lies in a file and the system's own
// words for its cause. A success may carry a warning (done, but something is in doubt), with the
// system's words for it in cause. Every operation that may fail reports so; nothing is raised
// past its edge.
struct Outcome {
    enum class Failure {
        None,
        // Not a regular file, or the system would not open it (cause).
        CannotOpen,
        // The reader does not take the file (offset of the header or chunk).
        Refused,
        // Picture data that cannot be decoded, or a picture too large to hold.
        CorruptPicture,
        // Memory ran out outside the reader's own accounts.
        OutOfMemory,
        // A save to a folder's name.
        IsDirectory,
        // The file to write cannot be created (cause).
        CannotCreate,
        // Writing or replacing the file failed (cause, when the system gave one).
        WriteFailed,
        // A file gave fewer bytes than its size said.
        ShortRead,
        // A game needs at least two stages.
        TooFewStages,
        // Every stage is written with its picture; the reason names the stage.
        StageWithoutPicture,
        // Bytes that carry no readable JPEG header.
        NotJpeg,
        // A picture not of stage 1's size; the reason gives both sizes.
        WrongPictureSize,
        // A folder or password file that cannot make a project.
        BadInput,
    };

    Failure failure = Failure::None;
    QString reason;
    qint64 offset = -1;
    QString cause;
    // Said of a success only.
    QString warning;

    static Outcome Failed(Failure failure, const QString& reason, qint64 offset = -1,
                          const QString& cause = {}) {
        return Outcome{failure, reason, offset, cause, {}};
    }
    static Outcome Warned(const QString& warning, const QString& cause = {}) {
        return Outcome{Failure::None, {}, -1, cause, warning};
    }

    bool Ok() const { return failure == Failure::None; }
    explicit operator bool() const { return Ok(); }
};

// What build (returning an Outcome) came to, or OutOfMemory with reason when memory ran out on
// the way: the one place an operation's edge turns running out of memory into its outcome.
template <class Build>
Outcome UnlessOutOfMemory(Build&& build, const QString& reason = QStringLiteral("out of memory")) {
    try {
        return build();
    } catch (const std::bad_alloc&) {
        return Outcome::Failed(Outcome::Failure::OutOfMemory, reason);
    }
}
