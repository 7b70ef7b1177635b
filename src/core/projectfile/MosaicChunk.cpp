#include "projectfile/ByteOrder.h"
#include "projectfile/Chunks.h"

#include <new>

// ChunkMosaic: after the head, the block's rectangle relative to an origin (top, left, bottom,
// right), the origin (y, x), a reserved word and the stage number, all 16-bit; then the block's
// pixels in the mask's layout.

bool ReadMosaicChunk(ChunkInput& in) {
    const auto refuse = [&](const QString& why) {
        in.reason = QStringLiteral("ChunkMosaic: ") + why;
        return false;
    };
    if (in.length < 20)
        return refuse(QStringLiteral("length %1 is below the 20 bytes of its fixed fields")
                          .arg(in.length));
    uint8_t fixed[16];
    if (!ChunkIo::Read(in.device, fixed, 16))
        return refuse(QStringLiteral("the device delivered fewer bytes than the file holds"));
    uint16_t f[8];
    for (int i = 0; i < 8; ++i)
        f[i] = GetBE16(fixed + 2 * i);
    const Rect rect{f[5] + f[1], f[4] + f[0], f[5] + f[3], f[4] + f[2]};
    const int64_t number = f[7];
    Stage* stage = ChunkIo::StageNumbered(in.project, number);
    if (!stage)
        return refuse(QStringLiteral("names stage %1, but the file has %2 stages")
                          .arg(number)
                          .arg(in.project.Stages.size()));
    const qint64 size = qint64(in.length) - 20;
    QByteArray block;
    try {
        block = QByteArray(qsizetype(size), Qt::Uninitialized);
    } catch (const std::bad_alloc&) {
        return refuse(QStringLiteral("no memory for %1 payload bytes").arg(size));
    }
    if (!ChunkIo::Read(in.device, block.data(), size))
        return refuse(QStringLiteral("the device delivered fewer bytes than the file holds"));
    // A block that cannot be applied (no picture yet, no area) is dropped; the read goes on. One
    // that can is paid for by the part of it that lies inside the picture, bytes or no bytes.
    const MosaicMask& mask = in.pictures.MaskOf(*stage);
    if (!mask.IsNull()) {
        const QString over =
            in.budget.TakeMosaic(rect.Intersected({0, 0, mask.Width(), mask.Height()}));
        if (!over.isEmpty())
            return refuse(QStringLiteral("stage %1: ").arg(number) + over);
    }
    in.pictures.ApplyMosaicBlock(*stage, reinterpret_cast<const uint8_t*>(block.constData()), size,
                                 rect);
    return true;
}

bool EncodeMosaicBlock(const Stage& stage, MosaicBlock& block) {
    try {
        const MosaicMask::Block& stored = stage.Mask().StoredBlock();
        block.bounds = stored.bounds;
        block.bytes = stored.bytes;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

namespace {

// keep: whether the block's bytes stay as they are until the write ends (see WriteKept).
bool WriteBlock(const MosaicBlock& block, QIODevice& device, int position, bool keep) {
    const Rect& bounds = block.bounds;
    if (bounds.IsEmpty())
        return true;
    uint8_t head[24] = {};
    PutBE32(head, ChunkType::Mosaic);
    PutBE32(head + 4, uint32_t(20 + block.bytes.size()));
    PutBE16(head + 12, uint32_t(bounds.Height()));
    PutBE16(head + 14, uint32_t(bounds.Width()));
    PutBE16(head + 16, uint32_t(bounds.top));
    PutBE16(head + 18, uint32_t(bounds.left));
    PutBE16(head + 22, uint32_t(position + 1));
    const auto write = keep ? ChunkIo::WriteKept : ChunkIo::Write;
    return ChunkIo::Write(device, head, 24) &&
           write(device, block.bytes.constData(), block.bytes.size());
}

} // namespace

bool WriteMosaicChunk(const MosaicBlock& block, QIODevice& device, int position) {
    return WriteBlock(block, device, position, true);
}

bool WriteMosaicChunk(const Stage& stage, QIODevice& device, int position) {
    MosaicBlock block;
    return EncodeMosaicBlock(stage, block) && WriteBlock(block, device, position, false);
}
