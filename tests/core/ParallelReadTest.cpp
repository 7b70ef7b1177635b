// Reading with pictures decoded on worker threads must come out exactly as reading one chunk
// after the other: the same project, the same refusal or corrupt picture for the first chunk in the
// file that fails, and the same progress reports.
#include "JpegEdits.h"
#include "MemoryLimit.h"
#include "JpegFixtures.h"
#include "ProjectCompare.h"
#include "StageFixtures.h"
#include "ZmkBuilder.h"
#include "projectfile/PictureQueue.h"
#include "projectfile/ProjectFile.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

namespace {

using Fixtures::JpegKind;
using Fixtures::RecordingObserver;
using Fixtures::ZmkBuilder;

// inlinePixels is the size up to which the reading thread decodes a picture itself: 0 sends each
// one to the workers, the largest int64_t sends none.
ReadOptions Options(int threads, int64_t inlinePixels) {
    ReadOptions options;
    options.decodeThreads = threads;
    options.inlinePixels = inlinePixels;
    return options;
}

// Every picture decoded on the reading thread, one after the other.
const ReadOptions kOneByOne = Options(1, std::numeric_limits<int64_t>::max());

struct Way {
    const char* name;
    ReadOptions options;
};
// Every picture handed to the workers, however small, and the editor's own settings.
const std::vector<Way> kThreadedWays = {{"one worker", Options(1, 0)},
                                        {"two workers", Options(2, 0)},
                                        {"five workers", Options(5, 0)},
                                        {"defaults", ReadOptions()}};

struct ReadResult {
    bool read = false;
    // Set only for a picture that failed to decode; any other refusal leaves both read and corrupt
    // false.
    bool corrupt = false;
    QString cause; // the decoder's words for a corrupt picture
    Outcome error;
    QStringList progress;
};

// Reads the file with the given options and gathers everything the tests compare between two ways
// of reading: the outcome, the decoder's words and the progress reports in order.
ReadResult Read(const QByteArray& file, Project& project, const ReadOptions& options) {
    ReadResult outcome;
    RecordingObserver observer;
    outcome.read = Fixtures::ReadBytes(file, project, &outcome.error, &observer, options);
    outcome.corrupt = outcome.error.failure == Outcome::Failure::CorruptPicture;
    outcome.cause = outcome.error.cause;
    outcome.progress = observer.calls;
    return outcome;
}

// The seed changes the picture, so one that lands in the wrong stage does not pass for the right
// one.
QByteArray Pattern(int width, int height, int seed, JpegKind kind = JpegKind::Baseline) {
    return Fixtures::EncodeJpeg(Fixtures::PatternImage(width, height, seed), kind);
}

// A readable header, pixels cut short.
QByteArray Corrupt(int width, int height) {
    QByteArray jpeg = Pattern(width, height, 7);
    // The size in the header survives the cut, so the reader can accept the chunk and go on; the
    // failure only appears when a worker decodes the pixels.
    jpeg.truncate(jpeg.size() * 2 / 3);
    return jpeg;
}

// One block row of 4 bytes with only the first pixel set, for rectangles of 1 x 1.
const QByteArray kOnePixel = QByteArray::fromHex("80000000");
constexpr uint32_t kBothFlags = FileSettings::kShowOnLoadFlag | FileSettings::kRightOfMainFlag;

TEST(ParallelRead, GivesTheProjectOfAReadOneChunkAfterTheOther) {
    const QByteArray secondOfStage1 = Pattern(320, 240, 2, JpegKind::Progressive);
    const QByteArray laterAbout = Pattern(48, 40, 9);
    const QByteArray file =
        ZmkBuilder()
            .Headers(5)
            .Mosaic(1, Rect{0, 0, 1, 1}, kOnePixel) // before any picture: dropped
            .StagePicture(1, Pattern(300, 200, 1))
            .Mosaic(1, Rect{3, 3, 4, 4}, kOnePixel) // into the picture that is replaced
            .StagePicture(2, Fixtures::MakeJpeg(20, 10)) // small enough to stay inline
            .StagePicture(3, Pattern(256, 256, 3, JpegKind::Greyscale))
            .Mosaic(3, Rect{10, 20, 11, 21}, kOnePixel)
            .AboutPicture(0, Pattern(64, 64, 4), 64, 64)
            .StagePicture(1, secondOfStage1)
            .Mosaic(1, Rect{5, 6, 6, 7}, kOnePixel)
            .StageText(1, "text")
            .ActionText(1, Rect{1, 2, 30, 40}, "action")
            .StagePicture(4, Pattern(200, 150, 5, JpegKind::Arithmetic))
            .AboutPicture(kBothFlags, laterAbout, 48, 40)
            .Mosaic(5, Rect{0, 0, 1, 1}, kOnePixel) // stage 5 never gets a picture
            .End()
            .Pad()
            .Bytes();

    Project expected;
    const ReadResult one = Read(file, expected, kOneByOne);
    ASSERT_TRUE(one.read) << one.error.reason.toStdString();
    // What reading in file order means here.
    const Stage& stage1 = *expected.Stages[0];
    // The later picture for a stage replaces the earlier one.
    EXPECT_EQ(stage1.JpegData(), secondOfStage1);
    EXPECT_TRUE(stage1.Mask().Bit(5, 6));
    // This pixel was set in the first picture's mask and has to go with it, though a worker may
    // still have been decoding that picture when the block arrived.
    EXPECT_FALSE(stage1.Mask().Bit(3, 3));
    EXPECT_FALSE(stage1.Mask().Bit(0, 0));
    EXPECT_TRUE(expected.Stages[2]->Mask().Bit(10, 20));
    // Without a picture there is no mask, and the mosaic block for stage 5 is dropped without
    // failing the read.
    EXPECT_TRUE(expected.Stages[4]->Mask().IsNull());
    // The second about picture wins, together with its flags.
    EXPECT_EQ(expected.Settings.AboutJpeg(), laterAbout);
    EXPECT_EQ(expected.Settings.AppearFlags(), kBothFlags);

    for (const Way& way : kThreadedWays) {
        SCOPED_TRACE(way.name);
        // A few rounds, so that the workers finish in different orders.
        for (int round = 0; round < 3; ++round) {
            Project project;
            const ReadResult outcome = Read(file, project, way.options);
            ASSERT_TRUE(outcome.read) << outcome.error.reason.toStdString();
            // Joined into one string, so a mismatch prints both whole sequences.
            EXPECT_EQ(outcome.progress.join(u'|').toStdString(), one.progress.join(u'|').toStdString());
            EXPECT_EQ(Fixtures::DifferenceInFile(expected, project).toStdString(), "");
            for (size_t i = 0; i < project.Stages.size(); ++i) {
                // Compares the decoded pixels themselves, which is the part the workers produce.
                EXPECT_EQ(project.Stages[i]->ImageBuffer(), expected.Stages[i]->ImageBuffer());
                EXPECT_EQ(project.Stages[i]->ThumbNail(), expected.Stages[i]->ThumbNail());
                EXPECT_EQ(project.Stages[i]->GetPictureRect(), expected.Stages[i]->GetPictureRect());
            }
            EXPECT_EQ(project.Settings.AboutImage(), expected.Settings.AboutImage());
        }
    }
}

// Each case builds its file and says at which offset the first failing chunk starts.
struct FailureCase {
    const char* name;
    std::function<QByteArray(qint64& failingOffset)> build;
    // True if the failure must be a corrupt picture, false if it must be a refusal.
    bool corrupt;
};

const std::vector<FailureCase> kFailureCases = {
    {"the first of two corrupt pictures",
     [](qint64& at) {
         ZmkBuilder b;
         b.Headers(4).StagePicture(1, Pattern(300, 200, 1));
         // The size of the file so far is the offset of the next chunk, so it has to be taken just
         // before that chunk is added. This is why the chain of calls is broken here.
         at = b.Size();
         b.StagePicture(2, Corrupt(400, 300)).StagePicture(3, Pattern(300, 200, 3));
         return b.StagePicture(4, Corrupt(400, 300)).End().Pad().Bytes();
     },
     true},
    {"a corrupt picture, then one that is cut short before its size is known",
     [](qint64& at) {
         ZmkBuilder b;
         b.Headers(2);
         at = b.Size();
         b.StagePicture(1, Corrupt(400, 300));
         // Four bytes give no picture size, so the reader can find this fault at once while a
         // worker is still decoding stage 1. The earlier chunk must still be the one reported.
         return b.StagePicture(2, QByteArray::fromHex("FFD8FFE0")).End().Pad().Bytes();
     },
     true},
    {"a corrupt picture before a chunk that is refused",
     [](qint64& at) {
         ZmkBuilder b;
         b.Headers(3);
         at = b.Size();
         b.StagePicture(1, Corrupt(400, 300)).StagePicture(2, Pattern(300, 200, 2));
         // There are only three stages, so the reader refuses this text itself, possibly before
         // the corrupt picture ahead of it has been decoded.
         return b.StageText(9, "no such stage").End().Pad().Bytes();
     },
     true},
    {"a refused chunk before a corrupt picture",
     [](qint64& at) {
         ZmkBuilder b;
         b.Headers(3).StagePicture(1, Pattern(300, 200, 1));
         at = b.Size();
         // The opposite order: the refusal comes first in the file, so the corrupt picture behind
         // it must not change the answer.
         b.StageText(9, "no such stage");
         return b.StagePicture(2, Corrupt(400, 300)).End().Pad().Bytes();
     },
     false},
    {"a large corrupt picture before a small corrupt one",
     [](qint64& at) {
         ZmkBuilder b;
         b.Headers(2);
         at = b.Size();
         b.StagePicture(1, Corrupt(600, 400));
         // With 2,400 pixels against 240,000, this one can fail well before the large one is done;
         // time must not decide which is reported.
         return b.StagePicture(2, Corrupt(60, 40)).End().Pad().Bytes();
     },
     true},
    {"a picture too large to hold, then a mosaic and a picture for its stage",
     [](qint64& at) {
         ZmkBuilder b;
         b.Headers(1);
         at = b.Size();
         b.StagePicture(1, Fixtures::WithAnnouncedSize(Fixtures::MakeJpeg(16, 8), 70000, 8));
         // Both chunks are for the stage whose picture has just failed; neither may hide that
         // failure or put another in its place.
         b.Mosaic(1, Rect{0, 0, 1, 1}, kOnePixel).StagePicture(1, Pattern(300, 200, 1));
         return b.End().Pad().Bytes();
     },
     true},
    {"a corrupt picture replaced by a good one",
     [](qint64& at) {
         ZmkBuilder b;
         b.Headers(1);
         at = b.Size();
         b.StagePicture(1, Corrupt(400, 300));
         // Replacing the picture does not excuse it: read in order, the first one has already
         // failed.
         return b.StagePicture(1, Pattern(400, 300, 1)).End().Pad().Bytes();
     },
     true},
    {"a corrupt about picture before a corrupt stage picture",
     [](qint64& at) {
         ZmkBuilder b;
         b.Headers(1);
         at = b.Size();
         // About pictures and stage pictures have to be judged in one common file order, not each
         // kind by itself.
         b.AboutPicture(0x00010000, Corrupt(300, 300), 300, 300);
         return b.StagePicture(1, Corrupt(400, 300)).End().Pad().Bytes();
     },
     true},
    {"a corrupt picture in a file without an end marker",
     [](qint64& at) {
         ZmkBuilder b;
         b.Headers(2);
         at = b.Size();
         // Whatever the reader makes of the missing end, the corrupt picture lies earlier in the
         // file and decides.
         return b.StagePicture(1, Corrupt(400, 300)).StagePicture(2, Pattern(300, 200, 2)).Bytes();
     },
     true},
};

TEST(ParallelRead, TheFirstChunkInTheFileThatFailsDecides) {
    for (const FailureCase& c : kFailureCases) {
        SCOPED_TRACE(c.name);
        // No chunk starts at -1, so a case that forgot to set the offset would fail.
        qint64 at = -1;
        const QByteArray file = c.build(at);
        Project reference;
        const ReadResult one = Read(file, reference, kOneByOne);
        ASSERT_FALSE(one.read);
        EXPECT_EQ(one.corrupt, c.corrupt);
        EXPECT_EQ(one.error.offset, at);
        EXPECT_EQ(one.error.failure,
                  c.corrupt ? Outcome::Failure::CorruptPicture : Outcome::Failure::Refused);
        if (one.corrupt) {
            // Named like every refusal, ending in the decoder's own words.
            EXPECT_FALSE(one.cause.isEmpty());
            EXPECT_TRUE(one.error.reason.endsWith(one.cause)) << one.error.reason.toStdString();
        }
        // The end is reported after a failure too.
        EXPECT_EQ(one.progress.last(), QStringLiteral("end"));

        for (const Way& way : kThreadedWays) {
            SCOPED_TRACE(way.name);
            for (int round = 0; round < 3; ++round) {
                Project project;
                const ReadResult outcome = Read(file, project, way.options);
                EXPECT_FALSE(outcome.read);
                EXPECT_EQ(outcome.corrupt, one.corrupt);
                EXPECT_EQ(outcome.cause, one.cause);
                EXPECT_EQ(outcome.error.failure, one.error.failure);
                EXPECT_EQ(outcome.error.offset, one.error.offset);
                // The full wording must match as well, so a user sees the same message whatever
                // the number of threads.
                EXPECT_EQ(outcome.error.reason, one.error.reason);
                // The reading may have gone on while the failed picture was being decoded.
                ASSERT_GE(outcome.progress.size(), one.progress.size());
                // Leaves out the closing "end" of the one-by-one read and compares the rest as a
                // prefix. If that read reported a, b, end, then a, b, c, end is accepted here, but
                // a, c, end is not.
                EXPECT_EQ(outcome.progress.mid(0, one.progress.size() - 1).join(u'|').toStdString(),
                          one.progress.mid(0, one.progress.size() - 1).join(u'|').toStdString());
                EXPECT_EQ(outcome.progress.last(), QStringLiteral("end"));
            }
        }
    }
}

TEST(ParallelRead, WhereNoThreadCanBeStartedThePicturesAreDecodedByTheReader) {
    const QByteArray file = ZmkBuilder()
                                .Headers(3)
                                .StagePicture(1, Pattern(200, 200, 1))
                                .Mosaic(1, Rect{3, 3, 4, 4}, kOnePixel)
                                .StagePicture(2, Pattern(180, 200, 2))
                                .StagePicture(3, Pattern(200, 160, 3))
                                .End()
                                .Pad()
                                .Bytes();
    Project expected;
    ASSERT_TRUE(Read(file, expected, kOneByOne).read);

    // The callback reports by number: 0 for the same project, 1 for a failed read, 2 for a
    // different project, 10 if threads could still be started.
    const int status = Fixtures::InChildWithLimitedMemory(size_t(4) << 20, [&] {
        // Every thread that can still be had, on stacks left over from earlier threads, is
        // taken and held, so that the reader can start none.
        std::mutex mutex;
        std::condition_variable released;
        bool release = false;
        std::vector<std::thread> held;
        bool refused = false;
        try {
            // With room set aside first, the vector never grows in the loop, so an exception there
            // comes from starting a thread and not from moving the list.
            held.reserve(64);
            while (held.size() < 64) {
                held.emplace_back([&] {
                    std::unique_lock<std::mutex> lock(mutex);
                    // The condition is checked under the lock, so neither a spurious wake-up nor a
                    // thread that gets here after the release goes wrong.
                    released.wait(lock, [&] { return release; });
                });
            }
        } catch (const std::exception&) {
            // Running out of threads is what the test needs, so the exception is noted and the
            // threads already started stay held.
            refused = true;
        }
        Project project;
        // Asks for two workers and no inline decoding, so each picture would go to a worker if one
        // could be started.
        const ReadResult outcome = Read(file, project, Options(2, 0));
        {
            // Set under the mutex, so no thread can see false and then miss the notification.
            std::lock_guard<std::mutex> lock(mutex);
            release = true;
        }
        released.notify_all();
        // Every return comes after this loop, because destroying a std::thread that has not been
        // joined ends the process.
        for (auto& thread : held)
            thread.join();
        // All 64 threads started, so the read did not run under the condition being tested and its
        // result says nothing.
        if (!refused)
            return 10;
        if (!outcome.read)
            return 1;
        return Fixtures::DifferenceInFile(expected, project).isEmpty() ? 0 : 2;
    });
    ASSERT_NE(status, 10) << "threads could still be started under the limit";
    EXPECT_EQ(status, 0);
}

TEST(PictureQueue, HoldsAFewPicturesAtMostAndHandsThemOverInFileOrder) {
    // Three times what the queue may hold, so adding pictures has to hand earlier ones over along
    // the way.
    constexpr int kStages = 12;
    Project project;
    std::vector<QByteArray> jpegs;
    for (int i = 0; i < kStages; ++i) {
        project.Stages.push_back(std::make_unique<Stage>());
        // Each width is different, which ties a picture to its stage in the checks below.
        jpegs.push_back(Pattern(200 + i, 100, i));
    }
    PictureQueue queue(project, 2, 0);
    // Two workers allow four pictures in the queue.
    EXPECT_EQ(queue.MostQueued(), 4u);
    for (int i = 0; i < kStages; ++i) {
        Stage& stage = *project.Stages[size_t(i)];
        // The first argument rises with each picture like a chunk's offset in a file, and the size
        // given must be that of the JPEG.
        ASSERT_TRUE(queue.AddStagePicture(100 * i, QStringLiteral("no memory"), stage, jpegs[size_t(i)],
                                          {200 + i, 100}));
        EXPECT_LE(queue.Queued(), queue.MostQueued());
        // A block for the stage goes into the new picture's mask, handed over or not.
        ASSERT_EQ(queue.MaskOf(stage).Width(), 200 + i);
        // A mask of 8 x 1 serves as the block: its 4 bytes have the same layout, with only the
        // first pixel set.
        MosaicMask bit(8, 1);
        bit.SetBit(0, 0, true);
        // Goes through the queue and not to the stage, whose own mask may still belong to an
        // earlier state while its picture waits. The pixel differs for each stage.
        ASSERT_TRUE(queue.ApplyMosaicBlock(stage, bit.Bits(), bit.Size(), {i, 1, i + 1, 2}));
    }
    // Finish hands over the pictures still waiting, so the stages may be looked at only after it;
    // nothing is queued afterwards.
    EXPECT_TRUE(queue.Finish().Ok()) << "no picture failed";
    EXPECT_EQ(queue.Queued(), 0u);
    for (int i = 0; i < kStages; ++i) {
        const Stage& stage = *project.Stages[size_t(i)];
        EXPECT_EQ(stage.JpegData(), jpegs[size_t(i)]);
        EXPECT_EQ(stage.ImageBuffer().width(), 200 + i);
        // The block applied while the picture was perhaps still queued must have arrived in the
        // stage along with it.
        EXPECT_TRUE(stage.Mask().Bit(i, 1));
    }
}

} // namespace
