#pragma once

#include "AppFixture.h"
#include "MainWindowParts.h"
#include "app/EditorSettings.h"
#include "app/RecentFiles.h"

#include <QDir>
#include <QMenu>

// The recent files' menu and the Help menu, found by their object names.
namespace EditorSettingsParts {

using MainWindowParts::Named;

inline QMenu* RecentFilesMenu(const MainWindow& w) {
    return Named<QMenu>(w, "recentFilesMenu");
}
inline RecentFiles& Recent(const MainWindow& w) {
    return *Named<RecentFiles>(w, "recentFiles");
}
// The recent files' entries as the menu shows them once File opens: text and tool tip.
inline QList<QAction*> RecentEntries(const MainWindow& w) {
    emit MainWindowParts::FileMenu(w)->aboutToShow();
    QList<QAction*> entries;
    for (QAction* action : RecentFilesMenu(w)->actions())
        if (action->objectName().startsWith(QLatin1String("recentFile")))
            entries.append(action);
    return entries;
}
inline QAction* ClearRecentFiles(const MainWindow& w) {
    emit MainWindowParts::FileMenu(w)->aboutToShow();
    for (QAction* action : RecentFilesMenu(w)->actions())
        if (action->objectName() == QLatin1String("clearRecentFiles"))
            return action;
    ADD_FAILURE() << "no clearRecentFiles";
    return nullptr;
}

inline QMenu* HelpMenu(const MainWindow& w) {
    return Named<QMenu>(w, "helpMenu");
}
inline QAction* GuideMenuItem(const MainWindow& w) {
    return Named<QAction>(w, "guideMenuItem");
}
inline QAction* AboutMenuItem(const MainWindow& w) {
    return Named<QAction>(w, "aboutMenuItem");
}
inline QAction* AboutQtMenuItem(const MainWindow& w) {
    return Named<QAction>(w, "aboutQtMenuItem");
}

} // namespace EditorSettingsParts

// An app test whose editor keeps its settings in a folder of the test's own, empty at first.
class EditorSettingsFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(config.isValid());
        previous_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    }
    void TearDown() override {
        qputenv("XDG_CONFIG_HOME", previous_);
        AppFixture::TearDown();
    }
    // The settings file, written whole, its folder made.
    void WriteSettings(const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(EditorSettings::FilePath()).path());
        QFile file(EditorSettings::FilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir config;

private:
    QByteArray previous_;
};
