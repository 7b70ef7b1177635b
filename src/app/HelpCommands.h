#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

// The Help menu's commands: the user guide in the desktop's browser, the program's about box
// and Qt's own.
class HelpCommands : public QObject {
    Q_OBJECT
public:
    // owner is the window the boxes belong to, and the commands' parent.
    explicit HelpCommands(QWidget& owner);

    // Opens the guide's page in language ("ja", "en"; the Japanese page for any other), telling
    // the user when it cannot be found or opened.
    void ShowGuide(const QString& language = QStringLiteral("ja"));
    void ShowAbout();
    void ShowAboutQt();

    // The guide's page in language: installed with the program (share/doc/stagewright/guide
    // beside its bin folder), else the source copy a build links beside the program; empty when
    // neither is there.
    static QString GuidePage(const QString& language);
    // The folders GuidePage looks in, in its order.
    static QStringList GuideFolders();
    // What the about box says: name, version, licence and copyright.
    static QString AboutText();

private:
    QWidget& owner_;
};
