#pragma once

#include <QString>
#include <QStringList>

// The order a file manager lists names in, for pictures chosen or dropped together: by the
// file's own name, letters without regard to case, a run of digits by its value (so "2.jpg"
// comes before "10.jpg"); paths of equal names by the whole path.
namespace NameOrder {

// Whether a's file name comes before b's.
bool Before(const QString& a, const QString& b);
void Sort(QStringList& paths);

} // namespace NameOrder
