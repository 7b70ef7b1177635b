#pragma once

#include "HugePageSlab.h"
#include "Outcome.h"
#include "Project.h"
#include "stage/JpegPicture.h"
#include "stage/Stage.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

// Decodes the pictures of a file on worker threads while the reading goes on through the chunks,
// and hands each result to its stage or to the settings in file order, on the reading thread.
// A stage whose new picture is still being decoded already has its new mask here, so that the
// mosaic blocks after the picture go into it at once. At most twice as many pictures as there
// are workers are queued; once one fails, no more are taken, and Finish() reports the first
// failure in file order.
class PictureQueue {
public:
    // threads: decoding threads, 0 for one per core. Pictures of fewer than inlinePixels pixels
    // are decoded on the calling thread, where handing them over would cost more than it saves.
    PictureQueue(Project& project, int threads, int64_t inlinePixels);
    // Waits for the decodings already running; every result not handed over is dropped.
    ~PictureQueue();
    PictureQueue(const PictureQueue&) = delete;
    PictureQueue& operator=(const PictureQueue&) = delete;

    // Queues the picture of the chunk at offset, whose header gave size. where starts every
    // refusal of it ("ChunkStagePicture: stage 5: "). False when this picture or an earlier one
    // has failed: Finish() then tells which.
    bool AddStagePicture(qint64 offset, const QString& where, Stage& stage, QByteArray jpeg,
                         const JpegSize2D& size);
    bool AddAboutPicture(qint64 offset, const QString& where, QByteArray jpeg, uint32_t flags,
                         const JpegSize2D& size);

    // Where the pictures' bytes are made, beside the masks this queue makes for them.
    HugePageSlab& PictureStorage() { return storage_; }
    // Where a mosaic block of the stage goes: the mask of its picture still being decoded, else
    // the stage's own.
    const MosaicMask& MaskOf(const Stage& stage) const;
    // Applies a block to that mask (see MosaicMask::ApplyBlock).
    bool ApplyMosaicBlock(Stage& stage, const uint8_t* bytes, int64_t size, const Rect& rect);

    // Waits for every queued picture and hands the results over in file order, up to the first
    // that failed, which it returns with its chunk's offset: CorruptPicture for an error to be
    // raised (corrupt pixels, a picture too large to hold; the decoder's words are its cause),
    // Refused otherwise.
    Outcome Finish();

    // How many pictures are queued and not yet handed over, and how many may be.
    size_t Queued() const { return jobs_.size(); }
    size_t MostQueued() const { return window_; }

private:
    struct Job;
    bool Submit(std::unique_ptr<Job> job, int64_t pixels);
    bool StartWorkers();
    // False when the job could not be queued for the workers.
    bool HandToWorkers(Job* job);
    // Brings in the pages of a waiting picture's raster, unless the oldest job is finished or
    // none is left to do; true when it did.
    bool BringPagesInWhileWaiting();
    // Hands over the oldest job's result, waiting for it when wait is set. False when it is not
    // finished (and not waited for) or failed; it then stays queued.
    bool HandOverOldest(bool wait);
    void Work();
    // Decodes a job taken from the workers' queue (unless an earlier picture failed) and tells
    // whoever waits for it.
    void RunAndFinish(Job& job);
    void NoteFailure(qint64 offset);

    Project& project_;
    HugePageSlab storage_;
    int threads_;
    int64_t inlinePixels_;
    size_t window_;
    std::deque<std::unique_ptr<Job>> jobs_; // in file order
    // For each stage with a picture queued, its latest one: the one whose mask is in use.
    std::unordered_map<const Stage*, Job*> latest_;
    // The offset of the first picture in the file known to have failed.
    static constexpr qint64 kNoFailure = std::numeric_limits<qint64>::max();
    std::atomic<qint64> firstFailure_{kNoFailure};

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Job*> waiting_; // queued for the workers, not yet started
    bool stopping_ = false;
    bool workersTried_ = false;
    std::vector<std::thread> workers_;
};
