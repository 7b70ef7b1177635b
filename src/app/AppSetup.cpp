#include "app/AppSetup.h"

#include "Version.h"
#include "app/InterfaceLanguage.h"
#include "app/MainWindow.h"
#include "app/Messages.h"
#include "app/ScrollBarCache.h"
#include "app/StandardError.h"
#include "app/WindowClass.h"
#include "view/UiFont.h"

#include <QApplication>
#include <QDirIterator>
#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <functional>

QIcon ApplicationIcon() {
    QIcon icon;
    QDirIterator sizes(QStringLiteral(":/icons"), {QStringLiteral("*.png")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (sizes.hasNext())
        icon.addFile(sizes.next());
    return icon;
}

void SetUpApplicationNames() {
    QCoreApplication::setApplicationVersion(QStringLiteral(STAGEWRIGHT_VERSION));
    // Lets the desktop match our windows with the desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
}

void SetUpApplication(QApplication& app) {
    SetUpApplicationNames();
    // Before the first text is taken: the title is one.
    InterfaceLanguage::Install(app, InterfaceLanguage::Current());
    // Only the name: a display name would be appended to every window's caption on X11, and
    // applicationDisplayName() falls back to the name anyway.
    app.setApplicationName(Messages::ProgramName());
    UseWindowClass(app);
    QApplication::setWindowIcon(ApplicationIcon());
    QApplication::setFont(UiFont());
    QApplication::setStyle(new ScrollBarCache);
}

namespace {
// Runs a function once a window is on the screen: mapped, and placed by the window manager, so
// that a box shown then is centred over the window instead of where it was before it was placed.
class OnceExposed : public QObject {
public:
    OnceExposed(QWindow& window, QObject& context, std::function<void()> run)
        : QObject(&window), window_(window), context_(&context), run_(std::move(run)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Expose && window_.isExposed()) {
            window_.removeEventFilter(this);
            // After the expose, which the window still has to paint.
            QTimer::singleShot(0, context_, run_);
            deleteLater();
        }
        return false;
    }

private:
    QWindow& window_;
    QPointer<QObject> context_;
    std::function<void()> run_;
};
} // namespace

void StartEditor(MainWindow& mainWindow, const QString& file) {
    mainWindow.CatchEndSignals();
    mainWindow.show();
    // Work left behind first, then the file asked for.
    new OnceExposed(*mainWindow.windowHandle(), mainWindow, [&mainWindow, file] {
        RunCommand(&mainWindow, [&] { mainWindow.OfferRecovery(); });
        if (file.isEmpty())
            return;
        RunCommand(&mainWindow, [&] {
            if (mainWindow.MayDiscardChanges())
                mainWindow.OpenProject(file);
        });
    });
}
