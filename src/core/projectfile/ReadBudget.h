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
    // Scan work: the samples of the components of each scan, summed over the scans, as
    // every scan walks all blocks of its components however few bytes it holds. A
    // progressive picture takes about 8 such passes over its pixels, a baseline one 1.5, so
    // the floor holds the largest picture made progressive with room to spare.
    int64_t scanWorkFloor = int64_t(768) << 20;
    int64_t scanWorkPerByte = 8 * 1024;
    // Mask pixels that mosaic blocks replace, each block counted by its part inside the
    // picture. A stored block holds 8 pixels per byte; its bytes may be missing (they then
    // count as 0), so the rectangle is what costs.
    int64_t mosaicFloor = int64_t(1024) << 20;
    int64_t mosaicPerByte = 64;
    // Work done with a picture after the read, counted as scan work: composing a stage's view
    // (a raster of its own, frames and numbers over it) and encoding it as a PNG (zmk render)
    // costs about as much per pixel as nine sample passes of decoding.
    int64_t viewWorkPerPixel = 9;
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
