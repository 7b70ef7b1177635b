#include "app/AppSetup.h"

#include "Version.h"
#include "app/MainWindow.h"
#include "app/StandardError.h"
#include "app/WindowClass.h"
#include "view/UiFont.h"

#include <QApplication>
#include <QDirIterator>
#include <QIcon>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

namespace {

// Qt's texts in Japanese, but for the command line's, which answers in English as its help does.
class QtTextsTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        if (qstrcmp(context, "QCommandLineParser") == 0)
            return {};
        return QTranslator::translate(context, sourceText, disambiguation, n);
    }
};

} // namespace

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
    // Only the name: a display name would be appended to every window's caption on X11, and
    // applicationDisplayName() falls back to the name anyway.
    app.setApplicationName(QStringLiteral("グーチョキ工房"));
    UseWindowClass(app);
    // Qt's own texts (file dialogs, standard buttons) in the language of ours, whatever the
    // locale; without the translations installed they stay English.
    auto* qtTexts = new QtTextsTranslator(&app);
    if (qtTexts->load(QStringLiteral("qtbase_ja"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
    QApplication::setWindowIcon(ApplicationIcon());
    QApplication::setFont(UiFont());
}

void StartEditor(MainWindow& mainWindow, const QString& file) {
    mainWindow.show();
    // Once the window shows: work left behind first, then the file asked for.
    QTimer::singleShot(0, &mainWindow, [&mainWindow, file] {
        RunCommand(&mainWindow, [&] { mainWindow.OfferRecovery(); });
        if (file.isEmpty())
            return;
        RunCommand(&mainWindow, [&] {
            if (mainWindow.MayDiscardChanges())
                mainWindow.OpenProject(file);
        });
    });
}
