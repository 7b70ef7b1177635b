#pragma once

#include "Rect.h"
#include "view/EditMode.h"
#include "view/FrameGeometry.h"

#include <QFont>
#include <QImage>
#include <vector>

class Stage;

// Composes a stage's view off screen, at picture resolution, one rectangle at a time: the
// picture, and over it the action-text frames with their position numbers (the two action-text
// modes) or the mosaic mask (the mosaic mode: inverted picture, or white on black alone). No
// widget: the stage window shows the raster, `zmk render` writes it to a file.
//
// The raster is made when first composed and can be given back (ReleaseRaster) while nobody
// looks at it; the next composition then makes it again and composes it whole. A view that goes
// away as another comes can hand its raster over (TakeRaster, AdoptRaster) instead of one being
// unmapped and a fresh one faulted in.
class StageComposer {
public:
    // font draws the position numbers; by default the application's font. Needs a
    // QGuiApplication.
    explicit StageComposer(const Stage& stage, const QFont& font = QFont());

    EditMode Mode() const { return mode_; }
    // True when what the view shows changed, so that the whole view needs composing again.
    bool SetMode(EditMode mode);
    bool MosaicOnly() const { return mosaicOnly_; }
    // True when what the view shows changed (only in the mosaic mode).
    bool SetMosaicOnly(bool on);

    bool FramesShown() const { return framesShown_; }
    // Off when the view draws the frames itself at its own scale. True when what the view shows
    // changed (only in the action-text modes).
    bool SetFramesShown(bool on);

    // The view's extent: the picture's, or 513 by 281 before a picture is loaded.
    Rect WholePicture() const;
    // Recomposes rect (right and bottom exclusive); the part outside the picture is ignored.
    // Returns the part recomposed, empty when none or when there is no memory for the raster
    // (which then stays null).
    Rect Compose(const Rect& rect);

    // The composed view. Null while released.
    const QImage& Raster() const { return raster_; }
    QImage& Raster() { return raster_; }
    void ReleaseRaster();
    // Gives up the raster, leaving none (as ReleaseRaster does), for another view to adopt.
    QImage TakeRaster();
    // Composes into raster from now on, when this view has none and it has the view's size (and
    // is unshared): the next composition composes it whole. Otherwise raster is dropped.
    void AdoptRaster(QImage raster);

    // What the frame of the action text at position index covers in the view: the 3-pixel
    // outline and the position number. Composing this area wipes the frame completely; empty for
    // a position that holds no action text.
    Rect ActionArea(int index) const;
    // What the frame of an action text with that rectangle at that position covers, whether or
    // not the stage holds one so: where a frame was before a change.
    Rect FrameArea(const Rect& actionRect, int index) const;
    const FrameGeometry& Frames() const { return frames_; }
    // What to compose again after the action texts changed from framesBefore (their rectangles
    // then, front first) to what they are now: where each changed frame was and is. Renumbered
    // (positions changed): every frame where it is now, in position order, and where each was;
    // otherwise a frame that kept its place needs nothing.
    std::vector<Rect> ChangedFrameAreas(const std::vector<Rect>& framesBefore,
                                        bool renumbered) const;

private:
    // Follows the stage's picture; true when the raster had to be made afresh.
    bool EnsureRaster();
    void DrawActionFrames(const Rect& clip);
    void DrawMosaicOverlay(const Rect& clip);

    const Stage& stage_;
    QImage picture_; // the stage's picture as RGB32 (shared with the stage when it is one)
    QImage raster_;
    FrameGeometry frames_;
    EditMode mode_ = EditMode::AddActionText;
    bool mosaicOnly_ = false;
    bool framesShown_ = true;
    // The raster holds another view's pixels: the next composition composes all of it.
    bool adopted_ = false;
};
