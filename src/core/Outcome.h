#pragma once

#include <QString>

// What an operation that may fail came to, for its caller to present: success, or what failed,
// the reason in words, the byte offset where the failure lies in a file and the system's own
// words for its cause. Returned, never raised; StagewrightError is what is raised.
struct Outcome {
    enum class Failure {
        None,
        // Not a regular file, or the system would not open it (cause).
        CannotOpen,
        // The reader does not take the file (offset of the header or chunk).
        Refused,
        // Picture data that cannot be decoded or held: what LoadPicture raises.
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

    static Outcome Failed(Failure failure, const QString& reason, qint64 offset = -1,
                          const QString& cause = {}) {
        return Outcome{failure, reason, offset, cause};
    }

    bool Ok() const { return failure == Failure::None; }
    explicit operator bool() const { return Ok(); }
};
