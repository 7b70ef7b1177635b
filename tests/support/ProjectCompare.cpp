/*
 * Tells whether a project came through a file unchanged by walking both projects in step and
 * returning at the first mismatch. The settings come first, then the stage count, then the
 * contents of each stage, so a reported difference means that the checks before it passed.
 * Expected texts go through Stored, while the actual ones are compared as they are.
 */
#include "ProjectCompare.h"

#include "projectfile/LineEnds.h"

namespace Fixtures {

namespace {

// Takes the text by value, so the changes made in place leave the caller's project alone. The
// order matters: CrToCrLf has to come last, or the line feeds it adds would be taken out again.
QByteArray Stored(QByteArray text, bool asStored) {
    if (asStored) {
        RemoveLf(text);
        CrToCrLf(text);
    }
    return text;
}

QString RectText(const Rect& r) {
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

} // namespace

QString DifferenceInFile(const Project& expected, const Project& actual, bool asStored) {
    const FileSettings& a = expected.Settings;
    const FileSettings& b = actual.Settings;
    if (a.Rules() != b.Rules())
        return QStringLiteral("rule %1 became %2").arg(a.Rules()).arg(b.Rules());
    if (a.Adult() != b.Adult())
        return QStringLiteral("adult flag changed");
    if (Stored(a.AboutText(), asStored) != b.AboutText())
        return QStringLiteral("about text changed");
    if (Stored(a.URL(), asStored) != b.URL())
        return QStringLiteral("URL changed");
    if (a.Password() != b.Password())
        return QStringLiteral("password changed");
    if (a.AboutJpeg() != b.AboutJpeg())
        return QStringLiteral("about picture changed");
    // Flags are compared only when there is an about picture; without one a difference in them is
    // passed over.
    if (!a.AboutJpeg().isEmpty() && a.AppearFlags() != b.AppearFlags())
        return QStringLiteral("appear flags %1 became %2").arg(a.AppearFlags()).arg(b.AppearFlags());
    // Equal sizes are settled here because the loop below indexes both lists by the same i.
    if (expected.Stages.size() != actual.Stages.size())
        return QStringLiteral("%1 stages became %2").arg(expected.Stages.size()).arg(actual.Stages.size());
    for (size_t i = 0; i < expected.Stages.size(); ++i) {
        const Stage& s = *expected.Stages[i];
        const Stage& t = *actual.Stages[i];
        // Stages are reported from 1, but action texts below from 0: "stage 1: action text 0" is
        // the very first.
        const QString where = QStringLiteral("stage %1: ").arg(i + 1);
        if (s.JpegData() != t.JpegData())
            return where + QStringLiteral("picture bytes changed");
        if (Stored(s.StageText(), asStored) != t.StageText())
            return where + QStringLiteral("stage text changed");
        if (!(s.Mask() == t.Mask()))
            return where + QStringLiteral("mask changed");
        if (s.ActionTexts().size() != t.ActionTexts().size())
            return where + QStringLiteral("%1 action texts became %2")
                               .arg(s.ActionTexts().size())
                               .arg(t.ActionTexts().size());
        for (size_t k = 0; k < s.ActionTexts().size(); ++k) {
            const ActionText& x = *s.ActionTexts()[k];
            const ActionText& y = *t.ActionTexts()[k];
            if (!(x.GetRect() == y.GetRect()))
                return where + QStringLiteral("action text %1: rectangle %2 became %3")
                                   .arg(k)
                                   .arg(RectText(x.GetRect()), RectText(y.GetRect()));
            if (Stored(x.GetText(), asStored) != y.GetText())
                return where + QStringLiteral("action text %1: text changed").arg(k);
        }
    }
    return {};
}

} // namespace Fixtures
