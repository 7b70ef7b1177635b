/*
 * Ties together the composer that fills the raster, the StageImage that scales it to the screen
 * and the ZoomPolicy that holds the zoom. Zoom changes end in ApplyZoom, and changed content goes
 * through RedrawRect, which composes first and then has the image show the result. PlaceFrames
 * settles who draws the action texts' frames, and a true result means that the whole picture must
 * be composed again. A hidden view composes nothing, so ShowWhole has to run once the view is
 * visible.
 */
#include "app/stage/StageView.h"

#include "app/stage/StageImage.h"
#include "app/texts/StageWindowTexts.h"
#include "view/StageComposer.h"
#include "view/ViewRules.h"

#include <QEvent>
#include <QLabel>
#include <QScrollBar>
#include <utility>

StageView::StageView(const Stage& stage, StageComposer& composer, QWidget* parent)
    : QScrollArea(parent), composer_(composer) {
    // The image takes its size from the zoom; a resizable widget would be stretched to the
    // viewport instead.
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image_ = new StageImage;
    image_->setObjectName(QStringLiteral("stageImage"));
    image_->setAccessibleName(StageWindowTexts::Picture());
    image_->SetRaster(&composer_.Raster(), composer_.WholePicture());
    setWidget(image_);

    // Inside the picture's area, below the picture, so that the window and the area keep their
    // sizes.
    pointerLine_ = new QLabel(this);
    pointerLine_->setObjectName(QStringLiteral("pointerLine"));
    pointerLine_->setContentsMargins(4, 1, 4, 1);
    pointerLine_->setFixedHeight(pointerLine_->fontMetrics().height() + 4);
    setViewportMargins(0, 0, 0, pointerLine_->height());
    viewport()->installEventFilter(this);

    connect(image_, &StageImage::pressed, this, &StageView::pressed);
    connect(image_, &StageImage::moved, this, &StageView::moved);
    connect(image_, &StageImage::released, this, &StageView::released);
    connect(image_, &StageImage::left, this, &StageView::left);
    connect(image_, &StageImage::zoomWheel, this, [this](int steps, QPointF at) {
        // The wheel's point is in the image's coordinates, while an anchor is a point of the
        // viewport: with the view scrolled by 100, image x 150 is viewport x 50.
        ZoomBy(steps, image_->mapTo(viewport(), at));
    });
    image_->SetFrameStage(&stage);
}

void StageView::ZoomTo(::Zoom zoom, std::optional<QPointF> anchor) {
    zoom_.To(zoom);
    ApplyZoom(anchor);
}

void StageView::ZoomBy(int steps, std::optional<QPointF> anchor) {
    zoom_.By(steps);
    ApplyZoom(anchor);
}

void StageView::FitToWindow() {
    const Rect whole = composer_.WholePicture();
    // maximumViewportSize leaves the scroll bars out of account, so bars showing at the old zoom
    // do not make the fit smaller.
    zoom_.Fit(maximumViewportSize(), QSize(whole.Width(), whole.Height()));
    ApplyZoom(QPointF(0, 0));
}

void StageView::ApplyZoom(std::optional<QPointF> anchor) {
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    const QPointF at =
        anchor.value_or(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
    // Worked out before SetZoom, while the image still has the old zoom and zoom_ already the new
    // one. Going from 1:1 to 2:1 with scroll 100 and the anchor at 50, the point at 150 moves to
    // 300, so the scroll must become 250.
    const QPoint scroll = ZoomPolicy::ScrollKeeping(image_->GetZoom(), Zoom(),
                                                    QPoint(h->value(), v->value()), at);
    image_->SetZoom(Zoom());
    if (PlaceFrames())
        RedrawRect(composer_.WholePicture());
    // Set only after SetZoom: a scroll bar clamps to its range, which follows the image's new
    // size.
    h->setValue(scroll.x());
    v->setValue(scroll.y());
    emit zoomChanged();
}

bool StageView::PlaceFrames() {
    const bool onScreen = FramesOnScreen(Zoom(), image_->devicePixelRatioF());
    image_->SetFramesInView(onScreen && mode_ != EditMode::EditMosaic);
    return composer_.SetFramesShown(!onScreen);
}

void StageView::SetMode(EditMode mode) {
    mode_ = mode;
    // Needs mode_ set already. It is called on its own line because the || below stops at the
    // first true operand, and both the composer and the image must hear of the mode.
    const bool placed = PlaceFrames();
    if (composer_.SetMode(mode) || placed)
        RedrawRect(composer_.WholePicture());
}

void StageView::SetMosaicOnly(bool on) {
    if (composer_.SetMosaicOnly(on))
        RedrawRect(composer_.WholePicture());
}

void StageView::RedrawRect(const Rect& rect) {
    // A hidden window composes nothing: showing it composes the whole view.
    if (!isVisible())
        return;
    const Rect composed = composer_.Compose(rect);
    if (!composed.IsEmpty())
        image_->ShowArea(composed);
}

void StageView::ShowWhole() {
    PlaceFrames(); // the screen's pixel ratio is known now; the whole view is composed below
    image_->SetRaster(&composer_.Raster(), composer_.WholePicture());
    RedrawRect(composer_.WholePicture());
}

void StageView::ReleaseRaster() {
    composer_.ReleaseRaster();
}

void StageView::TakeRasterOf(StageView& other) {
    if (&other == this)
        return;
    QImage raster = other.composer_.TakeRaster();
    // It shows nothing until it composes again.
    other.image_->SetRaster(&other.composer_.Raster(), other.composer_.WholePicture());
    // The image of this view is not told here; ShowWhole hands it the raster and composes this
    // stage into it.
    composer_.AdoptRaster(std::move(raster));
}

bool StageView::event(QEvent* event) {
    const bool done = QScrollArea::event(event);
    // Moved to a screen of another pixel ratio.
    if (event->type() == QEvent::ScreenChangeInternal && PlaceFrames())
        RedrawRect(composer_.WholePicture());
    return done;
}

void StageView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // Fitted again once the layout is done with the new size.
    if (zoom_.Fits())
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Asked again because another zoom may have been chosen before the queued call
                // runs.
                if (zoom_.Fits())
                    FitToWindow();
            },
            Qt::QueuedConnection);
}

bool StageView::eventFilter(QObject* watched, QEvent* event) {
    // The line follows the viewport, which moves when a scroll bar comes or goes.
    if (watched == viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        const QRect port = viewport()->geometry();
        // QRect's bottom is the last row inside: a port at top 0 with height 300 has bottom 299,
        // so the line starts at 300.
        pointerLine_->setGeometry(port.left(), port.bottom() + 1, port.width(),
                                  pointerLine_->height());
    }
    return QScrollArea::eventFilter(watched, event);
}

void StageView::ShowPointer(std::optional<QPoint> at, std::optional<int> penRadius,
                            std::optional<Rect> dragged) {
    pointer_ = at;
    image_->SetPenOutline(penRadius ? at : std::nullopt, penRadius.value_or(0));
    if (!at) {
        pointerLine_->clear();
        return;
    }
    QString line = StageWindowTexts::PointerAt(at->x(), at->y());
    if (dragged)
        line += StageWindowTexts::DraggedRect(dragged->left, dragged->top, dragged->Width(),
                                              dragged->Height());
    pointerLine_->setText(line);
}

QPoint StageView::GlobalPoint(const QPoint& at) const {
    // ToView maps areas, so the pixel goes in as a rectangle of one pixel: (10, 5) becomes {10, 5,
    // 11, 6}, whose corner at 2:1 is (20, 10).
    return image_->mapToGlobal(image_->ToView({at.x(), at.y(), at.x() + 1, at.y() + 1}).topLeft());
}
