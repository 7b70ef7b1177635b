/*
 * Makes a thumbnail by pulling one stored JPEG out of a project and decoding it straight to its
 * fitted size. The path overload opens the file and hands it to the device overload, which reads
 * the picture, asks FitSize for the target and decodes. That work runs inside UnlessOutOfMemory,
 * and a failed step returns its Outcome early.
 */
#include "ProjectThumbnail.h"

#include "files/WholeFile.h"
#include "projectfile/ProjectFile.h"
#include "stage/JpegPicture.h"

#include <QFile>

#include <algorithm>

namespace ProjectThumbnail {

QSize FitSize(int width, int height, int side) {
    if (width <= 0 || height <= 0 || side <= 0)
        return {};
    if (width <= side && height <= side)
        return {width, height};
    // The stage list's rule: the shorter side in proportion, rounded down.
    if (height > width)
        return {std::max(1, int(int64_t(width) * side / height)), side};
    // The product is taken in 64 bits, as width times side can pass the range of int. With side
    // 128, 400 x 300 gives 300 * 128 / 400 = 96, so 128 x 96; 1000 x 2 would round down to 0 and
    // is held at 1.
    return {side, std::max(1, int(int64_t(height) * side / width))};
}

Outcome Make(const QString& path, int side, QImage& out, const ReadLimits& limits) {
    QFile file;
    if (const Outcome opened = WholeFile::OpenRegular(path, file); !opened)
        return Outcome::Failed(Outcome::Failure::CannotOpen,
                               QStringLiteral("cannot open it: %1").arg(opened.reason), -1,
                               opened.cause);
    return Make(file, side, out, limits);
}

Outcome Make(QIODevice& device, int side, QImage& out, const ReadLimits& limits) {
    return UnlessOutOfMemory([&] {
        StagePictureBytes picture;
        if (const Outcome read = ReadStageOnePicture(device, picture, limits); !read)
            return read;
        const QSize fit = FitSize(picture.size.width, picture.size.height, side);
        QImage fitted;
        const Outcome done = JpegPicture::DecodeReduced(
            reinterpret_cast<const uint8_t*>(picture.jpeg.constData()), size_t(picture.jpeg.size()),
            fit.width(), fit.height(), fitted);
        // Named as the reader names a picture that fails, at its chunk; the decoder's own words
        // stay the cause.
        if (!done)
            return Outcome::Failed(done.failure,
                                   QStringLiteral("ChunkStagePicture: stage 1: ") + done.reason,
                                   picture.offset, done.reason);
        // Assigned last, so a failed read or decode leaves the caller's image as it was.
        out = std::move(fitted);
        return Outcome();
    });
}

} // namespace ProjectThumbnail
