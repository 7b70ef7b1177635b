#pragma once

#include "Outcome.h"
#include "Rect.h"
#include "stage/ActionText.h"
#include "stage/MosaicMask.h"

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <memory>
#include <vector>

// One stage's data: its JPEG picture (kept byte for byte), the decoded raster, the mosaic mask,
// the action texts (position 0 frontmost) and the stage text.
class Stage {
public:
    static constexpr int kThumbSize = 80;

    Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // A stage equal to this one that shares the picture, raster, mask and texts until
    // either side changes them (each detaches on its own write), so that it costs little to take
    // and another thread may read it while this one is edited. Action texts are copied.
    std::unique_ptr<Stage> Clone() const;

    // Fails with NotJpeg when the bytes carry no readable JPEG header, OutOfMemory when memory
    // runs short and CorruptPicture for corrupt pixel data or a picture too large to hold; the
    // stage is then unchanged. On success the mask is cleared to the picture's size.
    Outcome LoadPicture(const char* bytes, int64_t count);
    // The same with bytes the stage takes over instead of copying.
    Outcome LoadPicture(QByteArray jpeg);

    // A picture decoded aside, ready for a stage to take over.
    struct DecodedPicture {
        QByteArray jpeg;
        QImage image;
    };
    // LoadPicture's decoding without the stage, so that it can run on any thread: the same
    // outcomes, and out is untouched unless it succeeds. raster as JpegPicture::Decode takes it.
    static Outcome DecodePicture(QByteArray jpeg, DecodedPicture& out, QImage raster = {});
    // Takes over a decoded picture and a mask of the picture's size.
    void TakePicture(DecodedPicture picture, MosaicMask mask);

    const Rect& GetPictureRect() const { return pictureRect_; }
    const QByteArray& JpegData() const { return jpegData_; }
    uint32_t JpegSize() const { return uint32_t(jpegData_.size()); }
    const QImage& ImageBuffer() const { return imageBuffer_; }
    // Made from the picture whenever asked for (see MakeThumbnail), never kept: a file of 65535
    // stages would otherwise hold 1.6 GB of thumbnails of which a list shows a dozen. White
    // without a picture.
    QImage ThumbNail() const;

    // The mask changes only through the operations below, so that whoever holds the stage
    // knows every change.
    const MosaicMask& Mask() const { return mask_; }
    Rect MosaicBounds() const { return mask_.Bounds(); }
    // Fills the disc inscribed in box with value (see MosaicMask::PaintDisc).
    void PaintMosaic(const Rect& box, bool value) { mask_.PaintDisc(box, value); }
    void SetMosaicBit(int32_t x, int32_t y, bool on) { mask_.SetBit(x, y, on); }
    // See MosaicMask::ApplyBlock.
    bool ApplyMosaicBlock(const uint8_t* bytes, int64_t size, const Rect& rect) {
        return mask_.ApplyBlock(bytes, size, rect);
    }
    // Replaces the mask by one of the picture's size; false, and nothing changes, for another
    // size.
    bool ReplaceMask(MosaicMask mask);

    // CP932 bytes with CR LF line ends.
    const QByteArray& StageText() const { return stageText_; }
    void SetStageText(const QByteArray& text) { stageText_ = text; }

    // Position 0 is the front. The list changes only through the operations below.
    const std::vector<std::unique_ptr<ActionText>>& ActionTexts() const { return actionTexts_; }
    int ActionCount() const { return int(actionTexts_.size()); }
    // The action text at position, or null when there is none.
    const ActionText* ActionAt(int position) const;
    // False when position names no action text.
    bool SetActionRect(int position, const Rect& rect);
    bool SetActionText(int position, const QByteArray& text);
    void AddLoadedAction(const QByteArray& text, const Rect& rect);
    // Puts action at position (0 to ActionCount(); clamped into that range), shifting the ones
    // from there back by one.
    void InsertAction(int position, std::unique_ptr<ActionText> action);
    // Takes the action text at position out of the list; null when there is none.
    std::unique_ptr<ActionText> TakeAction(int position);
    bool RestackAction(int from, int to);

    // White 80 by 80 with the picture stretched into the top-left corner, longer side 80. Null
    // when there is no memory for it. Another side gives the same at that size (a screen with
    // more pixels than points shows it at 80 points).
    static QImage MakeThumbnail(const QImage& picture, int side = kThumbSize);

private:
    Rect pictureRect_;
    QByteArray jpegData_;
    QImage imageBuffer_;
    MosaicMask mask_;
    QByteArray stageText_;
    std::vector<std::unique_ptr<ActionText>> actionTexts_;
};
