#pragma once

#include "Outcome.h"
#include "Project.h"
#include "projectfile/ProjectFile.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <initializer_list>

struct HeaderInfo;

namespace Tool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
// ParseArguments: go on with the command.
inline constexpr int kGoOn = -1;

// stdout carries only what was asked for; every message goes to stderr, prefixed "zmk: ".
// Out and Err show a file name that is not UTF-8 readably (NativePath::Readable).
// A failed write to stdout is remembered and makes the command fail (see FinishOutput).
void Out(const QString& text);
void OutBytes(const QByteArray& bytes);
void Err(const QString& message);
// From here on, what libraries write to stderr (Qt's runtime warnings, fontconfig's) goes nowhere,
// and Err goes on to the real stderr: render loads the GUI stack only to draw, and its warnings
// about a desktop session it never uses would bury the tool's own words.
void QuietLibraries();
// Flushes stdout. Empty when everything written reached it, otherwise the system's reason for
// the first write that did not.
QString FinishOutput();

// "-" in place of a file name: standard input or output.
bool IsStdio(const QString& path);
// Standard input is read whole before the reader sees it (a pipe cannot be sought), so it is
// held to this size; a larger project is named as a file.
inline constexpr qint64 kMaxStdinBytes = qint64(1) << 30;
// Reads standard input to its end, refusing more than kMaxStdinBytes.
Outcome ReadStdin(QByteArray& bytes);
// ProjectFiles::Open, with "-" for standard input; header, when given, is told the file's first
// header.
Outcome OpenProject(const QString& path, Project& project, HeaderInfo* header = nullptr,
                    const ReadOptions& options = {});

// Parses a command's arguments with a help option. Returns kGoOn, or the exit status when help
// was printed or the arguments were wrong (then the message is on stderr).
int ParseArguments(QCommandLineParser& parser, const QStringList& args, const QString& usage,
                   qsizetype minPositional, qsizetype maxPositional);

// A command's operand as its help names it.
struct Operand {
    QString name;
    QString description;
};
// The arguments of a command that takes exactly the operands given (options added to parser
// before): its description and operands for the help, then ParseArguments; given holds the
// operands found, in order.
int ParseCommand(QCommandLineParser& parser, const QStringList& args, const QString& description,
                 std::initializer_list<Operand> operands, const QString& usage,
                 QStringList& given);

// The reason of a failure, with "(at byte offset N)" when it lies at a place in a file.
QString Describe(const Outcome& outcome);
// The line every command says a failed operation with: "PATH: reason" on stderr, the offset
// as Describe gives it.
void SayFailure(const QString& path, const Outcome& outcome);
// OpenProject for a command that stops at a refusal: says "PATH: reason" on stderr.
bool LoadProjectFileOrSay(const QString& path, Project& project, HeaderInfo* header = nullptr,
                          const ReadOptions& options = {});
// ProjectFiles::MaySave, then Save, for a command that stops at a failure: says "PATH: reason"
// on stderr.
bool SaveProjectFileOrSay(const QString& path, const Project& project);
// Writes plain bytes the way a project is saved: aside, replacing path only when complete.
Outcome SaveBytes(const QString& path, const QByteArray& bytes);
// An encoded picture to path ("-": standard output) through SaveBytes, for a command that stops
// there: says the failure or the warning on stderr; true when the picture is in place.
bool WritePictureOrSay(const QString& path, const QByteArray& encoded);
// A save that succeeded but has something to tell (a file that may not survive a power loss):
// says "warning: ..." on stderr. The command still succeeds: the file is complete and in place.
void SayWarning(const Outcome& outcome);

QString Sha256Hex(QByteArrayView bytes);
// Number of mosaic pixels (1 bits inside the picture).
qint64 MosaicPixels(const MosaicMask& mask);

} // namespace Tool
