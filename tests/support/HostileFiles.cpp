/*
 * Makes small files that announce huge pictures. The pictures built here start as real 16 by 16
 * JPEGs from libjpeg; byte edits then repeat the last scan or overwrite the size in the frame
 * header, so the encoder never handles the announced size. ZmkBuilder wraps the result: headers
 * first, then pictures, then mosaics or action texts, then the end marker. ChunkOffset goes the
 * other way and finds a chunk in finished bytes.
 */
#include "HostileFiles.h"

#include "JpegEdits.h"
#include "JpegFixtures.h"
#include "ZmkBuilder.h"

#include <vector>

#include <jpeglib.h>

namespace Fixtures {

namespace {

// The seed moves only the red value, from 40 up to 239 and round again: seed 5 gives 45, seed 200
// gives 40.
QByteArray HugeAnnounced(int side, JpegKind kind, int seed = 0) {
    return WithAnnouncedSize(MakeJpeg(16, 16, QColor(40 + seed % 200, 90, 160), kind), side, side);
}

} // namespace

QByteArray TinyPicturesAnnouncingHugeSizes(int stages, int side) {
    ZmkBuilder file;
    file.Headers(uint16_t(stages));
    for (int s = 1; s <= stages; ++s)
        file.StagePicture(uint32_t(s), HugeAnnounced(side, JpegKind::Arithmetic, s));
    return file.End().Pad().Bytes();
}

QByteArray ManyScansJpeg(int scans, int side) {
    // Asking for 50 scans adds 40 copies; for 10 or fewer none is added, so ten is the least.
    const QByteArray progressive =
        MakeJpeg(16, 16, QColor(40, 90, 160), JpegKind::ArithmeticProgressive);
    // The simple progression has ten scans; the rest repeat the last, a full refinement pass.
    return WithAnnouncedSize(WithRepeatedLastScan(progressive, scans - 10), side, side);
}

QByteArray ManyScansOverAHugePicture(int scans, int side) {
    return ZmkBuilder().Headers(1).StagePicture(1, ManyScansJpeg(scans, side)).End().Pad().Bytes();
}

QByteArray EmptyMosaicsOverAHugePicture(int chunks, int side) {
    ZmkBuilder file;
    file.Headers(1).StagePicture(1, HugeAnnounced(side, JpegKind::Arithmetic));
    for (int i = 0; i < chunks; ++i)
        file.Mosaic(1, Rect{0, 0, side, side}, {});
    return file.End().Pad().Bytes();
}

QByteArray RepeatedPicture(int times, int side) {
    ZmkBuilder file;
    file.Headers(1);
    const QByteArray jpeg = HugeAnnounced(side, JpegKind::Arithmetic);
    for (int i = 0; i < times; ++i)
        file.StagePicture(1, jpeg);
    return file.End().Pad().Bytes();
}

QByteArray FourComponentJpeg(Inks inks, Progression progression, int width, int height,
                             int dcScans) {
    // The zeroed Ss, Se, Ah and Al select coefficient 0 alone at full precision. A scan that stops
    // short of coefficient 63 makes libjpeg write a progressive frame.
    jpeg_scan_info dc{};
    dc.comps_in_scan = 4;
    for (int c = 0; c < 4; ++c)
        dc.component_index[c] = c;
    const std::vector<unsigned char> row(16 * 4, 100);
    const QByteArray jpeg = EncodeRows(
        16, 16, 4, JCS_CMYK,
        [&](jpeg_compress_struct& cinfo) {
            // This has to come first: it resets the sampling factors (YCCK gets 2 by 2 for the
            // first and last component), which the loop then sets to 1, and
            // jpeg_simple_progression picks its script by the colour space.
            jpeg_set_colorspace(&cinfo, inks == Inks::Ycck ? JCS_YCCK : JCS_CMYK);
            for (int c = 0; c < 4; ++c)
                cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
            cinfo.arith_code = TRUE;
            if (progression == Progression::Simple)
                jpeg_simple_progression(&cinfo);
            if (progression == Progression::DcScans) {
                cinfo.scan_info = &dc;
                cinfo.num_scans = 1;
            }
        },
        [&](int) { return row.data(); });
    // The encoder has already written one DC scan, so dcScans = 5 needs four copies.
    const int copies = progression == Progression::DcScans ? dcScans - 1 : 0;
    return WithAnnouncedSize(WithRepeatedLastScan(jpeg, copies), width, height);
}

QByteArray GreyRefinementsJpeg(int extra, int width, int height) {
    const std::vector<unsigned char> row(16, 100);
    const QByteArray jpeg = EncodeRows(
        16, 16, 1, JCS_GRAYSCALE,
        [&](jpeg_compress_struct& cinfo) {
            cinfo.arith_code = TRUE;
            jpeg_simple_progression(&cinfo);
        },
        [&](int) { return row.data(); });
    return WithAnnouncedSize(WithRepeatedLastScan(jpeg, extra), width, height);
}

QByteArray OneStage(const QByteArray& jpeg) {
    return ZmkBuilder().Headers(1).StagePicture(1, jpeg).End().Pad().Bytes();
}

QByteArray CmykScansOverAHugePicture(int scans, int side) {
    return OneStage(FourComponentJpeg(Inks::Cmyk, Progression::DcScans, side, side, scans));
}

QByteArray WorstWithinBudget(const QByteArray& jpeg, int width, int height, int mosaics,
                             qsizetype size) {
    ZmkBuilder file;
    file.Headers(1).StagePicture(1, jpeg);
    for (int i = 0; i < mosaics; ++i)
        file.Mosaic(1, Rect{0, 0, width, height}, {});
    // An action text chunk is 20 bytes and its text; four more for the end marker.
    const QByteArray text = "ab";
    for (int n = 0; file.Size() + 20 + text.size() + 4 <= size; ++n) {
        // Both sides must exceed 64, or the remainder has no valid divisor. For a 1000 by 800
        // picture, n = 10 gives x = 970 % 936 = 34 and y = 610, with the far corner at 103, 677.
        const int x = (n * 97) % (width - 64), y = (n * 61) % (height - 64);
        file.ActionText(1, Rect{x, y, x + 64 + n % width / 2, y + 64 + n % height / 3}, text);
    }
    return file.End().Bytes();
}

qsizetype ChunkOffset(const QByteArray& file, uint32_t type, int n) {
    // Chunks start after the two headers and the picture size block; none of these files has a
    // MacBinary prefix or a password chunk.
    const auto* p = reinterpret_cast<const uint8_t*>(file.constData());
    const auto be32 = [&](qsizetype i) {
        return uint32_t(p[i]) << 24 | uint32_t(p[i + 1]) << 16 | uint32_t(p[i + 2]) << 8 | p[i + 3];
    };
    qsizetype at = 72;
    while (at + 8 <= file.size()) {
        const uint32_t t = be32(at);
        if (t == 0xFFFFFFFF)
            break;
        // n drops only on a chunk of the wanted type, so n = 2 passes over two matches and returns
        // the third.
        if (t == type && n-- == 0)
            return at;
        // The length counts its own four bytes but not the type's: a chunk at 72 with length 30 is
        // followed by one at 106.
        at += 4 + be32(at + 4);
    }
    return -1;
}

} // namespace Fixtures
