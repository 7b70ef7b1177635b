#pragma once

#include <QString>

// The texts of File > recent files.
namespace RecentFilesTexts {

QString RecentFilesMenu();
// %1 the entry's number with its mnemonic (&1 ... &9, 1&0), %2 the file's name.
QString Entry();
QString ClearList();

} // namespace RecentFilesTexts
