#include "projectfile/ByteOrder.h"
#include "projectfile/Chunks.h"
#include "projectfile/PartsCollector.h"
#include "projectfile/ProjectFile.h"

#include <QBuffer>

#include <new>
#include <vector>

namespace {

constexpr int kVersion = 300;
// Stage numbers and the stage count are 16-bit fields.
constexpr size_t kMaxStages = 65535;

uint32_t RuleCode(int rule) { return rule == 1 ? 101 : rule == 2 ? 103 : 107; }

// The file's size, so that a memory buffer is allocated once, at its final size.
qint64 FileSize(const Project& project, const std::vector<MosaicBlock>& blocks) {
    qint64 total = 32 + 32 + 8 + 20 + 4;
    const FileSettings& s = project.Settings;
    total += s.AboutJpeg().size() + 24 + s.AboutText().size() + 16 + s.URL().size() + 13;
    for (size_t i = 0; i < project.Stages.size(); ++i) {
        const Stage& stage = *project.Stages[i];
        total += stage.JpegData().size() + 16 + stage.StageText().size() + 12;
        for (const auto& action : stage.ActionTexts())
            total += action->GetText().size() + 20;
        if (!blocks[i].bounds.IsEmpty())
            total += blocks[i].bytes.size() + 24;
    }
    return total;
}

bool WriteHeaders(QIODevice& device, const Project& project, const std::array<uint8_t, 2>& key,
                  const QDateTime& now) {
    const QDate date = now.date();

    uint8_t fileHeader[32] = {};
    PutBE16(fileHeader, kVersion);
    PutBE16(fileHeader + 2, uint32_t(project.Stages.size()));
    PutBE16(fileHeader + 4, uint32_t(date.year()));
    PutBE16(fileHeader + 8, RuleCode(project.Settings.Rules()));
    PutBE16(fileHeader + 12, uint32_t(date.month()));
    PutBE16(fileHeader + 14, project.Settings.Adult() ? 1 : 0);
    PutBE16(fileHeader + 20, uint32_t(date.day()));
    fileHeader[28] = key[0];
    fileHeader[29] = key[1];
    uint32_t sum = 0;
    for (int i = 0; i < 30; ++i)
        sum += fileHeader[i];
    PutBE16(fileHeader + 30, sum & 0xFFFF);
    if (!ChunkIo::Write(device, fileHeader, 32))
        return false;

    uint8_t identHeader[32] = {'Z', 'M', 'K', 'D', 'P', 'C', 'A', 'T'};
    PutBE32(identHeader + 8, uint32_t(now.toSecsSinceEpoch()));
    if (!ChunkIo::Write(device, identHeader, 32))
        return false;

    const Rect& picture = project.Stages.front()->GetPictureRect();
    uint8_t pictureSize[8];
    PutBE16(pictureSize, uint32_t(picture.top));
    PutBE16(pictureSize + 2, uint32_t(picture.left));
    PutBE16(pictureSize + 4, uint32_t(picture.bottom));
    PutBE16(pictureSize + 6, uint32_t(picture.right));
    return ChunkIo::Write(device, pictureSize, 8);
}

} // namespace

Outcome WriteProject(QIODevice& device, const Project& project,
                     std::array<uint8_t, 2>* writtenKey) {
    return WriteProject(device, project, QDateTime::currentDateTimeUtc(), writtenKey);
}

Outcome WriteProject(QIODevice& device, const Project& project, const QDateTime& nowUtc,
                     std::array<uint8_t, 2>* writtenKey) {
    using Failure = Outcome::Failure;
    const auto writeFailed = [] {
        return Outcome::Failed(Failure::WriteFailed, QStringLiteral("the device took fewer bytes "
                                                                    "than were written"));
    };
    // Without a stage there is no picture size; beyond 65535 the stage numbers no longer fit.
    if (project.Stages.empty())
        return Outcome::Failed(Failure::TooFewStages, QStringLiteral("there is no stage"));
    if (project.Stages.size() > kMaxStages)
        return Outcome::Failed(Failure::WriteFailed,
                               QStringLiteral("a file numbers at most %1 stages, not %2")
                                   .arg(kMaxStages)
                                   .arg(project.Stages.size()));
    if (const int at = project.FirstStageWithoutPicture(); at >= 0)
        return Outcome::Failed(Failure::StageWithoutPicture,
                               QStringLiteral("stage %1 has no picture").arg(at + 1));
    if (!device.isOpen() || !device.isWritable() || !device.seek(0))
        return Outcome::Failed(Failure::WriteFailed,
                               QStringLiteral("the device is not open for writing"));
    // The mosaic blocks are encoded first, each right after its bounds were found, while the
    // mask's bytes are still in the cache; they also give the file's size.
    std::vector<MosaicBlock> blocks(project.Stages.size());
    for (size_t i = 0; i < project.Stages.size(); ++i)
        if (!EncodeMosaicBlock(*project.Stages[i], blocks[i]))
            return Outcome::Failed(Failure::OutOfMemory,
                                   QStringLiteral("no memory for the mosaic of stage %1").arg(i + 1));
    if (auto* buffer = qobject_cast<QBuffer*>(&device)) {
        try {
            buffer->buffer().reserve(qsizetype(FileSize(project, blocks)));
        } catch (const std::bad_alloc&) {
            // Only a hint: the writes grow the buffer as they go.
        }
    }
    const QDateTime now = nowUtc.toUTC();
    // The key is the milliseconds of the moment of saving.
    std::array<uint8_t, 2> key;
    PutBE16(key.data(), uint32_t(now.time().msec()));

    // The small chunks are collected and the pictures' bytes only pointed to where the stages
    // keep them, so that the file is written in a few calls instead of a few for every stage.
    PartsCollector file(device);
    try {
        if (!WriteHeaders(file, project, key, now))
            return writeFailed();
        const FileSettings& settings = project.Settings;
        if (!WritePasswordChunk(settings, file, key) || !WriteAboutPictureChunk(settings, file) ||
            !WriteAboutTextChunk(settings, file) || !WriteUrlChunk(settings, file))
            return writeFailed();
        for (size_t i = 0; i < project.Stages.size(); ++i) {
            const Stage& stage = *project.Stages[i];
            const int position = int(i);
            if (!WriteStagePictureChunk(stage, file, position) ||
                !WriteStageTextChunk(stage, file, position) ||
                !WriteMosaicChunk(blocks[i], file, position) ||
                !WriteActionTextChunks(stage, file, position))
                return writeFailed();
        }
        const uint8_t endMarker[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        if (!ChunkIo::Write(file, endMarker, 4))
            return writeFailed();
    } catch (const std::bad_alloc&) {
        return Outcome::Failed(Failure::OutOfMemory, QStringLiteral("no memory for the file"));
    }
    if (!file.Finish())
        return writeFailed();
    if (writtenKey)
        *writtenKey = key;
    return {};
}
