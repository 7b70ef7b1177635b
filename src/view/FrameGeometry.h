#pragma once

#include "Rect.h"

#include <QFont>
#include <QMargins>
#include <QPoint>
#include <array>

class QImage;
class QPainter;

// Where an action text's frame is drawn, in whatever pixels it is drawn on: the picture's at
// 1:1 (the composer), the screen's at another zoom (the view widget, with the rectangle's
// corners mapped there). The frame is a 3-pixel inverted band centred on the normalised
// rectangle's border and the decimal position number at (left + 5, top + 5) in the font.
class FrameGeometry {
public:
    explicit FrameGeometry(const QFont& font);

    const QFont& Font() const { return font_; }
    // Room for a position number of up to five digits, and a line's height.
    int NumberWidth() const { return numberWidth_; }
    int NumberHeight() const { return numberHeight_; }

    // The outer edge of the band around a rectangle (any corners).
    static Rect Outline(const Rect& rect);
    // The band as up to four disjoint parts (the rest empty): each of its pixels is inverted
    // exactly once, also where a small rectangle's sides meet.
    static std::array<Rect, 4> BandParts(const Rect& rect);
    // Where the number's top-left corner goes.
    static QPoint LabelOrigin(const Rect& rect) { return {rect.left + 5, rect.top + 5}; }
    // What the number can cover, wide enough for five digits whatever the number, so that a
    // renumbering that shortens a label still wipes the old one.
    Rect NumberBox(const Rect& rect, int index) const;
    // Everything the frame of an action text with that rectangle at that position covers:
    // composing it wipes the frame completely.
    Rect FrameArea(const Rect& rect, int index) const;
    // How far frames drawn on these pixels may reach past the area their corners fall in: the
    // band outside it, the number below and to the right. A repaint of an area grows by this.
    QMargins RepaintMargins() const;

    // Inverts the part of the band inside clip, on a raster of RGB32 pixels.
    static void InvertBand(QImage& raster, const Rect& rect, const Rect& clip);
    // The same through a painter (left as the painter had it).
    static void InvertBand(QPainter& painter, const Rect& rect, const Rect& clip);
    // Gives a painter the font and colour of the numbers.
    void PrepareNumbers(QPainter& painter) const;
    // Writes the number in black on a transparent background; the painter is prepared.
    void DrawNumber(QPainter& painter, const Rect& rect, int index) const;

private:
    QFont font_;
    int numberWidth_ = 0;
    int numberHeight_ = 0;
};
