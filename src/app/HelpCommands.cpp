/*
 * Opens the user guide and shows the about boxes. ShowGuide takes the first page found in the
 * candidate folders and hands it to the desktop; if there is none, the message lists the folders
 * searched. The about boxes go through Dialogs, so a replacement can answer them.
 */
#include "app/HelpCommands.h"

#include "Version.h"
#include "app/Dialogs.h"
#include "app/Messages.h"
#include "app/texts/HelpTexts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

HelpCommands::HelpCommands(QWidget& owner) : QObject(&owner), owner_(owner) {}

// In order of preference: for a program in /opt/x/bin, first /opt/x/share/doc/stagewright/guide,
// then /opt/x/bin/guide.
QStringList HelpCommands::GuideFolders() {
    const QString programs = QCoreApplication::applicationDirPath();
    return {QDir::cleanPath(programs + QStringLiteral("/../share/doc/stagewright/guide")),
            programs + QStringLiteral("/guide")};
}

// Any language other than "en" gets index.html. A missing English page does not fall back to it:
// the result is then empty.
QString HelpCommands::GuidePage(const QString& language) {
    // The Japanese page is the guide's own name; another language's stands beside it.
    const QString name = language == QLatin1String("en") ? QStringLiteral("index.en.html")
                                                         : QStringLiteral("index.html");
    for (const QString& folder : GuideFolders()) {
        const QFileInfo page(folder + QLatin1Char('/') + name);
        if (page.isFile())
            return page.absoluteFilePath();
    }
    return {};
}

void HelpCommands::ShowGuide(const QString& language) {
    const QString page = GuidePage(language);
    if (page.isEmpty()) {
        Messages::Tell(&owner_,
                       HelpTexts::GuideMissing().arg(GuideFolders().join(QLatin1Char('\n'))),
                       Messages::Stagewright());
        return;
    }
    // The desktop can refuse although the page exists, so this message names the page for opening
    // by hand.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
        Messages::Tell(&owner_, HelpTexts::GuideNotOpened().arg(page), Messages::Stagewright());
}

QString HelpCommands::AboutText() {
    return HelpTexts::AboutText().arg(Messages::ProgramName(), QStringLiteral(STAGEWRIGHT_VERSION));
}

void HelpCommands::ShowAbout() {
    QMessageBox box(QMessageBox::NoIcon, HelpTexts::AboutCaption(), AboutText(), QMessageBox::Ok,
                    &owner_);
    box.setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    WidenForCaption(box);
    Dialogs::Instance().ExecModal(box);
}

void HelpCommands::ShowAboutQt() {
    Dialogs::Instance().AboutQt(&owner_, HelpTexts::AboutQt());
}
