#pragma once

#include "Rect.h"

#include <QByteArray>
#include <array>
#include <cstdint>

namespace Fixtures {

// Builds .zmk bytes field by field, valid or not, for tests of the reader. Every call appends
// to the file and returns the builder, so a file reads top to bottom:
//
//   QByteArray file = Fixtures::ZmkBuilder()
//                         .Headers(2)                      // FileHeader, IdentHeader, size block
//                         .StagePicture(1, Fixtures::MakeJpeg(64, 48))
//                         .StageText(1, "hello")
//                         .Chunk(0x1234, QByteArray(6, 'x')) // any type, length = 4 + payload
//                         .ChunkWithLength(0xFF20, 3, {})    // any length, even a wrong one
//                         .End()                           // FF FF FF FF
//                         .Pad()                           // zeros up to 128 bytes
//                         .Bytes();
//
// Integers are written big-endian. Texts are written as given (no line-end conversion).
class ZmkBuilder {
public:
    // Fields of the first header; the defaults make a valid one.
    struct FileHeaderFields {
        uint16_t version = 300;
        uint16_t stageCount = 0;
        uint16_t ruleCode = 107;
        uint16_t adult = 0;
        std::array<uint8_t, 2> fileKey{0, 0};
        uint16_t year = 2026, month = 1, day = 1;
        bool checksum = true; // false leaves bytes 30 and 31 zero
    };

    // The 128-byte MacBinary prefix with the given creator at bytes 69 to 72.
    ZmkBuilder& MacBinary(const QByteArray& creator = "ZMKM");
    ZmkBuilder& FileHeader(const FileHeaderFields& fields);
    // The second header: magic, then "PCAT", a time stamp and zeros (32 bytes in all).
    ZmkBuilder& IdentHeader(const QByteArray& magic = "ZMKD");
    // Top, left, bottom, right as 16-bit values.
    ZmkBuilder& PictureSize(const Rect& rect = {});
    // FileHeader (with stageCount and the given key), IdentHeader and PictureSize in one go.
    ZmkBuilder& Headers(uint16_t stageCount, std::array<uint8_t, 2> fileKey = {0, 0});

    // A chunk: type, length = 4 + payload size, payload.
    ZmkBuilder& Chunk(uint32_t type, const QByteArray& payload);
    // A chunk with any length field, whatever the payload really holds.
    ZmkBuilder& ChunkWithLength(uint32_t type, uint32_t length, const QByteArray& payload);

    // Well-formed chunks of each kind. Stage numbers are 1-based.
    ZmkBuilder& StagePicture(uint32_t stage, const QByteArray& jpeg, const QByteArray& tag = "JEPG");
    ZmkBuilder& StageText(uint32_t stage, const QByteArray& text);
    ZmkBuilder& ActionText(uint16_t stage, const Rect& rect, const QByteArray& text,
                           uint16_t position = 1);
    ZmkBuilder& AboutPicture(uint32_t appearFlags, const QByteArray& jpeg, uint16_t width = 0,
                             uint16_t height = 0);
    ZmkBuilder& AboutText(const QByteArray& text);
    // The URL followed by its terminating zero.
    ZmkBuilder& Url(const QByteArray& url);
    // The password block is filled with 0x52 after the plain bytes, then scrambled with the key.
    // passwordLength is written as given (it may disagree with plain).
    ZmkBuilder& Password(const QByteArray& plain, std::array<uint8_t, 2> fileKey,
                         uint16_t passwordLength);
    ZmkBuilder& Password(const QByteArray& plain, std::array<uint8_t, 2> fileKey = {0, 0});
    // ChunkMosaic with the block at origin (originX, originY) and the relative rectangle rel
    // (all 16-bit), then the block bytes as given.
    ZmkBuilder& Mosaic(uint16_t stage, uint16_t originX, uint16_t originY, const Rect& rel,
                       const QByteArray& block);
    // The usual form: relative rectangle (0, 0, w, h) at origin (rect.left, rect.top).
    ZmkBuilder& Mosaic(uint16_t stage, const Rect& rect, const QByteArray& block);
    ZmkBuilder& End();
    // Zero bytes up to the given size. A reader refuses a file under 128 bytes, so a small test
    // file ends with End().Pad(); the bytes after the end marker are never read.
    ZmkBuilder& Pad(qsizetype size = 128);

    ZmkBuilder& Raw(const QByteArray& bytes);
    ZmkBuilder& BE16(uint32_t value);
    ZmkBuilder& BE32(uint32_t value);

    const QByteArray& Bytes() const { return bytes_; }
    qsizetype Size() const { return bytes_.size(); }

private:
    QByteArray bytes_;
};

} // namespace Fixtures
