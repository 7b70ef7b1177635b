/*
 * Assembles .zmk bytes by appending to one buffer, with BE16, BE32 and Raw as the base for the
 * headers and chunks. Nothing is reordered or checked, so the calls must come in file order.
 * Length fields are worked out from the payload except where the caller passes one to
 * ChunkWithLength.
 */
#include "ZmkBuilder.h"

namespace Fixtures {

ZmkBuilder& ZmkBuilder::Raw(const QByteArray& bytes) {
    bytes_.append(bytes);
    return *this;
}

// Keeps the low 16 bits only: 0x12345 is written as 23 45. Negative coordinates cast by
// PictureSize therefore come out in two's complement, -1 as FF FF.
ZmkBuilder& ZmkBuilder::BE16(uint32_t value) {
    bytes_.append(char(value >> 8)).append(char(value));
    return *this;
}

ZmkBuilder& ZmkBuilder::BE32(uint32_t value) {
    return BE16(value >> 16).BE16(value & 0xFFFF);
}

// The creator is cut or zero-filled to exactly four bytes, so the replacement cannot change the
// prefix's 128 bytes.
ZmkBuilder& ZmkBuilder::MacBinary(const QByteArray& creator) {
    QByteArray prefix(128, '\0');
    prefix.replace(69, 4, creator.left(4).leftJustified(4, '\0'));
    return Raw(prefix);
}

ZmkBuilder& ZmkBuilder::FileHeader(const FileHeaderFields& f) {
    // Remembered because the header may follow a MacBinary prefix; the sum must cover this header
    // alone.
    const qsizetype start = bytes_.size();
    BE16(f.version).BE16(f.stageCount).BE16(f.year).BE16(0);
    BE16(f.ruleCode).BE16(0).BE16(f.month).BE16(f.adult);
    BE32(0).BE16(f.day).BE16(0).BE32(0);
    bytes_.append(char(f.fileKey[0])).append(char(f.fileKey[1]));
    // Adds up the 30 bytes written so far as unsigned values. The defaults give 45 for the
    // version, 241 for the year, 107 for the rule and 1 each for month and day: 395, stored as 01
    // 8B.
    uint32_t sum = 0;
    for (qsizetype i = start; i < start + 30; ++i)
        sum += uint8_t(bytes_[i]);
    return BE16(f.checksum ? sum & 0xFFFF : 0);
}

ZmkBuilder& ZmkBuilder::IdentHeader(const QByteArray& magic) {
    Raw(magic.left(4).leftJustified(4, '\0')).Raw("PCAT").BE32(1767225600);
    return Raw(QByteArray(20, '\0'));
}

ZmkBuilder& ZmkBuilder::PictureSize(const Rect& r) {
    return BE16(uint32_t(r.top)).BE16(uint32_t(r.left)).BE16(uint32_t(r.bottom)).BE16(uint32_t(r.right));
}

ZmkBuilder& ZmkBuilder::Headers(uint16_t stageCount, std::array<uint8_t, 2> fileKey) {
    FileHeaderFields f;
    f.stageCount = stageCount;
    f.fileKey = fileKey;
    return FileHeader(f).IdentHeader().PictureSize();
}

ZmkBuilder& ZmkBuilder::ChunkWithLength(uint32_t type, uint32_t length, const QByteArray& payload) {
    return BE32(type).BE32(length).Raw(payload);
}

ZmkBuilder& ZmkBuilder::Chunk(uint32_t type, const QByteArray& payload) {
    return ChunkWithLength(type, uint32_t(payload.size() + 4), payload);
}

ZmkBuilder& ZmkBuilder::StagePicture(uint32_t stage, const QByteArray& jpeg, const QByteArray& tag) {
    QByteArray p = tag.left(4).leftJustified(4, '\0');
    p.append(char(stage >> 24)).append(char(stage >> 16)).append(char(stage >> 8)).append(char(stage));
    return Chunk(0xFF00, p + jpeg);
}

// The length is 4 plus the payload, and the payload includes the stage number: "hello" gives 4 + 4
// + 5 = 13.
ZmkBuilder& ZmkBuilder::StageText(uint32_t stage, const QByteArray& text) {
    return BE32(0xFF20).BE32(uint32_t(text.size() + 8)).BE32(stage).Raw(text);
}

ZmkBuilder& ZmkBuilder::ActionText(uint16_t stage, const Rect& r, const QByteArray& text,
                                   uint16_t position) {
    BE32(0xFF21).BE32(uint32_t(text.size() + 16)).BE16(position).BE16(stage);
    return PictureSize(r).Raw(text);
}

// Height is written before width, the reverse of the parameter order.
ZmkBuilder& ZmkBuilder::AboutPicture(uint32_t appearFlags, const QByteArray& jpeg, uint16_t width,
                                     uint16_t height) {
    BE32(0xFF10).BE32(uint32_t(jpeg.size() + 20)).Raw("JEPG").BE32(appearFlags);
    return BE16(0).BE16(0).BE16(height).BE16(width).Raw(jpeg);
}

ZmkBuilder& ZmkBuilder::AboutText(const QByteArray& text) {
    return BE32(0xFF11).BE32(uint32_t(text.size() + 12)).BE32(0).BE32(0).Raw(text);
}

ZmkBuilder& ZmkBuilder::Url(const QByteArray& url) {
    return BE32(0xFF30).BE32(uint32_t(url.size() + 9)).BE32(0).Raw(url).Raw(QByteArray(1, '\0'));
}

ZmkBuilder& ZmkBuilder::Password(const QByteArray& plain, std::array<uint8_t, 2> key,
                                 uint16_t passwordLength) {
    // The block always has 8 bytes: shorter passwords keep the filler behind them and longer ones
    // are cut. The key bytes alternate, so with key {1, 2} "ab" becomes 60 60 and the filler 53 50
    // and so on. A zero key changes nothing.
    QByteArray block(8, char(0x52));
    block.replace(0, std::min<qsizetype>(plain.size(), 8), plain.left(8));
    for (int i = 0; i < 8; ++i)
        block[i] = char(uint8_t(block[i]) ^ key[size_t(i % 2)]);
    return BE32(0xFFA1).BE32(12).BE16(0).BE16(passwordLength).Raw(block);
}

// Passes on the full length even when the block is cut: ten plain bytes store 10 beside 8 bytes of
// block.
ZmkBuilder& ZmkBuilder::Password(const QByteArray& plain, std::array<uint8_t, 2> key) {
    return Password(plain, key, uint16_t(plain.size()));
}

// The file order differs from the parameters: the rectangle first, then originY before originX,
// and the stage last.
ZmkBuilder& ZmkBuilder::Mosaic(uint16_t stage, uint16_t originX, uint16_t originY, const Rect& rel,
                               const QByteArray& block) {
    BE32(0xFF01).BE32(uint32_t(block.size() + 20));
    PictureSize(rel).BE16(originY).BE16(originX).BE16(0).BE16(stage);
    return Raw(block);
}

ZmkBuilder& ZmkBuilder::Mosaic(uint16_t stage, const Rect& rect, const QByteArray& block) {
    return Mosaic(stage, uint16_t(rect.left), uint16_t(rect.top),
                  Rect{0, 0, rect.Width(), rect.Height()}, block);
}

ZmkBuilder& ZmkBuilder::End() { return BE32(0xFFFFFFFF); }

// The size is that of the whole buffer, any MacBinary prefix included. A buffer already that long
// is left as it is, never shortened.
ZmkBuilder& ZmkBuilder::Pad(qsizetype size) {
    if (bytes_.size() < size)
        bytes_.append(QByteArray(size - bytes_.size(), '\0'));
    return *this;
}

} // namespace Fixtures
