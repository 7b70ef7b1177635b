/*
 * Converts between the bytes of a file name and a QString without loss, and builds the path
 * queries on that. FromBytes keeps valid UTF-8 as text and turns each other byte into a lone
 * surrogate; ToBytes undoes it, so both must agree on the same range. The queries pass through
 * ToBytes before a system call and through FromBytes after it. Readable is one-way: its result is
 * for display and can no longer name the file.
 */
#include "files/NativePath.h"

#include "text/Cp932.h"

#include <QDir>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Added to a byte to mark it: 0x83 becomes U+DC83. Bytes below 0x80 are valid UTF-8 by themselves
// and never get here, which is why IsRaw starts at 0xDC80.
constexpr char16_t kRawBase = 0xDC00;

bool IsRaw(char16_t unit) {
    return unit >= 0xDC80 && unit <= 0xDCFF;
}

// The length of the UTF-8 sequence starting at i, or 0 when it is not a valid one (overlong
// forms, surrogates and code points past U+10FFFF are not).
qsizetype Utf8Length(const QByteArray& bytes, qsizetype i) {
    const auto at = [&](qsizetype k) { return uint8_t(bytes.at(k)); };
    const uint8_t b = at(i);
    if (b < 0x80)
        return 1;
    qsizetype n;
    // The range allowed for the second byte, narrowed for four lead bytes: after E0 or F0 a lower
    // one would be an overlong form, after ED a higher one a surrogate, after F4 a higher one a
    // code point past U+10FFFF.
    uint8_t low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0)
            low = 0xA0;
        else if (b == 0xED)
            high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (i + n > bytes.size())
        return 0;
    if (at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (qsizetype k = 2; k < n; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF)
            return 0;
    return n;
}

// A word of a message: what lies between characters below 0x40. A CP932 trail byte is never
// below 0x40, so no double-byte character is ever cut in two.
bool IsWordChar(QChar c) {
    return c.unicode() >= 0x40;
}

QString ReadableWord(const QString& word) {
    if (!NativePath::HasRawBytes(word))
        return word;
    const QByteArray bytes = NativePath::ToBytes(word);
    // The word is tried as CP932 as a whole, so one that mixes encodings and does not round-trip
    // falls through to the loop below.
    if (Cp932::RoundTrips(bytes))
        return Cp932::ToQString(bytes);
    // Decoding the bytes again keeps the UTF-8 parts and marks only the foreign bytes.
    QString shown;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype n = Utf8Length(bytes, i);
        if (n > 0) {
            shown += QString::fromUtf8(bytes.constData() + i, n);
            i += n;
        } else {
            shown += QStringLiteral("\\x%1").arg(uint8_t(bytes.at(i)), 2, 16, QLatin1Char('0'));
            ++i;
        }
    }
    return shown;
}

} // namespace

QString NativePath::FromBytes(const QByteArray& bytes) {
    QString path;
    path.reserve(bytes.size());
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype n = Utf8Length(bytes, i);
        if (n > 0) {
            i += n;
            continue;
        }
        // The valid run before the foreign byte goes in first, to keep the order. For the bytes 61
        // 83 62 this adds "a", then U+DC83, and the run starts again at "b".
        path += QString::fromUtf8(bytes.constData() + runStart, i - runStart);
        path += QChar(char16_t(kRawBase + uint8_t(bytes.at(i))));
        runStart = ++i;
    }
    path += QString::fromUtf8(bytes.constData() + runStart, i - runStart);
    return path;
}

QByteArray NativePath::ToBytes(const QString& path) {
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path.at(i).unicode();
        // A proper pair is skipped whole, since its low half may lie in the raw range: U+1F480 is
        // D83D DC80, and its DC80 is no kept byte.
        if (QChar::isHighSurrogate(unit) && i + 1 < path.size() &&
            QChar::isLowSurrogate(path.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if (!IsRaw(unit))
            continue;
        bytes += QStringView(path).mid(runStart, i - runStart).toUtf8();
        bytes += char(unit - kRawBase);
        runStart = i + 1;
    }
    bytes += QStringView(path).mid(runStart).toUtf8();
    return bytes;
}

QStringList NativePath::Arguments(int argc, const char* const argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << FromBytes(QByteArray(argv[i]));
    return arguments;
}

QString NativePath::Absolute(const QString& path) {
    if (path.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(path);
    char* cwd = ::getcwd(nullptr, 0);
    // getcwd allocates the buffer here, so it is freed below; free accepts the null of a failed
    // call.
    const QString folder = cwd ? FromBytes(QByteArray(cwd)) : QDir::currentPath();
    std::free(cwd);
    return QDir::cleanPath(folder + QLatin1Char('/') + path);
}

QString NativePath::Canonical(const QString& path) {
    if (path.isEmpty())
        return {};
    char* real = ::realpath(ToBytes(path).constData(), nullptr);
    if (!real)
        return {};
    const QString canonical = FromBytes(QByteArray(real));
    std::free(real);
    return canonical;
}

bool NativePath::IsFolder(const QString& path) {
    struct stat st {};
    return ::stat(ToBytes(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool NativePath::HasRawBytes(const QString& path) {
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < path.size() &&
            QChar::isLowSurrogate(path.at(i + 1).unicode()))
            ++i;
        else if (IsRaw(unit))
            return true;
    }
    return false;
}

QString NativePath::Readable(const QString& text) {
    if (!HasRawBytes(text))
        return text;
    QString shown;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype end = i;
        const bool word = IsWordChar(text.at(i));
        // Slashes, dots, digits and spaces lie below 0x40 and end a word, so each part of a path
        // is decoded by itself and one foreign name does not change how its neighbours are shown.
        while (end < text.size() && IsWordChar(text.at(end)) == word)
            ++end;
        const QString part = text.mid(i, end - i);
        shown += word ? ReadableWord(part) : part;
        i = end;
    }
    return shown;
}
