/*
 * Keeps the recent paths in the settings and mirrors them in a submenu. No copy of the list stays
 * in memory: Add and Remove read it with Paths, change it and write it back with Keep, and Fill
 * then rebuilds the menu from what the settings hold. Each path is stored as the Base64 of its
 * bytes, so Keep and Paths must stay exact opposites.
 */
#include "app/RecentFiles.h"

#include "app/EditorSettings.h"
#include "app/texts/RecentFilesTexts.h"
#include "files/NativePath.h"

#include <QAction>
#include <QMenu>

namespace {

const QString kKey = QStringLiteral("recentFiles");

// &1 ... &9, then 1&0.
QString Numbered(int number) {
    // Serves 1 to kMost; a kMost above 10 would need more cases here, as every number from 10 up
    // gives the same text.
    return number < 10 ? QStringLiteral("&%1").arg(number) : QStringLiteral("1&0");
}

QString WithoutMnemonic(const QString& text) {
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

RecentFiles::RecentFiles(QMenu& fileMenu, QObject* parent) : QObject(parent) {
    menu_ = fileMenu.addMenu(RecentFilesTexts::RecentFilesMenu());
    menu_->setObjectName(QStringLiteral("recentFilesMenu"));
    menu_->menuAction()->setObjectName(QStringLiteral("recentFilesMenuItem"));
    menu_->setToolTipsVisible(true);
    connect(&fileMenu, &QMenu::aboutToShow, this, &RecentFiles::Fill);
    // Filled now as well, so the submenu has its items before fileMenu first opens.
    Fill();
}

QStringList RecentFiles::Paths() {
    const auto settings = EditorSettings::Open();
    const QVariant kept = settings->value(kKey);
    QStringList paths;
    // A list of one entry can come back from a settings file as a plain string, so both types are
    // accepted.
    if (kept.metaType().id() != QMetaType::QStringList &&
        kept.metaType().id() != QMetaType::QString)
        return paths;
    for (const QString& entry : kept.toStringList()) {
        const auto decoded = QByteArray::fromBase64Encoding(
            entry.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // Only what a save or an open could have put there: an absolute name, without NUL.
        if (!decoded || !(*decoded).startsWith('/') || (*decoded).contains('\0'))
            continue;
        const QString path = NativePath::FromBytes(*decoded);
        // The first of two equal entries stays, which is the newer one.
        if (!paths.contains(path))
            paths.append(path);
        // Counted after the checks, so a rejected entry does not use up a place.
        if (paths.size() == kMost)
            break;
    }
    return paths;
}

void RecentFiles::Add(const QString& path) {
    const QString absolute = NativePath::Absolute(path);
    QStringList paths = Paths();
    // Saving the same file again and again is the usual case: the list stays as it is, and
    // writing the settings file (locked, synced, renamed) costs more than the menu.
    if (!paths.isEmpty() && paths.first() == absolute)
        return;
    // Taken out before it is put in front: A, B, C becomes C, A, B when C is added. With ten
    // others kept, the list grows to eleven and mid() drops the last.
    paths.removeAll(absolute);
    paths.prepend(absolute);
    Keep(paths.mid(0, kMost));
    Fill();
}

void RecentFiles::Remove(const QString& path) {
    QStringList paths = Paths();
    if (paths.removeAll(NativePath::Absolute(path)) == 0)
        return;
    Keep(paths);
    Fill();
}

void RecentFiles::Clear() {
    Keep({});
    Fill();
}

void RecentFiles::Keep(const QStringList& paths) {
    QStringList entries;
    for (const QString& path : paths)
        entries.append(QString::fromLatin1(NativePath::ToBytes(path).toBase64()));
    const auto settings = EditorSettings::Open();
    settings->setValue(kKey, entries);
}

void RecentFiles::Fill() {
    // Later: the entry or the clearing item that changed the list may still be at work.
    for (QAction* old : menu_->actions()) {
        menu_->removeAction(old);
        // The old actions live until the event loop deletes them; without their names, a search by
        // name finds only the new ones.
        old->setObjectName(QString());
        old->deleteLater();
    }
    const QStringList paths = Paths();
    for (int i = 0; i < paths.size(); ++i) {
        const QString& path = paths[i];
        // "/a/b.txt" gives the name "b.txt" and the folder "/a"; for "/b.txt" the slash is at 0
        // and the folder is "/".
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        const QString name = NativePath::Readable(path.mid(slash + 1));
        const QString folder =
            NativePath::Readable(slash > 0 ? path.left(slash) : QStringLiteral("/"));
        // Both texts go into one arg() call, so a "%1" within a file name is not taken for a
        // placeholder.
        QAction* entry =
            menu_->addAction(RecentFilesTexts::Entry().arg(Numbered(i + 1), WithoutMnemonic(name)));
        entry->setObjectName(QStringLiteral("recentFile%1").arg(i + 1));
        entry->setToolTip(folder);
        connect(entry, &QAction::triggered, this, [this, path] { emit chosen(path); });
    }
    menu_->addSeparator();
    QAction* clear = menu_->addAction(RecentFilesTexts::ClearList());
    clear->setObjectName(QStringLiteral("clearRecentFiles"));
    clear->setEnabled(!paths.isEmpty());
    connect(clear, &QAction::triggered, this, &RecentFiles::Clear);
}
