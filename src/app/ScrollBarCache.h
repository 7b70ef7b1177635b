#pragma once

#include <QPixmap>
#include <QProxyStyle>
#include <QString>

#include <vector>

// The application's style, with each scroll bar's look kept once painted: a stage window shows
// four (the picture's two and the stage text's two), and the usual styles draw each one's
// gradients afresh at every paint, which costs more than the rest of the window put together
// when a window is shown again as an author steps from stage to stage. A look is kept for
// everything it is drawn from (size, range, position, state, palette), so what shows is the
// same as before. Used on the GUI thread only, as every style is.
class ScrollBarCache : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;

private:
    // The looks shown lately, the most recent first: a few windows' scroll bars, without
    // crowding the style's own pictures out of the application's pixmap cache.
    static constexpr size_t kMostLooks = 32;
    struct Look {
        QString key;
        QPixmap pixmap;
    };
    mutable std::vector<Look> looks_;
};
