#pragma once

#include <QPolygon>
#include <QRect>

#include <vector>

// The pixels on the edge of the disc that fills a box: those of the disc with a neighbour
// outside it, left, right, above or below. Kept as spans per row, so that drawing the part of
// the edge inside an exposed rectangle touches only that rectangle's rows: a pen of radius 100
// at zoom 8 has an edge of 10,000 pixels.
class OutlineRing {
public:
    OutlineRing() = default;
    explicit OutlineRing(QSize box);

    QSize Box() const { return box_; }
    // Adds the edge pixels inside within, for the ring placed with its box at topLeft.
    void AppendPoints(QPoint topLeft, const QRect& within, QPolygon& points) const;

private:
    struct Row {
        int leftEnd;    // the left part of the edge runs from the disc's first pixel to here
        int rightStart; // the right part from here to the disc's last pixel
    };
    QSize box_{0, 0};
    std::vector<int> first_; // the disc's first pixel in each row; its last is the mirror image
    std::vector<Row> rows_;
};
