#pragma once

#include <QByteArray>
#include <QByteArrayList>

// Folders named by their bytes, for names that Qt's own file classes cannot see (Shift_JIS).
namespace Fixtures {

// The names in folder, "." and ".." left out, sorted; none when it cannot be read.
QByteArrayList FolderEntries(const QByteArray& folder);
// Removes path and, for a folder, everything in it.
void RemoveTree(const QByteArray& path);

} // namespace Fixtures
