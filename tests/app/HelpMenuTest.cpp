/*
 * Checks the Help menu's items, its two about boxes and the guide without a real dialog or browser
 * appearing. Dialogs end in the scripted dialogs' record, and Browser receives file addresses for
 * as long as it lives, so a test reads back what the editor asked for. The guide's pages are also
 * read straight from the source data directory, without a window. Browser is a Q_OBJECT class
 * declared in a source file, which is why the moc output is included at the end.
 */
#include "EditorSettingsParts.h"

#include "app/HelpCommands.h"

#include <QDesktopServices>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QUrl>

using namespace EditorSettingsParts;

namespace {

// Stands for the desktop's browser: takes the file addresses the editor hands it.
class Browser : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by name through the meta-object, so Show must stay a slot that takes a
    // QUrl; renaming it breaks this without a compile error.
    Browser() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Show"); }
    // The handler holds for the whole process, so it is removed here and later tests get Qt's
    // usual handling back.
    ~Browser() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> shown;
public slots:
    void Show(const QUrl& url) { shown.append(url); }
};

class HelpMenuTest : public EditorSettingsFixture {};

TEST_F(HelpMenuTest, TheHelpMenuHoldsTheGuideTheAboutBoxAndQts) {
    MainWindow mainWindow;
    QMenu* help = HelpMenu(mainWindow);
    EXPECT_EQ(help->title(), QStringLiteral("ヘルプ(&H)"));
    QStringList items;
    // The whole list is compared, so an added item, a separator or another order fails as well.
    for (const QAction* action : help->actions())
        items.append(action->text());
    EXPECT_EQ(items,
              (QStringList{QStringLiteral("使い方(&U)"), QStringLiteral("バージョン情報(&A)"),
                           QStringLiteral("Qt について")}));
    // The last menu of the bar.
    EXPECT_EQ(mainWindow.menuBar()->actions().last(), help->menuAction());
}

TEST_F(HelpMenuTest, TheAboutBoxNamesTheProgramItsVersionLicenceAndCopyright) {
    MainWindow mainWindow;
    QString text;
    // Runs in place of showing the dialog and must be queued before the trigger. The text is
    // copied out while the box exists, for the checks that follow. ASSERT cannot be used inside,
    // since it returns without a value and this function returns an int.
    dialogs->modal.push_back([&](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        EXPECT_NE(box, nullptr);
        text = box ? box->text() : QString();
        EXPECT_FALSE(box && box->iconPixmap().isNull());
        return int(QDialog::Accepted);
    });
    AboutMenuItem(mainWindow)->trigger();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, QStringLiteral("modal"));
    EXPECT_EQ(dialogs->shown[0].owner, &mainWindow);
    EXPECT_EQ(dialogs->shown[0].caption, QStringLiteral("バージョン情報"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("グーチョキ工房"));
    EXPECT_EQ(lines[1], QStringLiteral("バージョン " STAGEWRIGHT_BUILD_VERSION));
    EXPECT_TRUE(text.contains(QStringLiteral("MIT ライセンス"))) << text.toStdString();
    // The copyright of LICENSE.
    QFile licence(QStringLiteral(STAGEWRIGHT_DATA_SOURCE_DIR "/../LICENSE"));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    const QString copyright = QString::fromUtf8(licence.readAll())
                                  .split(QLatin1Char('\n'))
                                  .filter(QStringLiteral("Copyright"))
                                  .value(0);
    ASSERT_FALSE(copyright.isEmpty());
    EXPECT_EQ(lines.last(), copyright);
}

TEST_F(HelpMenuTest, QtsOwnBoxComesFromQt) {
    MainWindow mainWindow;
    AboutQtMenuItem(mainWindow)->trigger();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, QStringLiteral("aboutQt"));
    EXPECT_EQ(dialogs->shown[0].owner, &mainWindow);
    EXPECT_EQ(dialogs->shown[0].caption, QStringLiteral("Qt について"));
}

TEST_F(HelpMenuTest, TheGuideOpensInTheBrowserInTheLanguageAsked) {
    MainWindow mainWindow;
    Browser browser;
    GuideMenuItem(mainWindow)->trigger();
    // An assertion, because the address is taken by index right after it.
    ASSERT_EQ(browser.shown.size(), 1);
    const QString japanese = browser.shown[0].toLocalFile();
    EXPECT_TRUE(japanese.endsWith(QStringLiteral("/guide/index.html"))) << japanese.toStdString();
    EXPECT_TRUE(QFileInfo(japanese).isFile());
    EXPECT_TRUE(dialogs->shown.empty());

    auto* help = mainWindow.findChild<HelpCommands*>(QStringLiteral("helpCommands"));
    ASSERT_NE(help, nullptr);
    help->ShowGuide(QStringLiteral("en"));
    // There is no page for "xx", so the guide falls back to the Japanese one, and the third
    // address equals the first.
    help->ShowGuide(QStringLiteral("xx"));
    ASSERT_EQ(browser.shown.size(), 3);
    const QString english = browser.shown[1].toLocalFile();
    EXPECT_EQ(QFileInfo(english).fileName(), QStringLiteral("index.en.html"));
    EXPECT_EQ(QFileInfo(english).path(), QFileInfo(japanese).path());
    EXPECT_TRUE(QFileInfo(english).isFile());
    EXPECT_EQ(browser.shown[2].toLocalFile(), japanese);
}

// Every picture a page shows is in the guide, and every page links the other.
TEST(Guide, ThePagesShowPicturesThatAreThere) {
    const QString folder = QStringLiteral(STAGEWRIGHT_DATA_SOURCE_DIR "/guide");
    for (const QString& page : {QStringLiteral("index.html"), QStringLiteral("index.en.html")}) {
        SCOPED_TRACE(page.toStdString());
        QFile file(folder + QLatin1Char('/') + page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        // Group 1 is the path between the quotes, taken relative to the page's folder: src="a.png"
        // is looked up as guide/a.png.
        QRegularExpression source(QStringLiteral("src=\"([^\"]+)\""));
        int pictures = 0;
        for (const QRegularExpressionMatch& m : source.globalMatch(html)) {
            ++pictures;
            EXPECT_TRUE(QFileInfo(folder + QLatin1Char('/') + m.captured(1)).isFile())
                << m.captured(1).toStdString();
        }
        // Guards against an expression that no longer matches the pages, which would leave no
        // picture to check.
        EXPECT_GE(pictures, 5);
        EXPECT_TRUE(html.contains(page == QLatin1String("index.html")
                                      ? QStringLiteral("href=\"index.en.html\"")
                                      : QStringLiteral("href=\"index.html\"")));
    }
}

} // namespace

#include "HelpMenuTest.moc"
