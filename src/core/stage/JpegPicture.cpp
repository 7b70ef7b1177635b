#include "stage/JpegPicture.h"

#include "StagewrightError.h"

#include <QtEndian>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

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

// A picture cut short is corrupt data, not a picture with a grey tail.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        OnError(cinfo);
}

void Setup(jpeg_decompress_struct& cinfo, ErrorManager& err) {
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    err.message[0] = 0;
}

QString TooLarge(int w, int h) {
    return QStringLiteral("The picture is too large to hold: %1 x %2 pixels").arg(w).arg(h);
}

} // namespace

namespace JpegPicture {

bool ReadHeader(const uint8_t* data, size_t size, JpegSize2D& out) {
    if (!data || size == 0)
        return false;
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    Setup(cinfo, err);
    jpeg_create_decompress(&cinfo);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    const int rc = jpeg_read_header(&cinfo, TRUE);
    const bool ok = rc == JPEG_HEADER_OK && cinfo.image_width > 0 && cinfo.image_height > 0;
    if (ok)
        out = {int(cinfo.image_width), int(cinfo.image_height)};
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

QImage Decode(const uint8_t* data, size_t size) {
    JpegSize2D dims;
    if (!ReadHeader(data, size, dims))
        throw StagewrightError(QStringLiteral("The bytes are not a JPEG picture"));
    if (dims.width > kMaxPictureSide || dims.height > kMaxPictureSide ||
        int64_t(dims.width) * dims.height > kMaxPicturePixels)
        throw StagewrightError(TooLarge(dims.width, dims.height));

    QImage image(dims.width, dims.height, QImage::Format_RGB32);
    if (image.isNull())
        throw StagewrightError(TooLarge(dims.width, dims.height));

    jpeg_decompress_struct cinfo;
    ErrorManager err;
    Setup(cinfo, err);
    jpeg_create_decompress(&cinfo);
    // Only trivially destructible locals live between here and the longjmp.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        throw StagewrightError(QStringLiteral("JPEG data error: %1")
                                   .arg(QString::fromLocal8Bit(err.message)));
    }
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    const bool adobeInverted = cmyk && cinfo.saw_Adobe_marker;
    if (cmyk) {
        cinfo.out_color_space = JCS_CMYK;
    } else {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        cinfo.out_color_space = JCS_EXT_BGRX;
#else
        cinfo.out_color_space = JCS_EXT_XRGB;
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
    } else {
        // The pad byte is the alpha of Format_RGB32 and must be opaque.
        for (int y = 0; y < image.height(); ++y) {
            auto* px = reinterpret_cast<QRgb*>(image.scanLine(y));
            if (image.width() > 0 && qAlpha(px[0]) == 0xff)
                break; // libjpeg-turbo fills the pad with 0xFF
            for (int x = 0; x < image.width(); ++x)
                px[x] |= 0xff000000u;
        }
    }
    return image;
}

} // namespace JpegPicture
