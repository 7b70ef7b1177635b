#pragma once

#include <QImage>
#include <QRgb>

#include <cstdint>
#include <vector>

// Reduces a picture to a smaller size, each new pixel the average of the part of the picture it
// covers (fractions of pixels at its edges counted by their share). The picture comes a row at a
// time, top to bottom, so that a thumbnail can be made while a picture is decoded without the
// picture ever being held whole.
class AreaReduction {
public:
    // For a picture of fromWidth x fromHeight to toWidth x toHeight, neither side larger than
    // the picture's. False when the sizes are not such, or memory runs out.
    bool Start(int fromWidth, int fromHeight, int toWidth, int toHeight);

    // The picture's next row, fromWidth opaque RGB32 pixels.
    void AddRow(const QRgb* row);

    // The reduced picture, Format_RGB32, once every row has been added.
    QImage Take();

private:
    void SumRow(const QRgb* row);
    void FinishOutputRow();

    int fromWidth_ = 0, fromHeight_ = 0;
    int toWidth_ = 0, toHeight_ = 0;
    // For each new pixel of a row, its share of the picture's pixels: the first pixel's index,
    // then (index, weight) pairs from sources_[starts_[x]] to sources_[starts_[x + 1]]. Weights
    // count in 1/toWidth of a pixel, so those of one new pixel add up to fromWidth.
    std::vector<uint32_t> starts_;
    std::vector<uint32_t> indices_;
    std::vector<uint32_t> weights_;
    // The current row's sums across, three channels a new pixel (each up to 255 * fromWidth),
    // and the sums down of the output row in progress, each row's weighted in 1/toHeight of a row.
    std::vector<uint32_t> across_;
    std::vector<uint64_t> down_;
    int rowsIn_ = 0;
    int rowsOut_ = 0;
    QImage out_;
};
