#include "StageWindowFixture.h"
#include "stage/ActionText.h"
#include "view/Zoom.h"
#include "StageWindowParts.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <algorithm>

namespace {

// What the stage window shows of the pointer: the mosaic pen's outline, the line at the bottom,
// and the window's own size and place.
class StagePointer : public StageWindowFixture {
protected:
    void ChooseMode(EditMode mode) { QTest::mouseClick(Parts(form).modeButton(mode), Qt::LeftButton); }
    // A point of the view over the picture pixel.
    QPoint Over(int x, int y) const { return View()->ToView(Rect{x, y, x + 1, y + 1}).topLeft(); }
    // The view's pixels in area as a paint of it draws them.
    QImage Painted(const QRect& area) const {
        QImage image(area.size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        painter.translate(-area.topLeft());
        View()->Paint(painter, area);
        return image;
    }
    static QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }
    // A move without a button straight to the view: the earlier windows of a test, still open
    // where this one is, may take a move the window system delivers.
    void Hover(QPoint at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), View()->mapToGlobal(QPointF(at)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(View(), &move);
    }
};

TEST_F(StagePointer, ThePenIsItsOutlineAtItsTrueSizeAtEveryZoom) {
    struct Case {
        Zoom zoom;
        int radius;
        QPoint step; // of the second move, in picture pixels
    };
    const Case cases[] = {
        {{1, 4}, 20, {80, 0}},
        {{1, 1}, 10, {-60, -50}},
        {{4, 1}, 10, {10, 4}},
        {{8, 1}, 50, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom.num << "/" << c.zoom.den);
        Open(400, 300, QColor(128, 128, 128));
        ChooseMode(EditMode::EditMosaic);
        Parts(form).penSizeSlider()->setValue(c.radius);
        Parts(form).ZoomTo(c.zoom);
        QApplication::processEvents();

        // The picture pixel in the middle of what the window shows.
        const QWidget* port = Parts(form).view()->viewport();
        const QPoint shown =
            View()->ToPicture(QPointF(View()->mapFrom(port, port->rect().center())));
        const QPoint centre(std::min(shown.x(), 300), std::min(shown.y(), 250));
        const QPoint at = Over(centre.x(), centre.y());
        Hover(at);
        QApplication::processEvents();
        const QRect box = View()->PenOutlineBox();
        // The disc the pen paints reaches radius pixels each way from the one under the pointer.
        const QRect disc =
            View()->ToView(Rect{centre.x() - c.radius, centre.y() - c.radius,
                                centre.x() + c.radius + 1, centre.y() + c.radius + 1});
        EXPECT_EQ(box, disc);
        EXPECT_NEAR(box.width(), (2 * c.radius + 1) * c.zoom.Factor(), 1.0);
        EXPECT_EQ(View()->cursor().shape(), Qt::BlankCursor) << "the outline is the pointer";
        // Its line is drawn over the picture on the disc's outer pixels, left and right.
        const QImage row = Painted(QRect(box.left(), box.center().y(), box.width(), 1));
        EXPECT_EQ(At(row, 0, 0), 0x000000u);
        EXPECT_EQ(At(row, box.width() - 1, 0), 0x000000u);
        const QRgb inside = At(row, box.width() / 2, 0);
        EXPECT_TRUE(inside != 0x000000u && inside != 0xFFFFFFu && inside != 0xFF00FFu)
            << "the picture inside: " << std::hex << inside;

        // A move repaints the old and the new outline's boxes, nothing else.
        View()->ClearPaintedArea();
        Hover(Over(centre.x() + c.step.x(), centre.y() + c.step.y()));
        QApplication::processEvents();
        const QRect next = View()->PenOutlineBox();
        const QRect visible = View()->visibleRegion().boundingRect();
        EXPECT_GT(View()->PaintedArea(), 0);
        const auto area = [&](const QRect& r) {
            const QRect shown = r.intersected(visible);
            return qint64(shown.width()) * shown.height();
        };
        EXPECT_LE(View()->PaintedArea(), area(box) + area(next));
        EXPECT_TRUE(stage->Mask().Bounds().IsEmpty()) << "hovering paints nothing";
    }
}

TEST_F(StagePointer, TheOutlineGoesWithThePointerOrTheMode) {
    Open(200, 150);
    ChooseMode(EditMode::EditMosaic);
    Move(50, 40);
    ASSERT_FALSE(View()->PenOutlineBox().isNull());
    // The pen's size follows the slider at once.
    Parts(form).penSizeSlider()->setValue(30);
    EXPECT_EQ(View()->PenOutlineBox().width(), 61);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(View(), &leave);
    EXPECT_TRUE(View()->PenOutlineBox().isNull());
    EXPECT_EQ(View()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(Parts(form).pointerLine()->text().isEmpty());

    Move(50, 40);
    ChooseMode(EditMode::AddActionText);
    EXPECT_TRUE(View()->PenOutlineBox().isNull()) << "only the pen has an outline";
    Move(60, 40);
    EXPECT_TRUE(View()->PenOutlineBox().isNull());
    EXPECT_NE(View()->cursor().shape(), Qt::BlankCursor);

    // The largest pen at the largest zoom: drawn, not a cursor of that size.
    Parts(form).ZoomTo({8, 1});
    View()->SetPenOutline(QPoint(100, 75), 100);
    const QRect box = View()->PenOutlineBox();
    EXPECT_EQ(box.size(), QSize(201 * 8, 201 * 8));
    const QImage row = Painted(QRect(box.left(), box.center().y(), 4, 1));
    EXPECT_EQ(At(row, 0, 0), 0x000000u);
    EXPECT_EQ(At(row, 1, 0), 0xFFFFFFu);
    // None of that outline is in view, and the pointer is hidden: marks show where the pen is,
    // leaving the pixel aimed at clear. A pen in view needs none.
    const auto around = [&] {
        return Painted(QRect(View()->PenOutlineBox().center() - QPoint(12, 12), QSize(25, 25)));
    };
    const QImage marked = around();
    EXPECT_EQ(At(marked, 12, 12), 0xFFFFFFu);
    for (const QPoint tick : {QPoint(17, 12), QPoint(7, 12), QPoint(12, 17), QPoint(12, 7)})
        EXPECT_EQ(At(marked, tick.x(), tick.y()), 0x000000u) << tick.x() << "," << tick.y();
    Parts(form).ZoomTo({1, 1});
    View()->SetPenOutline(QPoint(100, 75), 10);
    const QImage plain = around();
    for (const QPoint tick : {QPoint(17, 12), QPoint(7, 12), QPoint(12, 17), QPoint(12, 7)})
        EXPECT_EQ(At(plain, tick.x(), tick.y()), 0xFFFFFFu) << tick.x() << "," << tick.y();
}

TEST_F(StagePointer, TheLineShowsThePixelUnderThePointerAndTheRectangleBeingDrawn) {
    struct Case {
        Zoom zoom;
        QPoint view;    // under the pointer
        QPoint picture; // the pixel shown there
    };
    const Case cases[] = {
        {{1, 4}, {10, 9}, {40, 36}}, {{1, 1}, {10, 9}, {10, 9}}, {{4, 1}, {10, 9}, {2, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom.num << "/" << c.zoom.den);
        Open(400, 300);
        Parts(form).ZoomTo(c.zoom);
        QApplication::processEvents();
        Hover(c.view);
        EXPECT_EQ(Parts(form).pointerLine()->text(),
                  QStringLiteral("位置: %1, %2").arg(c.picture.x()).arg(c.picture.y()));
    }

    // Drawing a new action text at 1:1: the line shows its rectangle while the drag goes on.
    Open(400, 300);
    Press(Qt::LeftButton, 20, 30);
    Move(70, 110);
    const ActionText* drawn = stage->ActionAt(Parts(form).currentAction());
    ASSERT_NE(drawn, nullptr);
    const Rect& r = drawn->GetRect();
    EXPECT_EQ(Parts(form).pointerLine()->text(),
              QStringLiteral("位置: 70, 110　矩形: 左 %1, 上 %2, 幅 %3, 高さ %4")
                  .arg(r.left)
                  .arg(r.top)
                  .arg(r.Width())
                  .arg(r.Height()));
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 30);
    Release(Qt::LeftButton, 70, 110);
    EXPECT_EQ(Parts(form).pointerLine()->text(), QStringLiteral("位置: 70, 110"));

    // Dragging it in the edit mode at zoom 4: its new place.
    Parts(form).ZoomTo({4, 1});
    ChooseMode(EditMode::EditActionText);
    QApplication::processEvents();
    const Rect before = stage->ActionAt(0)->GetRect();
    const QPoint inside = Over(before.left + 10, before.top + 10);
    Press(Qt::LeftButton, inside.x(), inside.y());
    Move(inside.x() + 40, inside.y() + 20);
    const Rect moved = stage->ActionAt(0)->GetRect();
    EXPECT_EQ(moved.left, before.left + 10);
    EXPECT_TRUE(
        Parts(form).pointerLine()->text().endsWith(QStringLiteral("矩形: 左 %1, 上 %2, 幅 %3, 高さ %4")
                                                 .arg(moved.left)
                                                 .arg(moved.top)
                                                 .arg(moved.Width())
                                                 .arg(moved.Height())))
        << Parts(form).pointerLine()->text().toStdString();
    Release(Qt::LeftButton, inside.x() + 40, inside.y() + 20);
}

TEST_F(StagePointer, TheWindowKeepsEveryControlInViewAndStaysOnTheScreen) {
    Open(400, 300);
    form->resize(10, 10);
    QApplication::processEvents();
    EXPECT_EQ(form->size(), form->minimumSize());
    const QRect window = form->rect();
    const QRect panel = Parts(form).toolPanel()->geometry();
    EXPECT_TRUE(window.contains(panel));
    for (QWidget* control :
         Parts(form).toolPanel()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (control->isVisible()) {
            EXPECT_TRUE(Parts(form).toolPanel()->rect().contains(control->geometry()))
                << control->metaObject()->className();
        }
    }
    const QRect line = Parts(form).pointerLine()->geometry();
    EXPECT_TRUE(window.contains(line));
    EXPECT_GE(line.height(), Parts(form).pointerLine()->fontMetrics().height());
    EXPECT_GT(Parts(form).view()->height(), 0);

    // Opened beyond the screen's edge, or larger than it, it comes back inside.
    const QRect room = form->screen()->availableGeometry();
    form->hide();
    form->move(room.right() - 50, room.bottom() - 50);
    form->show();
    EXPECT_TRUE(room.contains(form->frameGeometry())) << form->frameGeometry().x();
    form->hide();
    form->resize(room.width() + 300, room.height() + 300);
    form->show();
    EXPECT_TRUE(room.contains(form->frameGeometry()));
}

TEST_F(StagePointer, CtrlEqualsZoomsInAsCtrlPlusDoes) {
    Open(400, 300);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    QTest::keyClick(form, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(Parts(form).zoom(), (Zoom{2, 1}));
    QTest::keySequence(form, QKeySequence::ZoomIn);
    EXPECT_EQ(Parts(form).zoom(), (Zoom{3, 1}));
}

} // namespace
