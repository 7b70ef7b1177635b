#pragma once

#include <QList>
#include <QString>

// A literal in the sources that a user would read, found outside the texts.
struct StrayLiteral {
    int line = 0;
    // What the quotes hold, as written.
    QString text;
    // Why it counts as a user's text: "not ASCII" or the widget call it is handed to.
    QString reason;
};

// The string literals of C++ source that a user would read: those holding a character beyond
// ASCII, and those handed straight to a widget's text (setText, setWindowTitle, addAction, a
// button's or label's constructor...). Comments are skipped.
QList<StrayLiteral> UserTextLiterals(const QString& source);

// The literals of one source file, named relative to src/, that belong in the texts: none in a
// texts file, and the font family name aside.
QList<StrayLiteral> StrayLiterals(const QString& relativePath, const QString& source);
