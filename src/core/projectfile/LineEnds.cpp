/*
 * Converts text between the CR line ends of the file and the CR LF used in memory.
 */
#include "LineEnds.h"

namespace {
void CutAtZero(QByteArray& text) {
    const qsizetype z = text.indexOf('\0');
    if (z >= 0)
        text.truncate(z);
}
} // namespace

// Expects bare CRs: an existing CR LF would become CR LF LF.
void CrToCrLf(QByteArray& text) {
    CutAtZero(text);
    const qsizetype crs = text.count('\r');
    if (crs == 0)
        return;
    QByteArray out;
    out.reserve(text.size() + crs);
    for (char c : std::as_const(text)) {
        out.append(c);
        if (c == '\r')
            out.append('\n');
    }
    text = std::move(out);
}

void RemoveLf(QByteArray& text) {
    CutAtZero(text);
    if (text.contains('\n'))
        text.removeIf([](char c) { return c == '\n'; });
}
