/*
 * Averages a picture down using whole-number weights and divides only when an output row is
 * finished. Start works out once which old pixels each new column covers. AddRow then sums a row
 * across, adds that to the running sums down by the row's share, and has FinishOutputRow write the
 * pixels once an output row's span is full. Start must succeed before rows are added, and Take
 * comes last.
 */
#include "stage/AreaReduction.h"

#include <algorithm>
#include <new>

bool AreaReduction::Start(int fromWidth, int fromHeight, int toWidth, int toHeight) {
    if (toWidth < 1 || toHeight < 1 || toWidth > fromWidth || toHeight > fromHeight)
        return false;
    fromWidth_ = fromWidth;
    fromHeight_ = fromHeight;
    toWidth_ = toWidth;
    toHeight_ = toHeight;
    rowsIn_ = rowsOut_ = 0;
    out_ = QImage(toWidth, toHeight, QImage::Format_RGB32);
    if (out_.isNull())
        return false;
    try {
        starts_.assign(size_t(toWidth) + 1, 0);
        indices_.clear();
        weights_.clear();
        // Each border between new pixels splits at most one old pixel in two, so this room is
        // enough for all pairs.
        indices_.reserve(size_t(fromWidth) + size_t(toWidth));
        weights_.reserve(size_t(fromWidth) + size_t(toWidth));
        // New pixel x covers [x * fromWidth, (x + 1) * fromWidth) and old pixel i covers
        // [i * toWidth, (i + 1) * toWidth), both in 1/toWidth of an old pixel.
        for (int x = 0; x < toWidth; ++x) {
            starts_[size_t(x)] = uint32_t(indices_.size());
            const int64_t begin = int64_t(x) * fromWidth, end = begin + fromWidth;
            // From 5 pixels to 2, new pixel 0 covers [0, 5) and takes old pixels 0, 1 and 2 with
            // weights 2, 2 and 1; new pixel 1 takes 2, 3 and 4 with 1, 2 and 2.
            for (int64_t i = begin / toWidth; i * toWidth < end; ++i) {
                const int64_t overlap =
                    std::min(end, (i + 1) * toWidth) - std::max(begin, i * toWidth);
                indices_.push_back(uint32_t(i));
                weights_.push_back(uint32_t(overlap));
            }
        }
        starts_[size_t(toWidth)] = uint32_t(indices_.size());
        across_.assign(size_t(toWidth) * 3, 0);
        down_.assign(size_t(toWidth) * 3, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void AreaReduction::SumRow(const QRgb* row) {
    uint32_t* sum = across_.data();
    for (int x = 0; x < toWidth_; ++x, sum += 3) {
        uint32_t r = 0, g = 0, b = 0;
        for (uint32_t k = starts_[size_t(x)]; k < starts_[size_t(x) + 1]; ++k) {
            const QRgb p = row[indices_[k]];
            const uint32_t w = weights_[k];
            r += qRed(p) * w;
            g += qGreen(p) * w;
            b += qBlue(p) * w;
        }
        sum[0] = r;
        sum[1] = g;
        sum[2] = b;
    }
}

void AreaReduction::AddRow(const QRgb* row) {
    if (rowsOut_ >= toHeight_)
        return;
    SumRow(row);
    // This row covers [rowsIn * toHeight, (rowsIn + 1) * toHeight) and output row r covers
    // [r * fromHeight, (r + 1) * fromHeight): it adds to one output row or two.
    int64_t from = int64_t(rowsIn_) * toHeight_;
    const int64_t to = from + toHeight_;
    while (from < to && rowsOut_ < toHeight_) {
        const int64_t rowEnd = int64_t(rowsOut_ + 1) * fromHeight_;
        // From 3 rows to 2, row 1 covers [2, 4) and output row 0 ends at 3, so a share of 1 goes
        // to each output row.
        const uint64_t share = uint64_t(std::min(to, rowEnd) - from);
        for (size_t i = 0; i < down_.size(); ++i)
            down_[i] += uint64_t(across_[i]) * share;
        from += int64_t(share);
        if (from == rowEnd)
            FinishOutputRow();
    }
    ++rowsIn_;
}

void AreaReduction::FinishOutputRow() {
    // The weights behind one new pixel add up to fromWidth across and fromHeight down, so their
    // product is the divisor.
    const double scale = 1.0 / (double(fromWidth_) * double(fromHeight_));
    auto* px = reinterpret_cast<QRgb*>(out_.scanLine(rowsOut_));
    const uint64_t* sum = down_.data();
    for (int x = 0; x < toWidth_; ++x, sum += 3)
        px[x] = qRgb(int(double(sum[0]) * scale + 0.5), int(double(sum[1]) * scale + 0.5),
                     int(double(sum[2]) * scale + 0.5));
    // AddRow may go on with the same row's remainder at once, so the sums must be zero again by
    // then.
    std::fill(down_.begin(), down_.end(), 0);
    ++rowsOut_;
}

QImage AreaReduction::Take() {
    return rowsOut_ == toHeight_ ? std::move(out_) : QImage();
}
