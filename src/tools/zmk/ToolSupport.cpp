#include "ToolSupport.h"

#include "ProjectFiles.h"
#include "files/SafeSave.h"

#include <QCryptographicHash>
#include <QIODevice>

#include <bit>
#include <cstdio>

namespace Tool {

void Out(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void Err(const QString& message) {
    const QByteArray bytes = (QStringLiteral("zmk: ") + message + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

int ParseArguments(QCommandLineParser& parser, const QStringList& args, const QString& usage,
                   qsizetype minPositional, qsizetype maxPositional) {
    const QCommandLineOption help = parser.addHelpOption();
    const QString command = args.value(0);
    const QString tryHelp = QStringLiteral("Try '%1 --help'.").arg(command);
    if (!parser.parse(args)) {
        Err(parser.errorText() + QLatin1Char('\n') + tryHelp);
        return kExitUsage;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        // Qt's first line names the program by its path; ours names the command.
        QString text = parser.helpText();
        const qsizetype eol = text.indexOf(QLatin1Char('\n'));
        text = QStringLiteral("Usage: ") + usage + (eol >= 0 ? text.mid(eol) : QString());
        Out(text);
        return kExitOk;
    }
    const qsizetype n = parser.positionalArguments().size();
    if (n < minPositional) {
        Err(QStringLiteral("missing arguments\nUsage: %1\n%2").arg(usage, tryHelp));
        return kExitUsage;
    }
    if (n > maxPositional) {
        Err(QStringLiteral("too many arguments\nUsage: %1\n%2").arg(usage, tryHelp));
        return kExitUsage;
    }
    return kGoOn;
}

bool LoadProjectFileOrSay(const QString& path, Project& project) {
    const Outcome opened = ProjectFiles::Open(path, project);
    if (opened)
        return true;
    Err(QStringLiteral("%1: %2").arg(path, Describe(opened)));
    return false;
}

QString Describe(const Outcome& outcome) {
    if (outcome.offset < 0)
        return outcome.reason;
    return QStringLiteral("%1 (at byte offset %2)").arg(outcome.reason).arg(outcome.offset);
}

bool SaveProjectFileOrSay(const QString& path, const Project& project) {
    Outcome saved = ProjectFiles::MaySave(project);
    if (saved)
        saved = ProjectFiles::Save(path, project);
    if (saved)
        return true;
    Err(QStringLiteral("%1: %2").arg(path, saved.reason));
    return false;
}

Outcome SaveBytes(const QString& path, const QByteArray& bytes) {
    return SafeSave::Write(path,
                           [&](QIODevice& device) { return device.write(bytes) == bytes.size(); });
}

QString Sha256Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

qint64 MosaicPixels(const MosaicMask& mask) {
    if (mask.IsNull())
        return 0;
    const int32_t full = mask.Width() / 8;
    const int rest = mask.Width() % 8;
    const uint8_t tail = uint8_t(0xFF00u >> rest);
    qint64 count = 0;
    for (int32_t row = 0; row < mask.Height(); ++row) {
        const uint8_t* p = mask.Bits() + qsizetype(row) * mask.Stride();
        for (int32_t i = 0; i < full; ++i)
            count += std::popcount(p[i]);
        if (rest)
            count += std::popcount(uint8_t(p[full] & tail));
    }
    return count;
}

} // namespace Tool
