#include "view/StageComposer.h"

#include "stage/PictureRaster.h"
#include "stage/Stage.h"

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace {

constexpr QRgb kInvert = 0x00FFFFFF;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
// A stage without a picture shows this much white, the size the window's layout gives the view.
constexpr int kEmptyWidth = 513;
constexpr int kEmptyHeight = 281;

QRect ToQRect(const Rect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

} // namespace

StageComposer::StageComposer(const Stage& stage, const QFont& font)
    : stage_(stage), frames_(font) {}

bool StageComposer::SetMode(EditMode mode) {
    if (mode == mode_)
        return false;
    // The two action-text modes show the same view.
    const bool overlayChanges = mode == EditMode::EditMosaic || mode_ == EditMode::EditMosaic;
    mode_ = mode;
    return overlayChanges;
}

bool StageComposer::SetMosaicOnly(bool on) {
    if (on == mosaicOnly_)
        return false;
    mosaicOnly_ = on;
    return mode_ == EditMode::EditMosaic;
}

bool StageComposer::SetFramesShown(bool on) {
    if (on == framesShown_)
        return false;
    framesShown_ = on;
    return mode_ != EditMode::EditMosaic;
}

Rect StageComposer::WholePicture() const {
    const QImage& source = stage_.ImageBuffer();
    if (source.isNull())
        return {0, 0, kEmptyWidth, kEmptyHeight};
    return {0, 0, source.width(), source.height()};
}

bool StageComposer::EnsureRaster() {
    const QImage& source = stage_.ImageBuffer();
    if (source.isNull()) {
        if (picture_.isNull() || picture_.size() != QSize(kEmptyWidth, kEmptyHeight)) {
            picture_ = QImage(kEmptyWidth, kEmptyHeight, QImage::Format_RGB32);
            picture_.fill(Qt::white);
        }
    } else if (picture_.isNull() || source.cacheKey() != picture_.cacheKey()) {
        picture_ = source.format() == QImage::Format_RGB32
                       ? source
                       : source.convertToFormat(QImage::Format_RGB32);
    }
    if (!raster_.isNull() && raster_.size() == picture_.size())
        return false;
    // QImage comes back null when memory runs short; the raster then stays null. Made as the
    // picture's is: a large one is written whole at once, where faulting it in page by page
    // costs as much as composing it.
    raster_ = picture_.isNull() ? QImage() : NewPictureRaster(picture_.width(), picture_.height());
    return true;
}

void StageComposer::ReleaseRaster() {
    raster_ = QImage();
    adopted_ = false;
}

QImage StageComposer::TakeRaster() {
    adopted_ = false;
    return std::exchange(raster_, QImage());
}

void StageComposer::AdoptRaster(QImage raster) {
    const Rect whole = WholePicture();
    if (!raster_.isNull() || !raster.isDetached() || raster.format() != QImage::Format_RGB32 ||
        raster.size() != QSize(whole.Width(), whole.Height()))
        return;
    raster_ = std::move(raster);
    adopted_ = true;
}

Rect StageComposer::Compose(const Rect& rect) {
    // A raster made afresh holds nothing yet: all of it is composed.
    const bool fresh = EnsureRaster() || std::exchange(adopted_, false);
    if (raster_.isNull())
        return {};
    const Rect clip = (fresh ? WholePicture() : rect).Intersected(WholePicture());
    if (clip.IsEmpty())
        return {};
    if (mode_ == EditMode::EditMosaic) {
        // The overlay reads the picture and writes the raster in one pass.
        DrawMosaicOverlay(clip);
    } else {
        const size_t bytes = size_t(clip.Width()) * sizeof(QRgb);
        for (int y = clip.top; y < clip.bottom; ++y)
            std::memcpy(raster_.scanLine(y) + clip.left * 4,
                        picture_.constScanLine(y) + clip.left * 4, bytes);
        if (framesShown_)
            DrawActionFrames(clip);
    }
    return clip;
}

Rect StageComposer::ActionArea(int index) const {
    const ActionText* action = stage_.ActionAt(index);
    return action ? FrameArea(action->GetRect(), index) : Rect{};
}

std::vector<Rect> StageComposer::ChangedFrameAreas(const std::vector<Rect>& framesBefore,
                                                   bool renumbered) const {
    // A frame that moved a little is composed once over where it was and is; the others where
    // they are, and where they were unless a new area holds that already (a renumbered frame
    // covers the area it had).
    std::vector<Rect> areas;
    std::vector<Rect> left;
    const int before = int(framesBefore.size());
    const int count = std::max(before, stage_.ActionCount());
    for (int i = 0; i < count; ++i) {
        const ActionText* now = stage_.ActionAt(i);
        if (!renumbered && i < before && now && framesBefore[size_t(i)] == now->GetRect())
            continue;
        const Rect was = i < before ? FrameArea(framesBefore[size_t(i)], i) : Rect{};
        const Rect is = now ? FrameArea(now->GetRect(), i) : Rect{};
        if (!renumbered && !was.IsEmpty() && !is.IsEmpty() && !was.Intersected(is).IsEmpty()) {
            areas.push_back(was.United(is));
            continue;
        }
        if (!is.IsEmpty())
            areas.push_back(is);
        if (!was.IsEmpty())
            left.push_back(was);
    }
    for (const Rect& was : left)
        if (std::none_of(areas.begin(), areas.end(),
                         [&](const Rect& a) { return a.United(was) == a; }))
            areas.push_back(was);
    return areas;
}

Rect StageComposer::FrameArea(const Rect& actionRect, int index) const {
    return frames_.FrameArea(actionRect, index);
}

void StageComposer::DrawActionFrames(const Rect& clip) {
    std::unique_ptr<QPainter> painter;
    const auto& actions = stage_.ActionTexts();
    for (size_t i = 0; i < actions.size(); ++i) {
        const Rect& r = actions[i]->GetRect();
        // The whole drawn frame decides, not the rectangle alone: a composition that touches
        // only the outer line of an outline or a label must draw it again.
        if (!FrameGeometry::Outline(r).Intersected(clip).IsEmpty())
            FrameGeometry::InvertBand(raster_, r, clip);
        if (!frames_.NumberBox(r, int(i)).Intersected(clip).IsEmpty()) {
            if (!painter) {
                painter = std::make_unique<QPainter>(&raster_);
                painter->setClipRect(ToQRect(clip));
                frames_.PrepareNumbers(*painter);
            }
            frames_.DrawNumber(*painter, r, int(i));
        }
    }
}

void StageComposer::DrawMosaicOverlay(const Rect& clip) {
    // Composes picture and mask straight into the raster: the picture's pixel inverted where the
    // bit is 1, or white/black alone in the mosaic-only view. Each row is laid down whole first
    // (a plain copy, or black) and then changed where the mask has bits; empty stretches of the
    // mask are skipped eight bytes at a time.
    const MosaicMask& mask = stage_.Mask();
    const bool haveMask =
        !mask.IsNull() && mask.Width() == raster_.width() && mask.Height() == raster_.height();
    const int c0 = clip.left >> 3;
    const int c1 = (clip.right - 1) >> 3; // inclusive
    for (int y = clip.top; y < clip.bottom; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(picture_.constScanLine(y));
        auto* off = reinterpret_cast<QRgb*>(raster_.scanLine(y));
        if (mosaicOnly_)
            std::fill(off + clip.left, off + clip.right, kBlack);
        else
            std::memcpy(off + clip.left, src + clip.left, size_t(clip.Width()) * sizeof(QRgb));
        if (!haveMask)
            continue;
        const uint8_t* bits = mask.Bits() + qsizetype(mask.Height() - 1 - y) * mask.Stride();
        for (int c = c0; c <= c1; ++c) {
            if (c + 8 <= c1 + 1) {
                uint64_t word;
                std::memcpy(&word, bits + c, sizeof word);
                if (word == 0) {
                    c += 7;
                    continue;
                }
            }
            const uint8_t byte = bits[c];
            if (byte == 0)
                continue;
            const int from = std::max(c * 8, clip.left);
            const int to = std::min(c * 8 + 8, clip.right);
            QRgb* p = off + c * 8;
            if (byte == 0xFF && to - from == 8) {
                if (mosaicOnly_)
                    std::fill(p, p + 8, kWhite);
                else
                    for (int i = 0; i < 8; ++i)
                        p[i] ^= kInvert;
                continue;
            }
            for (int x = from; x < to; ++x) {
                if (!(byte & (0x80u >> (x & 7))))
                    continue;
                off[x] = mosaicOnly_ ? kWhite : (off[x] ^ kInvert);
            }
        }
    }
}
