#pragma once

#include <cstddef>
#include <cstdint>

// What decoding a JPEG stream will cost, read from its markers alone (no entropy decoding): the
// frame's size and components, and every scan up to the end of image. The reader holds these
// against its budget before it lets a picture be decoded.
struct JpegLayout {
    int width = 0;
    int height = 0;
    int components = 0;
    bool progressive = false;
    bool arithmetic = false;
    int scans = 0;
    // Samples of all components, each component padded to whole 8 by 8 blocks: what one pass
    // over the whole picture touches.
    int64_t samples = 0;
    // The samples of the components of each scan, summed over the scans: each scan walks every
    // block of its components once, however few bytes it holds.
    int64_t scanWork = 0;

    int64_t Pixels() const { return int64_t(width) * height; }

    // Walks the markers as libjpeg does, skipping entropy-coded data, to the end of image or of
    // the bytes. False when there is no frame header before the first scan; a scan that names a
    // component the frame lacks counts as one over all of them.
    static bool Read(const uint8_t* data, size_t size, JpegLayout& out);
};
