#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// File names are bytes; Qt 6 decodes them as UTF-8 and turns every byte that is not UTF-8 into
// U+FFFD, after which the file cannot be named again. Names in Shift_JIS, as archives made on
// Windows leave them, are common for our files. Paths therefore travel as a QString in which each
// such byte is kept as a lone surrogate U+DC80..U+DCFF (valid UTF-8 never decodes to one), and
// go back to their exact bytes wherever the system is asked for the file.
class NativePath {
public:
    static QString FromBytes(const QByteArray& bytes);
    static QByteArray ToBytes(const QString& path);
    // main's argv, the program name first, with every argument kept by its bytes.
    static QStringList Arguments(int argc, const char* const argv[]);
    // path made absolute against the current folder and cleaned of "." and "..", without asking
    // Qt for either (it would lose bytes of a relative path).
    static QString Absolute(const QString& path);
    // The path with every symbolic link, "." and ".." resolved, as QFileInfo::canonicalFilePath
    // gives it but by bytes; empty when the file is not there.
    static QString Canonical(const QString& path);
    // Whether path names a folder (or a link to one), asked by bytes.
    static bool IsFolder(const QString& path);
    // Whether path holds bytes that Qt's own file functions would lose.
    static bool HasRawBytes(const QString& path);
    // text (a path or a message with paths in it) for people: a name that is not UTF-8 is shown
    // decoded as CP932 when it decodes cleanly, otherwise each foreign byte as \xNN.
    static QString Readable(const QString& text);
};
