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
    // The coefficients each scan decodes, summed over the scans: a scan walks every block of its
    // components however few bytes it holds, and decodes the coefficients of its band in each
    // (all 64 in a sequential scan, so that such a scan counts the samples it walks).
    int64_t scanWork = 0;
    // Components held at less than full resolution, each upsampled to every pixel.
    int upsampled = 0;
    // Whether the decoder keeps every coefficient of the picture until its last scan: a
    // progressive picture, or one whose first scan lacks a component.
    bool buffered = false;
    // Whether libjpeg smooths its blocks: a progressive picture whose scans leave any of the
    // first nine AC coefficients of a component without its last bit.
    bool smoothed = false;

    int64_t Pixels() const { return int64_t(width) * height; }

    // What decoding the picture costs in all, in coefficients a scan decodes (a sample pass being
    // one per sample): its scans, then one output pass (the inverse transform of every
    // component's blocks, upsampling, colour conversion, the raster's fresh pages) and, for a
    // buffered picture, its kept coefficients, which cost three such passes, and their smoothing
    // where bits are missing, two more.
    int64_t Work() const;

    // Walks the markers as libjpeg does, skipping entropy-coded data, to the end of image or of
    // the bytes, or to the first scan when that is all libjpeg decodes. False when there is no frame header before the first scan; a scan that names a
    // component the frame lacks counts as one over all of them.
    static bool Read(const uint8_t* data, size_t size, JpegLayout& out);

    // What to count for a picture whose header libjpeg reads as width x height: the walk's
    // layout, or, where the walk cannot follow that header, the costliest picture of its size
    // (four full components over the most scans, every coefficient kept and smoothed).
    static JpegLayout ReadOrCostliest(const uint8_t* data, size_t size, int width, int height);
};
