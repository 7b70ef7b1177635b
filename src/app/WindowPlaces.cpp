/*
 * Keeps the main window's place as two settings strings of four integers each, one for the client
 * area and one for the frame margins. The constructor reads them through Kept, which accepts both
 * or neither, and lets PlacePair choose the position when nothing usable is stored. Once the
 * window is placed, the object filters its events, and a hide that is not a minimize writes both
 * strings again.
 */
#include "app/WindowPlaces.h"

#include "app/EditorSettings.h"
#include "app/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <array>
#include <cstdlib>

namespace {

const QString kClientKey = QStringLiteral("mainWindow/geometry");
const QString kFrameKey = QStringLiteral("mainWindow/frame");

// "a b c d" as four whole numbers, or nothing.
std::optional<std::array<int, 4>> FourNumbers(const QVariant& value) {
    // A key that was never written yields an invalid variant and fails here too.
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    const QStringList parts = value.toString().split(QLatin1Char(' '));
    // Empty parts count: a doubled space in "10 20 800 600" makes five parts, and the value is
    // refused.
    if (parts.size() != 4)
        return std::nullopt;
    std::array<int, 4> numbers{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    return numbers;
}

QString Written(int a, int b, int c, int d) {
    return QStringLiteral("%1 %2 %3 %4").arg(a).arg(b).arg(c).arg(d);
}

} // namespace

WindowPlaces::WindowPlaces(QWidget& window, const QSize& partner)
    : QObject(&window), window_(window) {
    if (const std::optional<Place> kept = Kept()) {
        // The centre decides, so a window straddling two screens goes to the one holding its
        // middle.
        const QScreen* screen = QGuiApplication::screenAt(kept->client.center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        const QRect client = screen ? FitInside(kept->client, kept->frame,
                                                screen->availableGeometry(), window.minimumSize())
                                    : kept->client;
        // The size excludes the frame but the position includes it: a client at (100, 130) with
        // margins left 4 and top 30 is moved to (96, 100).
        window.resize(client.size());
        // move() places the frame.
        window.move(client.topLeft() - QPoint(kept->frame.left(), kept->frame.top()));
    } else if (const QScreen* screen = window.screen()) {
        window.move(PlacePair(window.frameGeometry().size(), partner, screen->availableGeometry()));
    }
    window.installEventFilter(this);
}

std::optional<WindowPlaces::Place> WindowPlaces::Kept() {
    const auto settings = EditorSettings::Open();
    const auto client = FourNumbers(settings->value(kClientKey));
    const auto frame = FourNumbers(settings->value(kFrameKey));
    if (!client || !frame)
        return std::nullopt;
    // A frame is a few pixels to a title bar; anything else is not one a window had.
    constexpr int kMostFrame = 200;
    constexpr int kMostSize = 1 << 16;
    // Places may be negative, as on a screen left of the primary one, so the limit applies in both
    // directions.
    constexpr int kMostPlace = 1 << 20;
    for (const int side : *frame)
        if (side < 0 || side > kMostFrame)
            return std::nullopt;
    const auto [x, y, width, height] = *client;
    if (width <= 0 || height <= 0 || width > kMostSize || height > kMostSize ||
        std::abs(x) > kMostPlace || std::abs(y) > kMostPlace)
        return std::nullopt;
    // Left, top, right, bottom: Remember must write the margins in this same order.
    return Place{QRect(x, y, width, height),
                 QMargins((*frame)[0], (*frame)[1], (*frame)[2], (*frame)[3])};
}

bool WindowPlaces::eventFilter(QObject* watched, QEvent* event) {
    // Closed, not minimized: where it was is where it comes back.
    if (watched == &window_ && event->type() == QEvent::Hide && !window_.isMinimized())
        Remember();
    // The event is only observed; the window still handles it.
    return false;
}

void WindowPlaces::Remember() {
    const QRect client = window_.geometry();
    const QMargins frame = FrameMargins(window_);
    const auto settings = EditorSettings::Open();
    settings->setValue(kClientKey,
                       Written(client.x(), client.y(), client.width(), client.height()));
    settings->setValue(kFrameKey,
                       Written(frame.left(), frame.top(), frame.right(), frame.bottom()));
}
