// Runs MosaicMask operations chosen by the input against a naive model that keeps one byte per
// pixel, and compares every answer and the stored bytes after each step.
#include "stage/MosaicMask.h"

#include <QByteArray>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Hands out the fuzzer's bytes from front to back. Once they run out Byte gives 0 and Bytes gives
// what is left, so a step cut short still completes with defined values.
class Input {
public:
    Input(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool Empty() const { return p_ == end_; }
    uint8_t Byte() { return p_ < end_ ? *p_++ : 0; }
    // A coordinate around a picture side of n: a little outside it on both ends.
    int32_t Coordinate(int32_t n) { return int32_t(Byte() % uint32_t(n + 24)) - 12; }
    QByteArray Bytes(size_t count) {
        const size_t n = std::min<size_t>(count, size_t(end_ - p_));
        QByteArray out(reinterpret_cast<const char*>(p_), qsizetype(n));
        p_ += n;
        return out;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

// A step of -1 marks the check made after the last step.
[[noreturn]] void Die(const char* what, int step) {
    std::fprintf(stderr, "mask and model disagree: %s (step %d)\n", what, step);
    std::abort();
}

// The reference the mask is held to. Reads outside the picture give false and writes there are
// dropped, so the other methods need no clipping of their own.
struct Model {
    int32_t w, h;
    std::vector<uint8_t> px; // row-major, top row first

    bool Get(int64_t x, int64_t y) const {
        return x >= 0 && y >= 0 && x < w && y < h && px[size_t(y * w + x)];
    }
    void Set(int64_t x, int64_t y, bool v) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            px[size_t(y * w + x)] = v;
    }
    // The stored layout, written out bit by bit.
    QByteArray Stored() const {
        // The row width is asked of MosaicMask; the row order and bit positions are worked out
        // here.
        const int32_t stride = MosaicMask::StrideFor(w);
        QByteArray out(qsizetype(stride) * h, '\0');
        // Rows are stored bottom first, with the leftmost pixel in a byte's highest bit. With h =
        // 3, pixel (9, 0) lands in stored row 2, byte 1, as 0x40.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (Get(x, y))
                    out[qsizetype(h - 1 - y) * stride + x / 8] |= char(0x80 >> (x % 8));
        return out;
    }
    // Right and bottom are exclusive: a lone pixel at (3, 2) gives {3, 2, 4, 3}. With no pixel set
    // the result is all zeros, which Block treats as empty.
    Rect Bounds() const {
        Rect r{};
        bool any = false;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (Get(x, y)) {
                    r = any ? Rect{std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1),
                                   std::max(r.bottom, y + 1)}
                            : Rect{x, y, x + 1, y + 1};
                    any = true;
                }
        return r;
    }
    // Cuts out a rectangle as rows stored bottom first. Parts of it outside the picture come out
    // as clear bits, and an empty rectangle gives no bytes.
    QByteArray Block(const Rect& rect) const {
        if (rect.IsEmpty())
            return {};
        const int64_t bw = int64_t(rect.right) - rect.left, bh = int64_t(rect.bottom) - rect.top;
        // Whole bytes first, then a multiple of four: 33 pixels take 5 bytes, padded to 8.
        const int64_t stride = ((bw + 7) / 8 + 3) / 4 * 4;
        QByteArray out(qsizetype(stride * bh), '\0');
        for (int64_t k = 0; k < bh; ++k)
            for (int64_t i = 0; i < bw; ++i)
                if (Get(rect.left + i, rect.bottom - 1 - k))
                    out[qsizetype(k * stride + i / 8)] |= char(0x80 >> (i % 8));
        return out;
    }
    // The reverse of Block, with the same row order and padding. The rectangle must not be empty;
    // the caller applies only what ApplyBlock accepted.
    void Apply(const QByteArray& bytes, const Rect& rect) {
        const int64_t bw = int64_t(rect.right) - rect.left, bh = int64_t(rect.bottom) - rect.top;
        const int64_t stride = ((bw + 7) / 8 + 3) / 4 * 4;
        for (int64_t k = 0; k < bh; ++k)
            for (int64_t i = 0; i < bw; ++i) {
                const int64_t at = k * stride + i / 8;
                // Bits past the end of the data count as clear and are still written, so a short
                // block erases the pixels it does not reach.
                const bool bit = at < bytes.size() && (uint8_t(bytes[qsizetype(at)]) >> (7 - i % 8)) & 1;
                Set(rect.left + i, rect.bottom - 1 - k, bit);
            }
    }
    // Every pixel whose centre lies inside the ellipse inscribed in the box.
    void Disc(const Rect& box, bool v) {
        // An empty box must leave here, as a zero radius would be divided by below.
        if (box.IsEmpty())
            return;
        const double cx = (double(box.left) + box.right) / 2, cy = (double(box.top) + box.bottom) / 2;
        const double rx = (double(box.right) - box.left) / 2, ry = (double(box.bottom) - box.top) / 2;
        for (int64_t y = box.top; y < box.bottom; ++y) {
            const double dy = (double(y) + 0.5 - cy) / ry;
            const double q = 1.0 - dy * dy;
            if (q < 0)
                continue;
            // Half the ellipse's width at this row's centre. For the box {0, 0, 4, 4}, row 0 has
            // dy = -0.75 and half about 1.32, so the centres at distance 0.5 are painted and those
            // at 1.5 are not: pixels 1 and 2.
            const double half = rx * std::sqrt(q);
            for (int64_t x = box.left; x < box.right; ++x)
                if (std::abs(double(x) + 0.5 - cx) <= half)
                    Set(x, y, v);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    // Widths of 1 to 72 cover rows of one, two and three 32-bit words.
    const int32_t w = 1 + in.Byte() % 72;
    const int32_t h = 1 + in.Byte() % 40;
    MosaicMask mask(w, h);
    Model model{w, h, std::vector<uint8_t>(size_t(w) * size_t(h), 0)};
    // The four edges are drawn independently, so empty and inverted rectangles turn up as well as
    // ones outside the picture.
    const auto rect = [&] {
        const int32_t l = in.Coordinate(w), t = in.Coordinate(h);
        const int32_t r = in.Coordinate(w), b = in.Coordinate(h);
        return Rect{l, t, r, b};
    };
    // Each step uses at least one byte, and the limit of 64 bounds the cost of a long input.
    for (int step = 0; !in.Empty() && step < 64; ++step) {
        switch (in.Byte() % 8) {
        case 0: {
            const int32_t x = in.Coordinate(w), y = in.Coordinate(h);
            const bool on = in.Byte() & 1;
            mask.SetBit(x, y, on);
            model.Set(x, y, on);
            break;
        }
        case 1: {
            const Rect box = rect();
            const bool on = in.Byte() & 1;
            mask.PaintDisc(box, on);
            model.Disc(box, on);
            break;
        }
        case 2: {
            const Rect r = rect();
            const QByteArray bytes = in.Bytes(in.Byte() % 64);
            const bool applied =
                mask.ApplyBlock(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size(), r);
            // Only an empty rectangle may be refused; a block with too few bytes, or none, must
            // still be applied.
            if (applied != !r.IsEmpty())
                Die("ApplyBlock's answer", step);
            if (applied)
                model.Apply(bytes, r);
            break;
        }
        case 3: {
            const Rect r = rect();
            if (mask.CopyBlock(r) != model.Block(r))
                Die("CopyBlock", step);
            break;
        }
        case 4:
            if (mask.Bounds() != model.Bounds())
                Die("Bounds", step);
            break;
        case 5: {
            // Both parts must reflect all earlier edits, including those made through Bits.
            const MosaicMask::Block& block = mask.StoredBlock();
            const Rect bounds = model.Bounds();
            if (block.bounds != bounds || block.bytes != model.Block(bounds))
                Die("StoredBlock", step);
            break;
        }
        case 6: {
            // A raw write into a pixel byte (bits beyond the width left alone).
            const int32_t y = int32_t(in.Byte() % uint32_t(h));
            const int32_t byte = int32_t(in.Byte() % uint32_t((w + 7) / 8));
            const uint8_t value = in.Byte();
            // These writes bypass SetBit, so later Bounds and StoredBlock answers show whether the
            // mask takes them into account.
            uint8_t* bits = mask.Bits();
            for (int b = 0; b < 8; ++b) {
                const int32_t x = byte * 8 + b;
                // The last byte of a row may be partly used: with w = 9, only the top bit of byte
                // 1 is a pixel.
                if (x >= w)
                    break;
                const bool on = (value >> (7 - b)) & 1;
                uint8_t& target = bits[qsizetype(h - 1 - y) * mask.Stride() + byte];
                target = on ? uint8_t(target | (0x80 >> b)) : uint8_t(target & ~(0x80 >> b));
                model.Set(x, y, on);
            }
            break;
        }
        default:
            // One value in four clears; the rest compare a single pixel, possibly outside the
            // picture, where the model answers false.
            if (in.Byte() % 4 == 0) {
                mask.Clear();
                std::fill(model.px.begin(), model.px.end(), 0);
            } else {
                const int32_t x = in.Coordinate(w), y = in.Coordinate(h);
                if (mask.Bit(x, y) != model.Get(x, y))
                    Die("Bit", step);
            }
            break;
        }
        // Comparing all the bytes after each step ties a wrong write to the step that made it.
        if (mask.Bytes() != model.Stored())
            Die("stored bytes", step);
    }
    // The input may never have chosen the Bounds step, so the final state is checked once here.
    if (mask.Bounds() != model.Bounds())
        Die("final Bounds", -1);
    return 0;
}
