#include "stage/JpegPicture.h"

#include "stage/AreaReduction.h"
#include "stage/PictureRaster.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

// Pixel data that ends before the picture does (at the end of the bytes, or at a marker such as
// the end of image of a smaller picture) is corrupt data, not a picture with a grey tail. Other
// warnings are left to libjpeg, which repairs what it can.
void OnMessage(j_common_ptr cinfo, int level) {
    const int code = cinfo->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
        OnError(cinfo);
}

// Which components the scans so far have carried, so that a picture whose bytes stop after a
// whole scan can tell whether scans are missing.
struct ProgressTracker {
    jpeg_progress_mgr pub;
    unsigned componentsSeen;
};

void OnProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxJpegScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "more than %d scans", kMaxJpegScans);
        longjmp(err->jump, 1);
    }
    auto* tracker = reinterpret_cast<ProgressTracker*>(cinfo->progress);
    for (int i = 0; i < d->comps_in_scan; ++i)
        tracker->componentsSeen |= 1u << d->cur_comp_info[i]->component_index;
}

// Many cameras and cut-off downloads hold the whole scan but lack the final end-of-image marker.
// When the stored bytes run out, the decoder is handed that marker once, as if it were there;
// pixel data that really stops early then still shows (the scan meets a marker while it needs
// bits, or scans are missing). Asking again means the data ended inside a marker segment: that
// is libjpeg's premature end, as with its own memory source.
struct MemorySource {
    jpeg_source_mgr pub;
    bool endSupplied;
};

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void NoOp(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<MemorySource*>(cinfo->src);
    if (src->endSupplied)
        WARNMS(cinfo, JWRN_JPEG_EOF);
    src->endSupplied = true;
    src->pub.next_input_byte = kEndOfImage;
    src->pub.bytes_in_buffer = sizeof kEndOfImage;
    return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<MemorySource*>(cinfo->src);
    if (count <= 0)
        return;
    while (size_t(count) > src->pub.bytes_in_buffer) {
        count -= long(src->pub.bytes_in_buffer);
        FillInput(cinfo);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= size_t(count);
}

void SetSource(jpeg_decompress_struct& cinfo, MemorySource& src, const uint8_t* data,
               size_t size) {
    src.pub.init_source = NoOp;
    src.pub.fill_input_buffer = FillInput;
    src.pub.skip_input_data = SkipInput;
    src.pub.resync_to_restart = jpeg_resync_to_restart;
    src.pub.term_source = NoOp;
    src.pub.next_input_byte = data;
    src.pub.bytes_in_buffer = size;
    src.endSupplied = false;
    cinfo.src = &src.pub;
}

// After a file of several scans has been read to its end: does every component have its data,
// and, for a progressive picture, every coefficient all its bits?
bool ScansComplete(const jpeg_decompress_struct& cinfo, unsigned componentsSeen) {
    for (int ci = 0; ci < cinfo.num_components; ++ci) {
        if (!(componentsSeen & (1u << ci)))
            return false;
        if (cinfo.progressive_mode && cinfo.coef_bits) {
            for (int k = 0; k < DCTSIZE2; ++k)
                if (cinfo.coef_bits[ci][k] != 0)
                    return false;
        }
    }
    return true;
}

// A decompressor over bytes in memory, with our error, warning, progress and source handling;
// destroyed with it. Whoever uses it sets a jump point on err.jump before any libjpeg call that
// may fail.
struct Decompressor {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    ProgressTracker progress;
    MemorySource src;

    Decompressor() {
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = OnError;
        err.pub.emit_message = OnMessage;
        err.message[0] = 0;
        std::memset(&progress, 0, sizeof progress);
        progress.pub.progress_monitor = OnProgress;
        jpeg_create_decompress(&cinfo);
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    // Reads the header of the bytes, which must outlive the decompressor.
    int ReadHeader(const uint8_t* data, size_t size) {
        SetSource(cinfo, src, data, size);
        return jpeg_read_header(&cinfo, TRUE);
    }
};

// v / 255 rounded down, exactly, for any v up to 255 * 255: no division.
inline uint32_t Div255(uint32_t v) {
    return (v + 1 + (v >> 8)) >> 8;
}

// Four bytes C, M, Y, K per pixel in place to opaque RGB32. An Adobe picture stores the inks
// inverted already; any other stores them as they are. A picture of 64 mebipixels spends a
// good part of its decoding here, so four pixels go at once where SSE2 is there.
void CmykRowToRgb(uchar* row, int width, bool adobeInverted) {
    const uint32_t flip = adobeInverted ? 0 : 0xFF;
    int x = 0;
#if defined(__SSE2__) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    const __m128i zero = _mm_setzero_si128();
    const __m128i flipAll = _mm_set1_epi8(char(flip));
    const __m128i one = _mm_set1_epi16(1);
    // The fourth lane of each pixel becomes the opaque alpha.
    const __m128i alpha = _mm_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0);
    const auto twoPixels = [&](__m128i cmyk) {
        const __m128i k = _mm_shufflehi_epi16(_mm_shufflelo_epi16(cmyk, 0xFF), 0xFF);
        __m128i v = _mm_mullo_epi16(cmyk, k);
        v = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
        // C M Y K to the B G R A of RGB32 in memory: Y, M, C, then alpha.
        v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 0, 1, 2)),
                                _MM_SHUFFLE(3, 0, 1, 2));
        return _mm_or_si128(v, alpha);
    };
    for (; x + 4 <= width; x += 4) {
        auto* at = reinterpret_cast<__m128i*>(row + 4 * x);
        const __m128i bytes = _mm_xor_si128(_mm_loadu_si128(at), flipAll);
        _mm_storeu_si128(at, _mm_packus_epi16(twoPixels(_mm_unpacklo_epi8(bytes, zero)),
                                              twoPixels(_mm_unpackhi_epi8(bytes, zero))));
    }
#endif
    auto* px = reinterpret_cast<QRgb*>(row);
    for (; x < width; ++x) {
        const uchar* b = row + 4 * x;
        const uint32_t c = b[0] ^ flip, m = b[1] ^ flip, yy = b[2] ^ flip, k = b[3] ^ flip;
        px[x] = qRgb(int(Div255(c * k)), int(Div255(m * k)), int(Div255(yy * k)));
    }
}

bool WithinLimits(const JpegSize2D& dims) {
    return dims.width <= kMaxPictureSide && dims.height <= kMaxPictureSide &&
           int64_t(dims.width) * dims.height <= kMaxPicturePixels;
}

Outcome TooLarge(const JpegSize2D& dims) {
    return Outcome::Failed(Outcome::Failure::CorruptPicture,
                           QStringLiteral("The picture is too large to hold: %1 x %2 pixels "
                                          "(at most %3 a side and %4 in all)")
                               .arg(dims.width)
                               .arg(dims.height)
                               .arg(kMaxPictureSide)
                               .arg(kMaxPicturePixels));
}

Outcome NoMemory() {
    return Outcome::Failed(Outcome::Failure::OutOfMemory,
                           QStringLiteral("not enough memory for the picture"));
}

// The size libjpeg decodes to at 1/denominator: each side rounded up.
JpegSize2D ScaledSize(const JpegSize2D& dims, int denominator) {
    return {(dims.width + denominator - 1) / denominator,
            (dims.height + denominator - 1) / denominator};
}

// The largest of libjpeg's reductions (1/8, 1/4, 1/2) that still gives at least the size asked
// for; 1 when none does.
int ScaleFor(const JpegSize2D& dims, int minWidth, int minHeight) {
    for (int denominator : {8, 4, 2}) {
        const JpegSize2D scaled = ScaledSize(dims, denominator);
        if (scaled.width >= minWidth && scaled.height >= minHeight)
            return denominator;
    }
    return 1;
}

// Where decoded rows go: four bytes a pixel, in RGB32's order once Finished is called for them.
class RowSink {
public:
    virtual ~RowSink() = default;
    // Made ready for a picture of this size; false when memory runs short.
    virtual bool Start(int width, int height) = 0;
    virtual uchar* Row(int y) = 0;
    virtual void Finished(int y) = 0;
};

// The whole picture in a raster.
class RasterSink : public RowSink {
public:
    explicit RasterSink(QImage raster) : image_(std::move(raster)) {}
    bool Start(int width, int height) override {
        const bool fits = image_.width() == width && image_.height() == height &&
                          image_.format() == QImage::Format_RGB32 && image_.isDetached();
        if (!fits)
            image_ = NewPictureRaster(width, height);
        // QImage reports no memory by being null, never by throwing.
        if (image_.isNull())
            return false;
        base_ = image_.bits();
        bytesPerLine_ = image_.bytesPerLine();
        return true;
    }
    uchar* Row(int y) override { return base_ + qsizetype(y) * bytesPerLine_; }
    void Finished(int) override {}
    QImage Take() { return std::move(image_); }

private:
    QImage image_;
    uchar* base_ = nullptr;
    qsizetype bytesPerLine_ = 0;
};

// The picture reduced as its rows come, through one row of its own.
class ReducingSink : public RowSink {
public:
    ReducingSink(int width, int height) : width_(width), height_(height) {}
    bool Start(int width, int height) override {
        try {
            row_.resize(size_t(width));
        } catch (const std::bad_alloc&) {
            return false;
        }
        return reduction_.Start(width, height, width_, height_);
    }
    uchar* Row(int) override { return reinterpret_cast<uchar*>(row_.data()); }
    void Finished(int) override { reduction_.AddRow(row_.data()); }
    QImage Take() { return reduction_.Take(); }

private:
    int width_, height_;
    std::vector<QRgb> row_;
    AreaReduction reduction_;
};

Outcome DecodeInto(const uint8_t* data, size_t size, int denominator, RowSink& sink) {
    JpegSize2D dims;
    if (!JpegPicture::ReadHeader(data, size, dims))
        return Outcome::Failed(Outcome::Failure::NotJpeg, QStringLiteral("not a JPEG picture"));
    if (!WithinLimits(dims))
        return TooLarge(dims);

    const JpegSize2D scaled = ScaledSize(dims, denominator);
    if (!sink.Start(scaled.width, scaled.height))
        return NoMemory();

    Decompressor d;
    jpeg_decompress_struct& cinfo = d.cinfo;
    // Only trivially destructible locals are created between here and the longjmp.
    if (setjmp(d.err.jump)) {
        if (d.err.pub.msg_code == JERR_OUT_OF_MEMORY)
            return NoMemory();
        const QString words = QString::fromLocal8Bit(d.err.message);
        return Outcome::Failed(Outcome::Failure::CorruptPicture,
                               QStringLiteral("JPEG data error: %1").arg(words));
    }
    cinfo.progress = &d.progress.pub;
    d.ReadHeader(data, size);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    const bool adobeInverted = cmyk && cinfo.saw_Adobe_marker;
    if (cmyk) {
        cinfo.out_color_space = JCS_CMYK;
    } else {
        // Four bytes per pixel in the order QImage::Format_RGB32 keeps them, alpha byte 0xFF.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        cinfo.out_color_space = JCS_EXT_BGRA;
#else
        cinfo.out_color_space = JCS_EXT_ARGB;
#endif
    }
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(denominator);
    jpeg_calc_output_dimensions(&cinfo);
    if (int(cinfo.output_width) != scaled.width || int(cinfo.output_height) != scaled.height) {
        std::snprintf(d.err.message, sizeof d.err.message, "unexpected reduced size");
        longjmp(d.err.jump, 1);
    }
    jpeg_start_decompress(&cinfo);
    // A file of several scans has been read to its end by now: without its own end marker it is
    // whole only if no scan is missing.
    if (d.src.endSupplied && jpeg_has_multiple_scans(&cinfo) &&
        !ScansComplete(cinfo, d.progress.componentsSeen))
        WARNMS(&cinfo, JWRN_JPEG_EOF);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        JSAMPROW row = sink.Row(y);
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk)
            CmykRowToRgb(row, scaled.width, adobeInverted);
        sink.Finished(y);
    }
    jpeg_finish_decompress(&cinfo);
    // Arithmetic coding takes a marker inside its data as a run of zeros without a word, so a cut
    // there cannot be told from a whole scan: such a picture needs its own end marker.
    if (d.src.endSupplied && cinfo.arith_code)
        WARNMS(&cinfo, JWRN_JPEG_EOF);
    return {};
}

Outcome DecodeAt(const uint8_t* data, size_t size, int denominator, QImage& out, QImage raster) {
    RasterSink sink(std::move(raster));
    const Outcome done = DecodeInto(data, size, denominator, sink);
    if (done)
        out = sink.Take();
    return done;
}

} // namespace

namespace JpegPicture {

bool ReadHeader(const uint8_t* data, size_t size, JpegSize2D& out) {
    if (!data || size == 0)
        return false;
    Decompressor d;
    const jpeg_decompress_struct& cinfo = d.cinfo;
    if (setjmp(d.err.jump)) {
        // libjpeg stops at its own size limit after it has read the size: that header is
        // readable, the picture is only too large.
        const bool tooBig = d.err.pub.msg_code == JERR_IMAGE_TOO_BIG && cinfo.image_width > 0 &&
                            cinfo.image_height > 0;
        if (tooBig)
            out = {int(cinfo.image_width), int(cinfo.image_height)};
        return tooBig;
    }
    const int rc = d.ReadHeader(data, size);
    const bool ok = rc == JPEG_HEADER_OK && cinfo.image_width > 0 && cinfo.image_height > 0;
    if (ok)
        out = {int(cinfo.image_width), int(cinfo.image_height)};
    return ok;
}

Outcome Decode(const uint8_t* data, size_t size, QImage& out, QImage raster) {
    return DecodeAt(data, size, 1, out, std::move(raster));
}

Outcome DecodeScaled(const uint8_t* data, size_t size, int minWidth, int minHeight, QImage& out) {
    JpegSize2D dims;
    if (!ReadHeader(data, size, dims))
        return Outcome::Failed(Outcome::Failure::NotJpeg, QStringLiteral("not a JPEG picture"));
    return DecodeAt(data, size, ScaleFor(dims, minWidth, minHeight), out, {});
}

Outcome DecodeReduced(const uint8_t* data, size_t size, int width, int height, QImage& out) {
    JpegSize2D dims;
    if (!ReadHeader(data, size, dims))
        return Outcome::Failed(Outcome::Failure::NotJpeg, QStringLiteral("not a JPEG picture"));
    ReducingSink sink(width, height);
    const Outcome done = DecodeInto(data, size, ScaleFor(dims, width, height), sink);
    if (!done)
        return done;
    QImage reduced = sink.Take();
    if (reduced.isNull())
        return NoMemory();
    out = std::move(reduced);
    return {};
}

} // namespace JpegPicture
