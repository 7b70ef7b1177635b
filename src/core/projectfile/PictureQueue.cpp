#include "projectfile/PictureQueue.h"

#include "FreshPages.h"
#include "stage/PictureRaster.h"

#include <QThread>

#include <algorithm>
#include <exception>
#include <new>

namespace {

QString NoMemoryFor(const JpegSize2D& size) {
    return QStringLiteral("no memory for its picture of %1 x %2 pixels")
        .arg(size.width)
        .arg(size.height);
}

} // namespace

struct PictureQueue::Job {
    qint64 offset = 0;
    // The chunk and stage every refusal of this picture starts with.
    QString where;
    QString noMemory;
    bool about = false;
    Stage* stage = nullptr;
    uint32_t flags = 0;
    QByteArray jpeg;
    // The stage's new mask, which the mosaic blocks after the picture go into until it is
    // handed over. Only the reading thread touches it.
    MosaicMask mask;
    // Made ahead for the picture when its header gave its size; null when there was no memory
    // for it then (decoding tries again and says so).
    QImage raster;
    // Whether the raster's pages are in. Whichever thread holds the job alone brings them in
    // at once before decoding: the reading thread while it would otherwise wait for a worker,
    // else the worker that decodes it.
    bool pagesIn = false;
    // Set by whichever thread decoded the picture, under the queue's mutex when a worker did.
    bool finished = false;
    Stage::DecodedPicture picture;
    // Failed with CorruptPicture for corrupt picture data, Refused otherwise.
    Outcome outcome;

    void Run() {
        try {
            Outcome decoded;
            if (about) {
                picture.jpeg = std::move(jpeg);
                decoded =
                    JpegPicture::Decode(reinterpret_cast<const uint8_t*>(picture.jpeg.constData()),
                                        size_t(picture.jpeg.size()), picture.image);
            } else {
                BringPagesIn();
                decoded = Stage::DecodePicture(std::move(jpeg), picture, std::move(raster));
            }
            if (decoded.failure == Outcome::Failure::CorruptPicture)
                // Named like every other refusal; the decoder's own words stay the cause.
                outcome = Outcome::Failed(Outcome::Failure::CorruptPicture, where + decoded.reason,
                                          offset, decoded.reason);
            else if (!decoded)
                // Its header was read before: what fails now is memory.
                outcome = Outcome::Failed(Outcome::Failure::Refused, noMemory, offset);
        } catch (const std::bad_alloc&) {
            outcome = Outcome::Failed(Outcome::Failure::Refused, noMemory, offset);
        } catch (const std::exception& e) {
            // Nothing else is thrown today; on a worker it would end the program.
            outcome = Outcome::Failed(Outcome::Failure::CorruptPicture,
                                      where + QString::fromLocal8Bit(e.what()), offset,
                                      QString::fromLocal8Bit(e.what()));
        }
        jpeg = {};
        raster = {};
    }

    void BringPagesIn() {
        if (!pagesIn && !raster.isNull())
            PrefaultFreshPages(raster.bits(), size_t(raster.sizeInBytes()));
        pagesIn = true;
    }
};

PictureQueue::PictureQueue(Project& project, int threads, int64_t inlinePixels)
    : project_(project), threads_(threads > 0 ? threads : std::max(1, QThread::idealThreadCount())),
      inlinePixels_(inlinePixels), window_(size_t(2 * threads_)) {}

PictureQueue::~PictureQueue() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        waiting_.clear();
    }
    wake_.notify_all();
    for (auto& worker : workers_)
        worker.join();
}

bool PictureQueue::AddStagePicture(qint64 offset, const QString& where, Stage& stage,
                                   QByteArray jpeg, const JpegSize2D& size) {
    auto job = std::make_unique<Job>();
    job->offset = offset;
    job->where = where;
    job->noMemory = where + NoMemoryFor(size);
    job->stage = &stage;
    job->jpeg = std::move(jpeg);
    // A picture beyond the size limits gets no mask: decoding it only raises the error that
    // says so.
    if (size.width <= kMaxPictureSide && size.height <= kMaxPictureSide &&
        int64_t(size.width) * size.height <= kMaxPicturePixels) {
        try {
            job->mask = MosaicMask(size.width, size.height, storage_);
            job->raster = NewPictureRaster(size.width, size.height);
        } catch (const std::bad_alloc&) {
            job->outcome = Outcome::Failed(Outcome::Failure::Refused, job->noMemory, offset);
            job->finished = true;
        }
    }
    return Submit(std::move(job), int64_t(size.width) * size.height);
}

bool PictureQueue::AddAboutPicture(qint64 offset, const QString& where, QByteArray jpeg,
                                   uint32_t flags, const JpegSize2D& size) {
    auto job = std::make_unique<Job>();
    job->offset = offset;
    job->where = where;
    job->noMemory = where + NoMemoryFor(size);
    job->about = true;
    job->flags = flags;
    job->jpeg = std::move(jpeg);
    return Submit(std::move(job), int64_t(size.width) * size.height);
}

const MosaicMask& PictureQueue::MaskOf(const Stage& stage) const {
    const auto it = latest_.find(&stage);
    return it != latest_.end() ? it->second->mask : stage.Mask();
}

bool PictureQueue::ApplyMosaicBlock(Stage& stage, const uint8_t* bytes, int64_t size,
                                    const Rect& rect) {
    const auto it = latest_.find(&stage);
    if (it != latest_.end())
        return it->second->mask.ApplyBlock(bytes, size, rect);
    return stage.ApplyMosaicBlock(bytes, size, rect);
}

bool PictureQueue::Submit(std::unique_ptr<Job> job, int64_t pixels) {
    // What is done already goes to the project now, so that the queue holds only work.
    while (!jobs_.empty() && HandOverOldest(false)) {
    }
    while (jobs_.size() >= window_) {
        if (BringPagesInWhileWaiting())
            continue;
        if (!HandOverOldest(true))
            return false;
    }
    if (firstFailure_ != kNoFailure)
        return false;

    Job* raw = job.get();
    jobs_.push_back(std::move(job));
    if (!raw->about)
        latest_[raw->stage] = raw;
    if (raw->finished) { // failed before it could be queued
        NoteFailure(raw->offset);
        return false;
    }
    if (pixels >= inlinePixels_ && StartWorkers() && HandToWorkers(raw))
        return true;
    // No worker sees this job, so it needs no lock.
    raw->Run();
    raw->finished = true;
    if (raw->outcome.Ok())
        return true;
    NoteFailure(raw->offset);
    return false;
}

void PictureQueue::NoteFailure(qint64 offset) {
    qint64 first = firstFailure_;
    while (offset < first && !firstFailure_.compare_exchange_weak(first, offset)) {
    }
}

bool PictureQueue::StartWorkers() {
    if (!workersTried_) {
        workersTried_ = true;
        try {
            workers_.reserve(size_t(threads_));
            for (int i = 0; i < threads_; ++i)
                workers_.emplace_back([this] { Work(); });
        } catch (const std::exception&) {
            // Fewer workers, or none: what none can take is decoded on the reading thread.
        }
    }
    return !workers_.empty();
}

bool PictureQueue::HandToWorkers(Job* job) {
    try {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_.push_back(job);
    } catch (const std::bad_alloc&) {
        return false; // then it is decoded here, rather than waited for in vain
    }
    wake_.notify_one();
    return true;
}

void PictureQueue::Work() {
    for (;;) {
        Job* job = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (waiting_.empty())
                return;
            job = waiting_.front();
            waiting_.pop_front();
        }
        RunAndFinish(*job);
    }
}

void PictureQueue::RunAndFinish(Job& job) {
    // Nothing after a picture that failed is used.
    if (job.offset < firstFailure_)
        job.Run();
    if (!job.outcome.Ok())
        NoteFailure(job.offset);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job.finished = true;
    }
    done_.notify_all();
}

bool PictureQueue::BringPagesInWhileWaiting() {
    // Zeroing a raster's fresh pages costs about what decoding it does on a virtual machine.
    // Left to the workers alone, they zero at the same time on every core, which costs a tenth
    // more; done by the reading thread alone, it holds up the workers. So the reading thread
    // zeroes while it would wait anyway: the picture that the workers will come to last, taken
    // out of their reach meanwhile.
    Job* job = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // One waiting picture at least is left for a worker that comes free meanwhile.
        if (jobs_.front()->finished || waiting_.size() < 2)
            return false;
        const auto it = std::find_if(waiting_.rbegin(), waiting_.rend(), [](const Job* waiting) {
            return !waiting->pagesIn && !waiting->about;
        });
        if (it == waiting_.rend())
            return false;
        job = *it;
        waiting_.erase(std::next(it).base());
    }
    job->BringPagesIn();
    try {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_.push_back(job);
    } catch (const std::bad_alloc&) {
        // No room to give it back: decoded here, rather than waited for in vain.
        RunAndFinish(*job);
        return true;
    }
    wake_.notify_one();
    return true;
}

bool PictureQueue::HandOverOldest(bool wait) {
    Job& job = *jobs_.front();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wait)
            done_.wait(lock, [&] { return job.finished; });
        else if (!job.finished)
            return false;
    }
    if (!job.outcome.Ok())
        return false;
    if (job.about) {
        project_.Settings.TakeAboutPicture(std::move(job.picture.jpeg),
                                           std::move(job.picture.image), job.flags);
    } else if (const auto it = latest_.find(job.stage); it != latest_.end() && it->second == &job) {
        job.stage->TakePicture(std::move(job.picture), std::move(job.mask));
        latest_.erase(it);
    }
    // A stage picture that a later one of the same stage replaced is dropped, with its mask.
    jobs_.pop_front();
    return true;
}

Outcome PictureQueue::Finish() {
    while (!jobs_.empty())
        if (!HandOverOldest(true))
            return jobs_.front()->outcome;
    return {};
}
