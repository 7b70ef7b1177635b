#include "stage/JpegPicture.h"

#include "StagewrightError.h"

#include <csetjmp>
#include <new>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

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

void OnProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxJpegScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "more than %d scans", kMaxJpegScans);
        longjmp(err->jump, 1);
    }
}

void Setup(jpeg_decompress_struct& cinfo, ErrorManager& err, jpeg_progress_mgr& progress) {
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    err.message[0] = 0;
    std::memset(&progress, 0, sizeof progress);
    progress.progress_monitor = OnProgress;
}

bool WithinLimits(const JpegSize2D& dims) {
    return dims.width <= kMaxPictureSide && dims.height <= kMaxPictureSide &&
           int64_t(dims.width) * dims.height <= kMaxPicturePixels;
}

[[noreturn]] void ThrowTooLarge(const JpegSize2D& dims) {
    throw StagewrightError(
        QStringLiteral("The picture is too large to hold: %1 x %2 pixels (at most %3 pixels)")
            .arg(dims.width)
            .arg(dims.height)
            .arg(kMaxPicturePixels));
}

} // namespace

namespace JpegPicture {

bool ReadHeader(const uint8_t* data, size_t size, JpegSize2D& out) {
    if (!data || size == 0)
        return false;
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress;
    Setup(cinfo, err, progress);
    jpeg_create_decompress(&cinfo);
    if (setjmp(err.jump)) {
        // libjpeg stops at its own size limit after it has read the size: that header is
        // readable, the picture is only too large.
        const bool tooBig = err.pub.msg_code == JERR_IMAGE_TOO_BIG && cinfo.image_width > 0 &&
                            cinfo.image_height > 0;
        if (tooBig)
            out = {int(cinfo.image_width), int(cinfo.image_height)};
        jpeg_destroy_decompress(&cinfo);
        return tooBig;
    }
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    const int rc = jpeg_read_header(&cinfo, TRUE);
    const bool ok = rc == JPEG_HEADER_OK && cinfo.image_width > 0 && cinfo.image_height > 0;
    if (ok)
        out = {int(cinfo.image_width), int(cinfo.image_height)};
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

bool Decode(const uint8_t* data, size_t size, QImage& out) {
    JpegSize2D dims;
    if (!ReadHeader(data, size, dims))
        return false;
    if (!WithinLimits(dims))
        ThrowTooLarge(dims);

    QImage image(dims.width, dims.height, QImage::Format_RGB32);
    if (image.isNull())
        ThrowTooLarge(dims);

    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress;
    Setup(cinfo, err, progress);
    jpeg_create_decompress(&cinfo);
    // Only trivially destructible locals are created between here and the longjmp.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        throw StagewrightError(
            QStringLiteral("JPEG data error: %1").arg(QString::fromLocal8Bit(err.message)));
    }
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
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
    jpeg_start_decompress(&cinfo);
    uchar* base = image.bits();
    const qsizetype bpl = image.bytesPerLine();
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = base + qsizetype(cinfo.output_scanline) * bpl;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);

    if (cmyk) {
        // Four bytes C, M, Y, K per pixel in place; turn them into opaque RGB.
        for (int y = 0; y < image.height(); ++y) {
            auto* px = reinterpret_cast<QRgb*>(image.scanLine(y));
            auto* raw = reinterpret_cast<uint8_t*>(px);
            for (int x = 0; x < image.width(); ++x) {
                int c = raw[4 * x], m = raw[4 * x + 1], yy = raw[4 * x + 2], k = raw[4 * x + 3];
                if (!adobeInverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yy = 255 - yy;
                    k = 255 - k;
                }
                px[x] = qRgb(c * k / 255, m * k / 255, yy * k / 255);
            }
        }
    }
    out = std::move(image);
    return true;
}

bool CopyAndDecode(const char* bytes, int64_t count, QByteArray& copy, QImage& picture) {
    if (!bytes || count <= 0)
        return false;
    try {
        copy = QByteArray(bytes, qsizetype(count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return Decode(reinterpret_cast<const uint8_t*>(copy.constData()), size_t(count), picture);
}

} // namespace JpegPicture
