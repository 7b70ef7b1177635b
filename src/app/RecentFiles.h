#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QMenu;

// The project files opened or saved last, newest first, kept in the editor's settings so that
// every run (and every editor running) shares them, and File > 最近使ったファイル listing them.
// A name is kept by its bytes, so one that is not UTF-8 comes back exactly.
class RecentFiles : public QObject {
    Q_OBJECT
public:
    static constexpr int kMost = 10;

    // Adds the list's submenu at the end of fileMenu; it is filled afresh each time fileMenu
    // opens, so that what another editor added shows too.
    RecentFiles(QMenu& fileMenu, QObject* parent = nullptr);

    // The list as kept, newest first; entries that make no sense are left out.
    static QStringList Paths();
    // path goes to the top, once; the oldest beyond kMost go.
    void Add(const QString& path);
    void Remove(const QString& path);
    void Clear();

signals:
    // An entry was chosen.
    void chosen(const QString& path);

private:
    static void Keep(const QStringList& paths);
    void Fill();

    QMenu* menu_ = nullptr;
};
