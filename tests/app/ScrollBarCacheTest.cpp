#include "app/ScrollBarCache.h"

#include <QScrollBar>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <memory>

namespace {

QImage Shown(QScrollBar& bar) {
    return bar.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// A scroll bar looks exactly as its style draws it, at every size, position and state, whether
// its look was kept from before or is drawn the first time.
TEST(ScrollBarCache, AScrollBarLooksAsItsStyleDrawsIt) {
    std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    ScrollBarCache cached(QStyleFactory::create(QStringLiteral("Fusion")));
    const struct {
        Qt::Orientation orientation;
        QSize size;
        int maximum, value, page;
        bool enabled;
    } cases[] = {
        {Qt::Horizontal, {400, 16}, 1000, 0, 100, true},
        {Qt::Horizontal, {400, 16}, 1000, 300, 100, true},
        {Qt::Vertical, {16, 300}, 50, 50, 10, true},
        {Qt::Vertical, {16, 300}, 50, 20, 10, false},
        {Qt::Vertical, {16, 301}, 50, 20, 10, true},
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "pass " << pass << ", " << c.size.width() << "x"
                                            << c.size.height() << " at " << c.value);
            QScrollBar a(c.orientation), b(c.orientation);
            for (QScrollBar* bar : {&a, &b}) {
                bar->setRange(0, c.maximum);
                bar->setPageStep(c.page);
                bar->setValue(c.value);
                bar->setEnabled(c.enabled);
                bar->resize(c.size);
            }
            a.setStyle(plain.get());
            b.setStyle(&cached);
            EXPECT_EQ(Shown(b), Shown(a));
        }
    }
    // More looks than are kept: the oldest go, and each is drawn again when it is shown.
    QScrollBar a(Qt::Horizontal), b(Qt::Horizontal);
    for (QScrollBar* bar : {&a, &b}) {
        bar->setRange(0, 100);
        bar->resize(300, 16);
    }
    a.setStyle(plain.get());
    b.setStyle(&cached);
    for (int value : {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 5, 15, 25, 35, 45, 55, 65, 75,
                      85, 95, 1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 16, 0, 100, 50}) {
        a.setValue(value);
        b.setValue(value);
        EXPECT_EQ(Shown(b), Shown(a)) << value;
    }
}

} // namespace
