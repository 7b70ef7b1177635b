#pragma once

#include "Project.h"
#include "projectfile/PictureQueue.h"
#include "projectfile/ReadBudget.h"
#include "projectfile/StagePictureBytes.h"

#include <QIODevice>
#include <QString>
#include <cstdint>

// Chunk types of a .zmk file (a 32-bit type, then a 32-bit length counting itself and the payload).
namespace ChunkType {
inline constexpr uint32_t StagePicture = 0xFF00;
inline constexpr uint32_t Mosaic = 0xFF01;
inline constexpr uint32_t AboutPicture = 0xFF10;
inline constexpr uint32_t AboutText = 0xFF11;
inline constexpr uint32_t StageText = 0xFF20;
inline constexpr uint32_t ActionText = 0xFF21;
inline constexpr uint32_t Url = 0xFF30;
inline constexpr uint32_t Password = 0xFFA1;
inline constexpr uint32_t EndMarker = 0xFFFFFFFF;
} // namespace ChunkType

// The password chunk's length field says 12 but the chunk has 12 bytes after it, not 8.
inline constexpr qint64 kPasswordPayload = 12;

// What a chunk reader works on. The container has already checked that the chunk's payload
// (length - 4 bytes; 12 for the password) lies inside the file, so a reader may allocate it.
struct ChunkInput {
    QIODevice& device;
    Project& project;
    qint64 offset; // of the chunk head
    uint32_t length;
    ReadBudget& budget;
    // Where pictures go to be decoded; mosaic blocks go into the masks it names.
    PictureQueue& pictures;
    QString reason; // set when a reader refuses the chunk
};

// Readers: the device stands just after the chunk head; each reads exactly its payload and
// returns false to refuse the file, with a reason unless the picture queue holds the failure.
bool ReadStagePictureChunk(ChunkInput& in);
bool ReadStageTextChunk(ChunkInput& in);
bool ReadActionTextChunk(ChunkInput& in);
bool ReadAboutPictureChunk(ChunkInput& in);
bool ReadAboutTextChunk(ChunkInput& in);
bool ReadUrlChunk(ChunkInput& in);
bool ReadPasswordChunk(ChunkInput& in);
bool ReadMosaicChunk(ChunkInput& in);

// ReadStagePictureChunk's checks and budget for the picture of stage wanted, whose bytes go to
// out (found set) instead of being decoded; a picture of another stage is passed over unread.
bool ReadStagePictureBytes(ChunkInput& in, int64_t wanted, StagePictureBytes& out);

// Writers: each writes zero or more whole chunks; false when the device takes fewer bytes than
// given or the chunk cannot be made. position is the stage's 0-based place in the project.
bool WriteStagePictureChunk(const Stage& stage, QIODevice& device, int position);
bool WriteStageTextChunk(const Stage& stage, QIODevice& device, int position);
bool WriteActionTextChunks(const Stage& stage, QIODevice& device, int position);
bool WriteMosaicChunk(const Stage& stage, QIODevice& device, int position);

// A stage's mosaic block as its chunk stores it: MosaicBounds() and the pixels of that
// rectangle. Empty bounds when the stage has no mosaic.
struct MosaicBlock {
    Rect bounds;
    QByteArray bytes;
};
// False when there is no memory for the block.
bool EncodeMosaicBlock(const Stage& stage, MosaicBlock& block);
// The chunk of an encoded block; nothing for an empty one. The block's bytes must stay as they
// are until the write ends (see WriteKept).
bool WriteMosaicChunk(const MosaicBlock& block, QIODevice& device, int position);
bool WriteAboutPictureChunk(const FileSettings& settings, QIODevice& device);
bool WriteAboutTextChunk(const FileSettings& settings, QIODevice& device);
bool WriteUrlChunk(const FileSettings& settings, QIODevice& device);
bool WritePasswordChunk(const FileSettings& settings, QIODevice& device,
                        const std::array<uint8_t, 2>& fileKey);

// XORs the 8-byte password block with the key: even offsets with byte 0, odd with byte 1.
void ScramblePassword(uint8_t* block, const std::array<uint8_t, 2>& fileKey);

namespace ChunkIo {
// Whole reads and writes only; a device that delivers or takes less has failed.
bool Read(QIODevice& device, void* dst, qint64 size);
bool Write(QIODevice& device, const void* src, qint64 size);
// The same for bytes that stay as they are until the write ends (a PartsCollector only points to
// them).
bool WriteKept(QIODevice& device, const void* src, qint64 size);
// The stage a 1-based stage number names, or null.
Stage* StageNumbered(Project& project, int64_t number);
} // namespace ChunkIo
