/*
 * Turns a file's size into three allowances (decoded pixels, scan work, mosaic area) and charges
 * costs against them. The constructor fixes the allowances; each Take method then either adds to a
 * running total and returns an empty string, or leaves the totals alone and returns the reason.
 * Views draw on the same scan work as pictures, so one object has to serve a file from its first
 * picture to its last view. PictureTooCostlyToRead puts a single picture to a budget of its own.
 */
#include "projectfile/ReadBudget.h"

#include "stage/JpegPicture.h"

#include <algorithm>
#include <limits>

namespace {

// The larger of floor and share. With the default pixel limits a file of 10,000 bytes earns
// 10,240,000 by its size and so gets the floor, 67,108,864; one of 100,000 bytes gets 102,400,000.
// A negative size counts as 0.
int64_t Allowance(int64_t floor, int64_t perByte, int64_t fileSize) {
    const int64_t size = std::max<int64_t>(fileSize, 0);
    // Dividing first keeps the product below from overflowing; a share too large for int64_t
    // becomes its maximum.
    if (perByte > 0 && size > std::numeric_limits<int64_t>::max() / perByte)
        return std::numeric_limits<int64_t>::max();
    return std::max(floor, size * perByte);
}

// Whether cost still fits beside spent; takes it if so.
bool Take(int64_t& spent, int64_t cost, int64_t allowance) {
    // Compared with what is left, because spent + cost could overflow. A cost equal to the
    // remainder still fits.
    if (cost < 0 || cost > allowance - spent)
        return false;
    spent += cost;
    return true;
}

} // namespace

ReadBudget::ReadBudget(int64_t fileSize, const ReadLimits& limits)
    : fileSize_(fileSize), viewWorkPerPixel_(std::max<int64_t>(limits.viewWorkPerPixel, 0)),
      pixelAllowance_(Allowance(limits.pixelFloor, limits.pixelsPerByte, fileSize)),
      scanWorkAllowance_(Allowance(limits.scanWorkFloor, limits.scanWorkPerByte, fileSize)),
      mosaicAllowance_(Allowance(limits.mosaicFloor, limits.mosaicPerByte, fileSize)) {}

QString ReadBudget::TakePicture(const JpegLayout& layout) {
    const int64_t pixels = layout.Pixels();
    if (pixels > pixelAllowance_ - pixels_)
        return QStringLiteral("its picture of %1 x %2 pixels would bring the pixels decoded for "
                              "this file to %3, more than the %4 a file of %5 bytes may take")
            .arg(layout.width)
            .arg(layout.height)
            .arg(pixels_ + pixels)
            .arg(pixelAllowance_)
            .arg(fileSize_);
    const int64_t work = layout.Work();
    if (work > scanWorkAllowance_ - scanWork_)
        return QStringLiteral("its picture's %1 scans over %2 x %3 pixels would bring the "
                              "decoding work for this file to %4 sample passes, more than the %5 "
                              "a file of %6 bytes may take")
            .arg(layout.scans)
            .arg(layout.width)
            .arg(layout.height)
            .arg(scanWork_ > std::numeric_limits<int64_t>::max() - work
                     ? std::numeric_limits<int64_t>::max()
                     : scanWork_ + work)
            .arg(scanWorkAllowance_)
            .arg(fileSize_);
    // Both costs were checked above before either is taken, so a picture refused for its scan work
    // uses up no pixels.
    Take(pixels_, pixels, pixelAllowance_);
    Take(scanWork_, work, scanWorkAllowance_);
    return {};
}

QString ReadBudget::TakeMosaic(const Rect& insidePicture) {
    // An empty rectangle costs nothing, and the cast makes the product a 64-bit one.
    const int64_t area =
        insidePicture.IsEmpty() ? 0 : int64_t(insidePicture.Width()) * insidePicture.Height();
    if (Take(mosaic_, area, mosaicAllowance_))
        return {};
    return QStringLiteral("its block of %1 x %2 pixels would bring the mask pixels replaced for "
                          "this file to %3, more than the %4 a file of %5 bytes may take")
        .arg(insidePicture.Width())
        .arg(insidePicture.Height())
        .arg(mosaic_ + area)
        .arg(mosaicAllowance_)
        .arg(fileSize_);
}

QString ReadBudget::TakeView(int width, int height) {
    const int64_t pixels = int64_t(std::max(width, 0)) * std::max(height, 0);
    // At the default 5 per pixel, a view of 1000 x 800 costs 4,000,000. The divisor is at least 1
    // because the rate may be 0, which makes views free.
    const int64_t work = pixels > std::numeric_limits<int64_t>::max() / std::max<int64_t>(viewWorkPerPixel_, 1)
                             ? std::numeric_limits<int64_t>::max()
                             : pixels * viewWorkPerPixel_;
    if (Take(scanWork_, work, scanWorkAllowance_))
        return {};
    return QStringLiteral("its view of %1 x %2 pixels would bring the work for this file to %3 "
                          "sample passes, more than the %4 a file of %5 bytes may take")
        .arg(width)
        .arg(height)
        .arg(scanWork_ > std::numeric_limits<int64_t>::max() - work
                 ? std::numeric_limits<int64_t>::max()
                 : scanWork_ + work)
        .arg(scanWorkAllowance_)
        .arg(fileSize_);
}

QString PictureTooCostlyToRead(const QByteArray& jpeg, const ReadLimits& limits) {
    const auto* data = reinterpret_cast<const uint8_t*>(jpeg.constData());
    JpegSize2D dims;
    // The order matters: dims is used only once ReadHeader has succeeded.
    if (!JpegPicture::ReadHeader(data, size_t(jpeg.size()), dims) ||
        dims.width > kMaxPictureSide || dims.height > kMaxPictureSide ||
        int64_t(dims.width) * dims.height > kMaxPicturePixels)
        return {};
    ReadBudget budget(jpeg.size(), limits);
    const QString over = budget.TakePicture(
        JpegLayout::ReadOrCostliest(data, size_t(jpeg.size()), dims.width, dims.height));
    return over.isEmpty() ? over
                          : QStringLiteral("a project file holding it could not be read: ") + over;
}
