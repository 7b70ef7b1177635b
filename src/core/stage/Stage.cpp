/*
 * Holds one stage's picture, mask and action texts, and changes them so that a failed load or a
 * refused position leaves the stage as it was. Loading runs from raw bytes through DecodePicture
 * into a DecodedPicture, then a mask of the same size is built, and TakePicture moves both in. The
 * raster, mask and picture rectangle therefore change together, and ReplaceMask keeps to that
 * size. The action text methods share one vector whose index is the stacking position.
 */
#include "stage/Stage.h"

#include "stage/JpegPicture.h"

#include <algorithm>

namespace {
// Every stage without a picture shares one white thumbnail.
const QImage& WhiteThumbnail() {
    static const QImage white = [] {
        QImage image(Stage::kThumbSize, Stage::kThumbSize, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }();
    return white;
}
} // namespace

Stage::Stage() = default;

QImage Stage::ThumbNail() const {
    if (imageBuffer_.isNull())
        return WhiteThumbnail();
    // A null result means the thumbnail could not be allocated, so the shared white one stands in
    // and callers still get an image.
    QImage thumb = MakeThumbnail(imageBuffer_);
    return thumb.isNull() ? WhiteThumbnail() : thumb;
}

std::unique_ptr<Stage> Stage::Clone() const {
    auto copy = std::make_unique<Stage>();
    copy->pictureRect_ = pictureRect_;
    copy->jpegData_ = jpegData_;
    copy->imageBuffer_ = imageBuffer_;
    copy->mask_ = mask_;
    copy->stageText_ = stageText_;
    copy->actionTexts_.reserve(actionTexts_.size());
    // The list owns its texts through unique_ptr, which cannot be copied, so each one is built
    // anew from its rectangle and text.
    for (const auto& action : actionTexts_)
        copy->actionTexts_.push_back(
            std::make_unique<ActionText>(action->GetRect(), action->GetText()));
    return copy;
}

namespace {
Outcome NoBytes() {
    return Outcome::Failed(Outcome::Failure::NotJpeg, QStringLiteral("not a JPEG picture"));
}
QString NoMemoryForPicture() { return QStringLiteral("not enough memory for the picture"); }
} // namespace

Outcome Stage::LoadPicture(const char* bytes, int64_t count) {
    if (!bytes || count <= 0)
        return NoBytes();
    // The copy of the bytes is made inside the lambda so that its allocation is covered by the
    // out-of-memory handling too.
    return UnlessOutOfMemory([&] { return LoadPicture(QByteArray(bytes, qsizetype(count))); },
                             NoMemoryForPicture());
}

Outcome Stage::LoadPicture(QByteArray jpeg) {
    // Everything is built aside first so that a failure changes nothing.
    return UnlessOutOfMemory(
        [&] {
            DecodedPicture picture;
            if (Outcome decoded = DecodePicture(std::move(jpeg), picture); !decoded)
                return decoded;
            // Needs the decoded size, so it comes after decoding, and before TakePicture, so that
            // a failed allocation here still leaves the stage untouched.
            MosaicMask mask(picture.image.width(), picture.image.height());
            TakePicture(std::move(picture), std::move(mask));
            return Outcome();
        },
        NoMemoryForPicture());
}

Outcome Stage::DecodePicture(QByteArray jpeg, DecodedPicture& out, QImage raster) {
    if (jpeg.isEmpty())
        return NoBytes();
    QImage picture;
    if (Outcome decoded = JpegPicture::Decode(reinterpret_cast<const uint8_t*>(jpeg.constData()),
                                              size_t(jpeg.size()), picture, std::move(raster));
        !decoded)
        return decoded;
    // The bytes are moved only now because the decoder was reading from them; out is first written
    // here, past every failure.
    out.jpeg = std::move(jpeg);
    out.image = std::move(picture);
    return {};
}

void Stage::TakePicture(DecodedPicture picture, MosaicMask mask) {
    imageBuffer_ = std::move(picture.image);
    mask_ = std::move(mask);
    jpegData_ = std::move(picture.jpeg);
    // Read from imageBuffer_, since picture.image has already been moved from.
    pictureRect_ = {0, 0, imageBuffer_.width(), imageBuffer_.height()};
}

QImage Stage::MakeThumbnail(const QImage& picture, int side) {
    QImage thumb(side, side, QImage::Format_RGB32);
    if (thumb.isNull())
        return thumb; // QImage reports no memory by being null, never by throwing
    thumb.fill(Qt::white);
    const int w = picture.width();
    const int h = picture.height();
    if (w <= 0 || h <= 0)
        return thumb;
    int r, b;
    // The longer side fills the thumbnail and the other is scaled down, rounding towards zero: 640
    // by 480 at side 80 gives r = 80, b = 60. A 1000 by 5 picture gives b = 0, so the loop below
    // never runs and the thumbnail stays white.
    if (h > w) {
        b = side;
        r = int(int64_t(w) * side / h);
    } else {
        r = side;
        b = int(int64_t(h) * side / w);
    }
    // Plain nearest-pixel stretch, no smoothing.
    for (int dy = 0; dy < b; ++dy) {
        // As dy < b, sy stays below h: with h = 480 and b = 60, the last row, 59, reads source row
        // 472. The product is 64-bit so that it cannot overflow.
        const int sy = int(int64_t(dy) * h / b);
        const auto* src = reinterpret_cast<const QRgb*>(picture.constScanLine(sy));
        auto* dst = reinterpret_cast<QRgb*>(thumb.scanLine(dy));
        for (int dx = 0; dx < r; ++dx)
            dst[dx] = src[int64_t(dx) * w / r];
    }
    return thumb;
}

void Stage::AddLoadedAction(const QByteArray& text, const Rect& rect) {
    // Appends at the back, so texts must be added front to back to keep their order.
    actionTexts_.push_back(std::make_unique<ActionText>(rect, text));
}

const ActionText* Stage::ActionAt(int position) const {
    if (position < 0 || position >= ActionCount())
        return nullptr;
    return actionTexts_[size_t(position)].get();
}

bool Stage::SetActionRect(int position, const Rect& rect) {
    if (position < 0 || position >= ActionCount())
        return false;
    actionTexts_[size_t(position)]->SetRect(rect);
    return true;
}

bool Stage::SetActionText(int position, const QByteArray& text) {
    if (position < 0 || position >= ActionCount())
        return false;
    actionTexts_[size_t(position)]->SetText(text);
    return true;
}

bool Stage::ReplaceMask(MosaicMask mask) {
    if (mask.Width() != mask_.Width() || mask.Height() != mask_.Height())
        return false;
    mask_ = std::move(mask);
    return true;
}

void Stage::InsertAction(int position, std::unique_ptr<ActionText> action) {
    // With three texts, position 9 becomes 3 and appends, while -1 becomes 0 and puts the text in
    // front.
    position = std::clamp(position, 0, ActionCount());
    actionTexts_.insert(actionTexts_.begin() + position, std::move(action));
}

std::unique_ptr<ActionText> Stage::TakeAction(int position) {
    if (position < 0 || position >= ActionCount())
        return nullptr;
    auto taken = std::move(actionTexts_[size_t(position)]);
    // Removes the emptied pointer, so that the list keeps no null entry and later texts move
    // forward by one.
    actionTexts_.erase(actionTexts_.begin() + position);
    return taken;
}

bool Stage::RestackAction(int from, int to) {
    const int count = int(actionTexts_.size());
    if (from < 0 || from > count - 1 || to < 0 || to > count - 1)
        return false;
    if (from != to) {
        auto moved = std::move(actionTexts_[size_t(from)]);
        actionTexts_.erase(actionTexts_.begin() + from);
        // Inserting after the erase makes to the final position: moving 0 to 2 in A B C D leaves B
        // C D, then B C A D. The erase also keeps the capacity, so this insert need not allocate.
        actionTexts_.insert(actionTexts_.begin() + to, std::move(moved));
    }
    return true;
}
