#include "ToolSupport.h"

#include "StagewrightError.h"
#include "files/SafeSave.h"
#include "files/WholeFile.h"
#include "projectfile/ProjectFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <bit>
#include <cstdio>
#include <new>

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

bool LoadProjectFile(const QString& path, Project& project, LoadFailure& failure) {
    QFile file;
    QString reason;
    // At once: a FIFO would hang the read, a device would feed it without end.
    if (!WholeFile::OpenRegular(path, file, reason)) {
        failure = {QStringLiteral("cannot open it: %1").arg(reason), -1};
        return false;
    }
    ReadError error;
    try {
        if (ReadProject(file, project, nullptr, &error))
            return true;
    } catch (const StagewrightError& e) {
        // The reader has noted the chunk where decoding failed.
        error.reason = e.Message();
    } catch (const std::bad_alloc&) {
        error.reason = QStringLiteral("out of memory");
    }
    failure = {error.reason.isEmpty() ? QStringLiteral("refused") : error.reason, error.offset};
    return false;
}

bool LoadProjectFileOrSay(const QString& path, Project& project) {
    LoadFailure failure;
    if (LoadProjectFile(path, project, failure))
        return true;
    Err(QStringLiteral("%1: %2").arg(path, Describe(failure)));
    return false;
}

QString Describe(const LoadFailure& failure) {
    if (failure.offset < 0)
        return failure.reason;
    return QStringLiteral("%1 (at byte offset %2)").arg(failure.reason).arg(failure.offset);
}

namespace {

bool SaveAside(const QString& path, QString& error,
               const std::function<bool(QIODevice&)>& write) {
    if (QFileInfo(path).isDir()) {
        error = QStringLiteral("%1 is a directory").arg(path);
        return false;
    }
    QString reason;
    switch (SafeSave::Write(path, write, &reason)) {
    case SafeSave::Result::Saved:
        return true;
    case SafeSave::Result::CannotCreate:
        error = QStringLiteral("cannot create %1: %2").arg(path, reason);
        return false;
    case SafeSave::Result::WriteFailed:
        if (error.isEmpty())
            error = reason.isEmpty() ? QStringLiteral("writing %1 failed").arg(path)
                                     : QStringLiteral("writing %1 failed: %2").arg(path, reason);
        return false;
    }
    return false;
}

} // namespace

bool SaveProjectFile(const QString& path, Project& project, QString& error) {
    error.clear();
    return SaveAside(path, error, [&](QIODevice& device) { return WriteProject(device, project); });
}

bool SaveBytes(const QString& path, const QByteArray& bytes, QString& error) {
    error.clear();
    return SaveAside(path, error,
                     [&](QIODevice& device) { return device.write(bytes) == bytes.size(); });
}

bool CheckSavable(const Project& project, QString& error) {
    switch (project.WhyNotSavable()) {
    case Project::SaveRefusal::None:
        return true;
    case Project::SaveRefusal::TooFewStages:
        error = QStringLiteral("a project needs at least two stages to be saved (it has %1)")
                    .arg(project.Stages.size());
        return false;
    case Project::SaveRefusal::StageWithoutPicture:
        // The writer would stop at this stage's picture chunk.
        error = QStringLiteral("stage %1 has no picture, so the project cannot be saved")
                    .arg(project.FirstStageWithoutPicture() + 1);
        return false;
    }
    return false;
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
