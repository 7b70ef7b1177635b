/*
 * Gives the zmk commands their shared plumbing: parsing arguments, loading and saving projects,
 * and reporting on stdout and stderr. Lower layers hand failures up as Outcome values, which the
 * OrSay functions turn into a line on stderr and a bool for the caller. Out and OutBytes return
 * nothing; the first failed write stays in OutError until main collects it through FinishOutput,
 * after the command has run. Messages holds the stream Err writes to, and QuietLibraries switches
 * it, which main does before it creates the GUI application.
 */
#include "ToolSupport.h"

#include "ProjectFiles.h"
#include "files/NativePath.h"
#include "files/SafeSave.h"
#include "files/SystemReason.h"
#include "files/WholeFile.h"
#include "projectfile/HeaderInfo.h"
#include "projectfile/ProjectFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QIODevice>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Tool {

namespace {

// The reason of the first write to stdout that failed; a later success must not hide it.
QString& OutError() {
    static QString error;
    return error;
}

// Where Err writes: stderr, or a copy of it once QuietLibraries has silenced the original.
std::FILE*& Messages() {
    static std::FILE* messages = stderr;
    return messages;
}

void DropLibraryMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // A fatal message still goes through Err, because Qt aborts the process once the handler
    // returns and the reason would otherwise be lost.
    if (type != QtFatalMsg)
        return;
    Err(message);
}

void NoteOutError(int error) {
    // stdio can report a failure without setting errno; EIO then stands in, so that the stored
    // reason does not read as success.
    if (OutError().isEmpty())
        OutError() = SystemReason(error ? error : EIO);
}

Outcome HeaderAgain(QIODevice& device, HeaderInfo& header) {
    if (HeaderInfo::Peek(device, header))
        return {};
    // By now the project is loaded already, yet the caller sees the whole open as failed.
    return Outcome::Failed(Outcome::Failure::ShortRead,
                           QStringLiteral("cannot read the header again"));
}

} // namespace

void Out(const QString& text) {
    OutBytes(NativePath::Readable(text).toUtf8());
}

void OutBytes(const QByteArray& bytes) {
    // Cleared first, so that NoteOutError cannot pick up a stale errno from an earlier call.
    errno = 0;
    // Flushing at each call brings a full disk or closed pipe to light here, while errno still
    // names the cause, rather than at exit.
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) ||
        std::fflush(stdout) != 0)
        NoteOutError(errno);
}

QString FinishOutput() {
    errno = 0;
    // The stream's error flag is sticky, so ferror also catches a write that failed earlier
    // although this flush succeeds.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        NoteOutError(errno);
    return OutError();
}

Outcome ReadStdin(QByteArray& bytes) {
    return UnlessOutOfMemory([&] {
        // Collected in a local and moved out only at end of input, so after a failed read bytes
        // still holds what the caller had in it.
        QByteArray read;
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (n == 0)
                break;
            if (n < 0) {
                // A signal came before any data did; nothing was lost, so the read is simply
                // repeated.
                if (errno == EINTR)
                    continue;
                const QString cause = SystemReason();
                return Outcome::Failed(Outcome::Failure::CannotOpen,
                                       QStringLiteral("cannot read standard input: %1").arg(cause),
                                       -1, cause);
            }
            // Tested before appending, so read never grows past the limit: exactly 2^30 bytes
            // pass, and one more is refused.
            if (read.size() + n > kMaxStdinBytes)
                return Outcome::Failed(
                    Outcome::Failure::CannotOpen,
                    QStringLiteral("standard input holds more than the %1 bytes read from it; "
                                   "name the file instead")
                        .arg(kMaxStdinBytes));
            read.append(chunk, qsizetype(n));
        }
        bytes = std::move(read);
        return Outcome();
    });
}

bool IsStdio(const QString& path) {
    return path == QLatin1String("-");
}

Outcome OpenProject(const QString& path, Project& project, HeaderInfo* header,
                    const ReadOptions& options) {
    if (IsStdio(path)) {
        QByteArray bytes;
        if (const Outcome read = ReadStdin(bytes); !read)
            return read;
        // The buffer reads from bytes without a copy of its own, so bytes has to outlive both the
        // open and HeaderAgain.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        if (const Outcome opened = ProjectFiles::Open(buffer, project, nullptr, options); !opened)
            return opened;
        return header ? HeaderAgain(buffer, *header) : Outcome();
    }
    if (const Outcome opened = ProjectFiles::Open(path, project, nullptr, options); !opened)
        return opened;
    if (!header)
        return {};
    // Opening by path leaves no device behind to peek into, so the file is opened a second time,
    // and only for callers that want the header.
    QFile file;
    if (const Outcome reopened = WholeFile::OpenRegular(path, file); !reopened)
        return Outcome::Failed(Outcome::Failure::CannotOpen,
                               QStringLiteral("cannot read the header again"));
    return HeaderAgain(file, *header);
}

void Err(const QString& message) {
    const QByteArray bytes =
        (QStringLiteral("zmk: ") + NativePath::Readable(message) + QLatin1Char('\n')).toUtf8();
    // The result is ignored: there is no other place left to report that a message could not be
    // written.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), Messages());
    // A stream made by fdopen on a file or pipe is buffered, unlike stderr, so without this flush
    // a message could wait until exit.
    std::fflush(Messages());
}

void QuietLibraries() {
    qInstallMessageHandler(DropLibraryMessage);
    // The copy must be taken before dup2 below replaces descriptor 2. Starting at 3 keeps it off
    // the standard descriptors, even when one of them is closed.
    const int copy = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::FILE* messages = copy >= 0 && nowhere >= 0 ? ::fdopen(copy, "w") : nullptr;
    // Messages switches only once every step has worked; otherwise stderr stays as it was and Err
    // keeps using it.
    if (messages && ::dup2(nowhere, STDERR_FILENO) >= 0) {
        Messages() = messages;
    } else if (messages) {
        // fclose also closes copy, which the stream owns since fdopen; only without a stream is
        // copy closed by hand.
        std::fclose(messages);
    } else if (copy >= 0) {
        ::close(copy);
    }
    // Descriptor 2 is a duplicate of its own, so it stays open on /dev/null after this.
    if (nowhere >= 0)
        ::close(nowhere);
}

int ParseArguments(QCommandLineParser& parser, const QStringList& args, const QString& usage,
                   qsizetype minPositional, qsizetype maxPositional) {
    const QCommandLineOption help = parser.addHelpOption();
    const QString command = args.value(0);
    const QString tryHelp = QStringLiteral("Try '%1 --help'.").arg(command);
    // parse only reports errors, where QCommandLineParser::process would print them and exit by
    // itself, past main's FinishOutput check.
    if (!parser.parse(args)) {
        Err(parser.errorText() + QLatin1Char('\n') + tryHelp);
        return kExitUsage;
    }
    // Help is looked at before the operands are counted, so "zmk info --help" works without naming
    // a file.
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

int ParseCommand(QCommandLineParser& parser, const QStringList& args, const QString& description,
                 std::initializer_list<Operand> operands, const QString& usage,
                 QStringList& given) {
    parser.setApplicationDescription(description);
    for (const Operand& operand : operands)
        parser.addPositionalArgument(operand.name, operand.description);
    const qsizetype count = qsizetype(operands.size());
    const int rc = ParseArguments(parser, args, usage, count, count);
    // Filled whatever rc is; only with kGoOn does it hold exactly as many entries as operands, so
    // callers must test rc before indexing it.
    given = parser.positionalArguments();
    return rc;
}

bool LoadProjectFileOrSay(const QString& path, Project& project, HeaderInfo* header,
                          const ReadOptions& options) {
    const Outcome opened = OpenProject(path, project, header, options);
    if (opened)
        return true;
    SayFailure(path, opened);
    return false;
}

QString Describe(const Outcome& outcome) {
    // A negative offset means that the failure has no place in a file; offset 0 is a real place,
    // the first byte.
    if (outcome.offset < 0)
        return outcome.reason;
    return QStringLiteral("%1 (at byte offset %2)").arg(outcome.reason).arg(outcome.offset);
}

void SayFailure(const QString& path, const Outcome& outcome) {
    Err(QStringLiteral("%1: %2").arg(path, Describe(outcome)));
}

bool SaveProjectFileOrSay(const QString& path, const Project& project) {
    Outcome saved = ProjectFiles::MaySave(project);
    // Save runs only if MaySave agrees; either refusal ends up in saved and is reported the same
    // way below.
    if (saved)
        saved = ProjectFiles::Save(path, project);
    if (saved) {
        SayWarning(saved);
        return true;
    }
    SayFailure(path, saved);
    return false;
}

void SayWarning(const Outcome& outcome) {
    if (outcome.Ok() && !outcome.warning.isEmpty())
        Err(QStringLiteral("warning: %1").arg(outcome.warning));
}

bool WritePictureOrSay(const QString& path, const QByteArray& encoded) {
    if (IsStdio(path)) {
        OutBytes(encoded);
        // True even if the write failed: OutBytes has noted the reason, and main turns it into a
        // failing exit status through FinishOutput.
        return true;
    }
    const Outcome saved = SaveBytes(path, encoded);
    if (!saved) {
        SayFailure(path, saved);
        return false;
    }
    SayWarning(saved);
    return true;
}

Outcome SaveBytes(const QString& path, const QByteArray& bytes) {
    // QIODevice::write returns the bytes taken, or -1; anything short of the full size makes the
    // callback report failure.
    return SafeSave::Write(path,
                           [&](QIODevice& device) { return device.write(bytes) == bytes.size(); });
}

QString Sha256Hex(QByteArrayView bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

qint64 MosaicPixels(const MosaicMask& mask) {
    if (mask.IsNull())
        return 0;
    const int32_t full = mask.Width() / 8;
    const int rest = mask.Width() % 8;
    // Keeps the leftmost rest bits of a row's last, partly used byte, since the highest bit is the
    // leftmost pixel. Width 13 gives full 1 and rest 5, and 0xFF00 >> 5 cut to a byte is 0xF8,
    // five ones. Padding bits beyond the width are thus not counted.
    const uint8_t tail = uint8_t(0xFF00u >> rest);
    qint64 count = 0;
    for (int32_t row = 0; row < mask.Height(); ++row) {
        const uint8_t* p = mask.Bits() + qsizetype(row) * mask.Stride();
        for (int32_t i = 0; i < full; ++i)
            count += std::popcount(p[i]);
        // With a width divisible by 8 there is no partial byte, and p[full] would lie past the
        // row's pixels.
        if (rest)
            count += std::popcount(uint8_t(p[full] & tail));
    }
    return count;
}

} // namespace Tool
