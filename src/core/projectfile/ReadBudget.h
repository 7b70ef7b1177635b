#pragma once

#include "Rect.h"
#include "stage/JpegLayout.h"

#include <QString>
#include <cstdint>

// The limits of a ReadBudget: for each kind of cost a floor and a share per byte of the file.
struct ReadLimits {
    // Decoded pixels, of every picture decoded (a stage picture read twice counts twice).
    // No Huffman-coded picture packs more than about 512 pixels into a byte (one bit per
    // block at the least), so 1024 per byte leaves real pictures twice that room; the floor
    // is one picture of the largest size held at all, for the arithmetic-coded ones.
    int64_t pixelFloor = int64_t(64) << 20;
    int64_t pixelsPerByte = 1024;
    // Decoding work (JpegLayout::Work), counted in coefficients a scan decodes, 64 to a block,
    // so that a sequential scan over a picture is a pass over its samples: every scan over the
    // blocks of its components however few bytes it holds (its worst, arithmetic-coded data
    // that makes every coefficient a decision, about 3 ns a coefficient here), then the output
    // pass, and the coefficients a progressive picture keeps, which cost three passes.
    // The floor, the allowance of every file of up to 84 KB, holds the largest picture of any
    // kind as baseline (at most 6.25 passes of its pixels, for four components), as
    // progressive 4:2:0 (10.1), or as baseline with its view composed (zmk render: 4:2:0 3.1
    // passes and 5 for the view, 4:4:4 9.6), so that no small file takes much more than 1.5 s.
    // A real Huffman-coded picture spends at least two bits a block (one for its DC
    // coefficient, one for the end of its AC ones, or two DC scans) and costs at most about 420
    // a block (libjpeg's progression for four components), under 1700 a byte: 8192 a byte
    // leaves it room.
    int64_t scanWorkFloor = int64_t(672) << 20;
    int64_t scanWorkPerByte = 8 * 1024;
    // Mask pixels that mosaic blocks replace, each block counted by its part inside the
    // picture. A stored block holds 8 pixels per byte; its bytes may be missing (they then
    // count as 0), so the rectangle is what costs.
    int64_t mosaicFloor = int64_t(1024) << 20;
    int64_t mosaicPerByte = 64;
    // Work done with a picture after the read, counted as scan work: composing a stage's view
    // (a raster of its own, frames and numbers over it) and encoding it as a PNG (zmk render)
    // costs about as much per pixel as five sample passes of decoding at their worst.
    int64_t viewWorkPerPixel = 5;
};

// What one read of a project file may spend, so that a small hostile file cannot take gigabytes
// or minutes. Each allowance is the larger of a fixed floor, generous enough for any picture
// the editor can hold at all, and a share per byte of the file, well above what real pictures
// and masks hold per byte. Every cost is taken before the allocation or the work it stands for.
class ReadBudget {
public:
    explicit ReadBudget(int64_t fileSize, const ReadLimits& limits = ReadLimits());

    // Empty when the cost fits what is left, which is then taken; otherwise why not.
    QString TakePicture(const JpegLayout& layout);
    QString TakeMosaic(const Rect& insidePicture);
    // Composing and encoding a view of width x height pixels, after the read, from what the read
    // left of the scan work.
    QString TakeView(int width, int height);

    int64_t PixelAllowance() const { return pixelAllowance_; }
    int64_t ScanWorkAllowance() const { return scanWorkAllowance_; }
    int64_t MosaicAllowance() const { return mosaicAllowance_; }

private:
    int64_t fileSize_;
    int64_t viewWorkPerPixel_;
    int64_t pixelAllowance_, scanWorkAllowance_, mosaicAllowance_;
    int64_t pixels_ = 0, scanWork_ = 0, mosaic_ = 0;
};

// Why no project file holding this picture could be read, its decoding costing more than the
// budget of a file of its bytes alone; empty when it fits. For a picture an author brings in, so
// that the editor and zmk build never make a file they cannot open again. A header that is
// unreadable, or beyond the size limits, passes: decoding the picture says what is wrong.
QString PictureTooCostlyToRead(const QByteArray& jpeg, const ReadLimits& limits = {});
