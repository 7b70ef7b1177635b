#include "StrayLiterals.h"

#include <QRegularExpression>

namespace {

struct Literal {
    qsizetype start = 0; // where the opening quote (or the raw string's R) is
    int line = 0;
    QString text;
};

bool IsIdentifierChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Whether the quote at i separates the digits of a number (1'000) rather than opening a
// character literal.
bool IsDigitSeparator(const QString& code, qsizetype i) {
    qsizetype start = i;
    while (start > 0 && (IsIdentifierChar(code[start - 1]) || code[start - 1] == QLatin1Char('\'')))
        --start;
    return start < i && code[start].isDigit();
}

// The code with its comments blanked out (line breaks kept, so offsets and lines stay), and
// its string literals.
QString Lex(const QString& source, QList<Literal>& literals) {
    QString code = source;
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = source.size();
    auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k)
            if (code[k] != QLatin1Char('\n'))
                code[k] = QLatin1Char(' ');
    };
    auto countLines = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k)
            if (source[k] == QLatin1Char('\n'))
                ++line;
    };
    while (i < n) {
        const QChar c = source[i];
        if (source.mid(i, 2) == QLatin1String("//")) {
            const qsizetype end = source.indexOf(QLatin1Char('\n'), i);
            const qsizetype to = end < 0 ? n : end;
            blank(i, to);
            i = to;
        } else if (source.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = source.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype to = end < 0 ? n : end + 2;
            blank(i, to);
            countLines(i, to);
            i = to;
        } else if (c == QLatin1Char('R') && source.mid(i + 1, 1) == QLatin1String("\"") &&
                   (i == 0 || !IsIdentifierChar(source[i - 1]) ||
                    QRegularExpression(QStringLiteral("(^|\\W)(u8|u|U|L)$"))
                        .match(source.left(i))
                        .hasMatch())) {
            // R"delimiter( ... )delimiter"
            const qsizetype open = source.indexOf(QLatin1Char('('), i + 2);
            if (open < 0)
                break;
            const QString closing =
                QLatin1Char(')') + source.mid(i + 2, open - i - 2) + QLatin1Char('"');
            const qsizetype end = source.indexOf(closing, open + 1);
            const qsizetype to = end < 0 ? n : end + closing.size();
            literals.append({i, line, source.mid(open + 1, (end < 0 ? n : end) - open - 1)});
            countLines(i, to);
            i = to;
        } else if (c == QLatin1Char('"') ||
                   (c == QLatin1Char('\'') && !IsDigitSeparator(source, i))) {
            qsizetype k = i + 1;
            while (k < n && source[k] != c && source[k] != QLatin1Char('\n')) {
                if (source[k] == QLatin1Char('\\'))
                    ++k;
                ++k;
            }
            if (c == QLatin1Char('"'))
                literals.append({i, line, source.mid(i + 1, k - i - 1)});
            countLines(i, std::min(k + 1, n));
            i = k + 1;
        } else {
            if (c == QLatin1Char('\n'))
                ++line;
            ++i;
        }
    }
    return code;
}

bool HoldsNonAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() > 0x7F)
            return true;
    return false;
}

bool HoldsLetter(const QString& text) {
    for (const QChar c : text)
        if (c.isLetter())
            return true;
    return false;
}

// The code just before a literal that hands it to a widget's text, its string wrapper aside:
// `label->setText(QStringLiteral(`, `new QPushButton(`, `menu->addAction(tr(`.
const QRegularExpression& WidgetTextCall() {
    static const QRegularExpression call(QStringLiteral(
        "(?:\\b(setText|setWindowTitle|setTitle|addMenu|addAction|setToolTip|setStatusTip|"
        "setWhatsThis|setAccessibleName|setAccessibleDescription|setPlaceholderText|"
        "setLabelText|addItem|addItems|insertItem)|\\b(?:new\\s+)?(Q(?:PushButton|ToolButton|"
        "Label|CheckBox|RadioButton|GroupBox|Action|Menu))(?:\\s+\\w+)?)"
        "\\s*[({]\\s*(?:(?:QStringLiteral|QLatin1String|QLatin1StringView|QString::fromUtf8|"
        "QString::fromLatin1|QString|tr|QObject::tr)\\s*\\(\\s*)?(?:u8|u|U|L)?$"));
    return call;
}

} // namespace

QList<StrayLiteral> UserTextLiterals(const QString& source) {
    QList<Literal> literals;
    const QString code = Lex(source, literals);
    QList<StrayLiteral> found;
    for (const Literal& literal : literals) {
        if (HoldsNonAscii(literal.text)) {
            found.append({literal.line, literal.text, QStringLiteral("not ASCII")});
            continue;
        }
        if (!HoldsLetter(literal.text))
            continue;
        // Enough code before it for a call and its wrapper; comments are blank there.
        const qsizetype from = std::max<qsizetype>(0, literal.start - 160);
        const QRegularExpressionMatch call =
            WidgetTextCall().match(code.mid(from, literal.start - from));
        if (call.hasMatch())
            found.append({literal.line, literal.text,
                          call.captured(1).isEmpty() ? call.captured(2) : call.captured(1)});
    }
    return found;
}

QList<StrayLiteral> StrayLiterals(const QString& relativePath, const QString& source) {
    // The texts: each area's file, and the messages more than one window shows.
    if (relativePath.startsWith(QLatin1String("app/texts/")) ||
        relativePath == QLatin1String("app/Messages.cpp"))
        return {};
    // The editor's words that zmk quotes, untranslated as zmk is.
    if (relativePath == QLatin1String("tools/zmk/EditorWords.cpp"))
        return {};
    QList<StrayLiteral> stray = UserTextLiterals(source);
    // The font family is a name the system looks up, not a text.
    if (relativePath == QLatin1String("view/UiFont.cpp"))
        stray.removeIf(
            [](const StrayLiteral& l) { return l.text == QStringLiteral("ＭＳ Ｐゴシック"); });
    return stray;
}
