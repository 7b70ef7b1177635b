#include "files/NameOrder.h"

#include <QFileInfo>
#include <algorithm>

namespace NameOrder {

namespace {
// Negative, zero or positive as a sorts before, with or after b.
int Compare(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            // Leading zeros do not count; the longer run of what is left is the larger value.
            const qsizetype startA = i, startB = j;
            while (i < a.size() && a[i].isDigit())
                ++i;
            while (j < b.size() && b[j].isDigit())
                ++j;
            QStringView runA = QStringView(a).sliced(startA, i - startA);
            QStringView runB = QStringView(b).sliced(startB, j - startB);
            while (runA.size() > 1 && runA.front() == QLatin1Char('0'))
                runA = runA.sliced(1);
            while (runB.size() > 1 && runB.front() == QLatin1Char('0'))
                runB = runB.sliced(1);
            if (runA.size() != runB.size())
                return runA.size() < runB.size() ? -1 : 1;
            if (const int c = runA.compare(runB); c != 0)
                return c;
            continue;
        }
        const QChar ca = a[i].toCaseFolded(), cb = b[j].toCaseFolded();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    return (i < a.size()) - (j < b.size());
}
} // namespace

bool Before(const QString& a, const QString& b) {
    const int byName = Compare(QFileInfo(a).fileName(), QFileInfo(b).fileName());
    return byName != 0 ? byName < 0 : a < b;
}

void Sort(QStringList& paths) {
    std::stable_sort(paths.begin(), paths.end(), Before);
}

} // namespace NameOrder
