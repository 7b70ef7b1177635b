#include "projectfile/ByteOrder.h"
#include "projectfile/Chunks.h"
#include "projectfile/ProjectFile.h"

#include <cstring>
#include <exception>
#include <new>

namespace {

constexpr qint64 kMacBinarySize = 128;
constexpr qint64 kHeaderSize = 32;
constexpr int kMinVersion = 300;

// Ends the observer's report however the chunk loop ends.
class ProgressGuard {
public:
    ProgressGuard(ProgressObserver* observer, qint64 size) : observer_(observer) {
        if (observer_)
            observer_->Begin(size);
    }
    ~ProgressGuard() {
        if (observer_)
            observer_->End();
    }
    ProgressGuard(const ProgressGuard&) = delete;
    ProgressGuard& operator=(const ProgressGuard&) = delete;
    void Position(qint64 position) {
        if (observer_)
            observer_->Position(position);
    }

private:
    ProgressObserver* observer_;
};

class Reader {
public:
    Reader(QIODevice& device, Project& project, ProgressObserver* progress,
           const ReadOptions& options)
        : device_(device), project_(project), progress_(progress), options_(options),
          budget_(device.size(), options.limits) {}

    // Makes Run read only as far as stage 1's first picture, whose bytes go to picture
    // undecoded; every other chunk before it is passed over as one of an unknown type is.
    void StopAtStageOnePicture(StagePictureBytes& picture) { stageOnePicture_ = &picture; }

    bool Run();
    // Why Run failed; the offset of the header or chunk that failed, when known.
    const Outcome& Failure() const { return failure_; }

private:
    bool Fail(const Outcome& failure) {
        failure_ = failure;
        return false;
    }
    bool Fail(qint64 offset, const QString& reason) { return Fail(Refusal(reason, offset)); }
    static Outcome Refusal(const QString& reason, qint64 offset) {
        return Outcome::Failed(Outcome::Failure::Refused, reason, offset);
    }
    bool ReadHeaders();
    bool ReadChunks();
    // The chunks up to the end marker; the refusal that stopped them, if any.
    Outcome ReadChunkList(ProgressGuard& progress, PictureQueue& pictures);
    Outcome ReadChunk(qint64 start, uint32_t type, uint32_t length, PictureQueue& pictures);
    qint64 Remaining() const { return size_ - device_.pos(); }

    QIODevice& device_;
    Project& project_;
    ProgressObserver* progress_;
    Outcome failure_;
    const ReadOptions& options_;
    ReadBudget budget_;
    qint64 size_ = 0;
    qint64 chunkStart_ = 0;
    StagePictureBytes* stageOnePicture_ = nullptr;
};

bool Reader::Run() {
    if (!device_.isOpen() || !device_.isReadable())
        return Fail(0, QStringLiteral("The device is not open for reading"));
    if (device_.isSequential())
        return Fail(0, QStringLiteral("The device cannot seek"));
    size_ = device_.size();
    struct TellBudget {
        const Reader& reader;
        ~TellBudget() {
            if (reader.options_.budgetLeft)
                *reader.options_.budgetLeft = reader.budget_;
        }
    } tell{*this};
    return ReadHeaders() && ReadChunks();
}

bool Reader::ReadHeaders() {
    uint8_t prefix[kMacBinarySize] = {};
    if (!device_.seek(0) || device_.read(reinterpret_cast<char*>(prefix), kMacBinarySize) != kMacBinarySize)
        return Fail(0, QStringLiteral("The file is shorter than 128 bytes"));
    qint64 at = kMacBinarySize;
    // A MacBinary prefix names the creator "ZMKM" at bytes 69 to 72; otherwise the file starts
    // with its header.
    if (std::memcmp(prefix + 69, "ZMKM", 4) != 0) {
        at = 0;
        if (!device_.seek(0))
            return Fail(0, QStringLiteral("The device cannot seek"));
    }

    uint8_t fileHeader[kHeaderSize];
    if (!ChunkIo::Read(device_, fileHeader, kHeaderSize))
        return Fail(at, QStringLiteral("The file header is cut short"));
    const int version = GetBE16(fileHeader);
    if (version < kMinVersion)
        return Fail(at, QStringLiteral("Version %1 is older than %2").arg(version).arg(kMinVersion));
    project_.Settings.SetAdult(GetBE16(fileHeader + 14) != 0);
    project_.FileKey = {fileHeader[28], fileHeader[29]};
    const int ruleCode = GetBE16(fileHeader + 8);
    project_.Settings.SetRule(ruleCode == 101 ? 1 : ruleCode == 103 ? 2 : 0);

    at += kHeaderSize;
    uint8_t identHeader[kHeaderSize];
    if (!ChunkIo::Read(device_, identHeader, kHeaderSize))
        return Fail(at, QStringLiteral("The second file header is cut short"));
    if (std::memcmp(identHeader, "ZMKD", 4) != 0)
        return Fail(at, QStringLiteral("The file does not carry the mark \"ZMKD\""));

    // At most 65535 empty stages: cheap, as an empty stage holds no picture or mask yet.
    const int count = GetBE16(fileHeader + 2);
    if (stageOnePicture_ && count == 0)
        return Fail(0, QStringLiteral("The file has no stages"));
    project_.Stages.reserve(project_.Stages.size() + size_t(count));
    for (int i = 0; i < count; ++i)
        project_.Stages.push_back(std::make_unique<Stage>());

    // The picture size block is ignored, and so is how much of it arrived.
    uint8_t pictureSize[8];
    device_.read(reinterpret_cast<char*>(pictureSize), std::min<qint64>(8, std::max<qint64>(Remaining(), 0)));
    return true;
}

bool Reader::ReadChunks() {
    ProgressGuard progress(progress_, size_);
    PictureQueue pictures(project_, options_.decodeThreads, options_.inlinePixels);
    Outcome refusal;
    try {
        refusal = ReadChunkList(progress, pictures);
    } catch (const std::bad_alloc&) {
        refusal = Refusal(QStringLiteral("Out of memory"), chunkStart_);
    }
    // Every picture still being decoded lies before whatever stopped the read, so a picture that
    // failed is the failure to report.
    if (const Outcome failed = pictures.Finish(); !failed)
        return Fail(failed);
    if (!refusal)
        return Fail(refusal);
    return true;
}

Outcome Reader::ReadChunkList(ProgressGuard& progress, PictureQueue& pictures) {
    for (;;) {
        const qint64 start = chunkStart_ = device_.pos();
        progress.Position(start);
        uint8_t head[8] = {};
        const qint64 got = device_.read(reinterpret_cast<char*>(head), 8);
        if (got < 2)
            return Refusal(QStringLiteral("The file ends without an end marker"), start);
        const uint32_t type = uint32_t(GetBE32(head));
        if (got >= 4 && type == ChunkType::EndMarker)
            return stageOnePicture_ ? Refusal(QStringLiteral("Stage 1 has no picture"), start)
                                    : Outcome();
        if (got < 8)
            return Refusal(QStringLiteral("The chunk head is cut short"), start);
        if (Outcome read = ReadChunk(start, type, uint32_t(GetBE32(head + 4)), pictures); !read)
            return read;
        if (stageOnePicture_ && stageOnePicture_->found)
            return {};
    }
}

Outcome Reader::ReadChunk(qint64 start, uint32_t type, uint32_t length, PictureQueue& pictures) {
    // The offset travels beside the reason, so the reason does not repeat it.
    const auto chunkError = [&](const QString& reason) { return Refusal(reason, start); };
    bool (*reader)(ChunkInput&) = nullptr;
    switch (type) {
    case ChunkType::StagePicture: reader = ReadStagePictureChunk; break;
    case ChunkType::Mosaic: reader = ReadMosaicChunk; break;
    case ChunkType::AboutPicture: reader = ReadAboutPictureChunk; break;
    case ChunkType::AboutText: reader = ReadAboutTextChunk; break;
    case ChunkType::StageText: reader = ReadStageTextChunk; break;
    case ChunkType::ActionText: reader = ReadActionTextChunk; break;
    case ChunkType::Url: reader = ReadUrlChunk; break;
    case ChunkType::Password: reader = ReadPasswordChunk; break;
    default: break;
    }
    if (stageOnePicture_ && type != ChunkType::StagePicture)
        reader = nullptr;

    // Every length is held against the bytes the file still has before anything is allocated.
    qint64 payload = 0;
    if (type == ChunkType::Password) {
        payload = kPasswordPayload;
    } else {
        if (length < 4)
            return chunkError(QStringLiteral("Chunk type 0x%1 has the length %2, below 4")
                                  .arg(type, 0, 16)
                                  .arg(length));
        payload = qint64(length) - 4;
    }
    if (payload > Remaining())
        return chunkError(QStringLiteral("Chunk type 0x%1 runs past the end of the file")
                              .arg(type, 0, 16));

    if (!reader) {
        // A chunk of another type is passed over without reading it.
        if (!device_.seek(device_.pos() + payload))
            return chunkError(QStringLiteral("The device cannot seek"));
        return {};
    }
    ChunkInput in{device_, project_, start, length, budget_, pictures, {}};
    if (stageOnePicture_ ? !ReadStagePictureBytes(in, 1, *stageOnePicture_) : !reader(in))
        return chunkError(in.reason);
    return {};
}

} // namespace

namespace {

Outcome Read(Reader& reader) {
    bool read = false;
    try {
        read = reader.Run();
    } catch (const std::bad_alloc&) {
        return Outcome::Failed(Outcome::Failure::OutOfMemory, QStringLiteral("out of memory"),
                               reader.Failure().offset);
    }
    if (read)
        return {};
    Outcome failed = reader.Failure();
    if (failed.failure == Outcome::Failure::CorruptPicture && failed.cause.isEmpty())
        failed.cause = failed.reason; // the decoder's words
    if (failed.Ok())
        failed.failure = Outcome::Failure::Refused;
    if (failed.reason.isEmpty())
        failed.reason = QStringLiteral("refused");
    return failed;
}

} // namespace

Outcome ReadProject(QIODevice& device, Project& project, ProgressObserver* progress,
                    const ReadOptions& options) {
    Reader reader(device, project, progress, options);
    return Read(reader);
}

Outcome ReadStageOnePicture(QIODevice& device, StagePictureBytes& picture,
                            const ReadLimits& limits) {
    // The stages the header announces are made, empty, so that every chunk is held to the
    // same rules as when the whole file is read.
    Project project;
    ReadOptions options;
    options.limits = limits;
    Reader reader(device, project, nullptr, options);
    StagePictureBytes found;
    reader.StopAtStageOnePicture(found);
    const Outcome read = Read(reader);
    if (read)
        picture = std::move(found);
    return read;
}
