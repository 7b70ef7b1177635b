#pragma once

#include "Outcome.h"
#include "Project.h"
#include "projectfile/ReadBudget.h"
#include "projectfile/StagePictureBytes.h"

#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <array>
#include <cstdint>

// Told how far a read has got: Begin once with the file size, Position before each chunk head,
// End however the read ends (exceptions included).
class ProgressObserver {
public:
    virtual ~ProgressObserver() = default;
    virtual void Begin(qint64 size) = 0;
    virtual void Position(qint64 position) = 0;
    virtual void End() = 0;
};

// How a read is carried out; the defaults are what the editor and the tool use.
struct ReadOptions {
    // What the read may spend, in proportion to the file's size (see ReadBudget).
    ReadLimits limits;
    // Threads that decode pictures while the file is read on; 0 for one per core.
    int decodeThreads = 0;
    // Pictures of fewer pixels are decoded by the reading thread itself.
    int64_t inlinePixels = int64_t(1) << 15;
    // When given, told what the read left of its budget, however it ended, so that work done
    // with the project afterwards (zmk render's view) is held to the same budget.
    ReadBudget* budgetLeft = nullptr;
};

// Reads a project into an empty project. Whatever the threads, the outcome is that of reading
// and decoding one chunk after the other: the first chunk in the file that fails decides it. A
// failure says at which byte offset (of the header or chunk that failed) where it is known:
// Refused, CorruptPicture (cause holds the decoder's words) or OutOfMemory. The project then holds
// what had been applied and the caller clears it. The observer's End comes however it ends.
Outcome ReadProject(QIODevice& device, Project& project, ProgressObserver* progress = nullptr,
                    const ReadOptions& options = {});

// Reads a project file only as far as stage 1's picture, for a thumbnail: the headers and the
// framing of every chunk before it are checked as ReadProject checks them, other chunks are
// passed over unread, and the picture's bytes are held to the same budget but not decoded.
// Refused when the file is, or has no stage or no picture for stage 1 before its end marker;
// picture is set only on success.
Outcome ReadStageOnePicture(QIODevice& device, StagePictureBytes& picture,
                            const ReadLimits& limits = {});

// Writes the project with a new file key, which goes to writtenKey on success. Fails at the
// first short write (WriteFailed), for a project without a stage, with more than the file can
// number or with a stage without its picture, and when memory runs out. The project is never
// changed: the caller that saved keeps the key.
Outcome WriteProject(QIODevice& device, const Project& project,
                     std::array<uint8_t, 2>* writtenKey = nullptr);
// The same with a given moment of saving (UTC), for reproducible output.
Outcome WriteProject(QIODevice& device, const Project& project, const QDateTime& nowUtc,
                     std::array<uint8_t, 2>* writtenKey = nullptr);
