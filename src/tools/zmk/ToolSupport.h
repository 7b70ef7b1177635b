#pragma once

#include "Outcome.h"
#include "Project.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QJsonObject>
#include <QString>

namespace Tool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
// ParseArguments: go on with the command.
inline constexpr int kGoOn = -1;

// stdout carries only what was asked for; every message goes to stderr, prefixed "zmk: ".
void Out(const QString& text);
void Err(const QString& message);

// Parses a command's arguments with a help option. Returns kGoOn, or the exit status when help
// was printed or the arguments were wrong (then the message is on stderr).
int ParseArguments(QCommandLineParser& parser, const QStringList& args, const QString& usage,
                   qsizetype minPositional, qsizetype maxPositional);

// The reason of a failure, with "(at byte offset N)" when it lies at a place in a file.
QString Describe(const Outcome& outcome);
// ProjectFiles::Open for a command that stops at a refusal: says "PATH: reason" on stderr.
bool LoadProjectFileOrSay(const QString& path, Project& project);
// ProjectFiles::MaySave, then Save, for a command that stops at a failure: says "PATH: reason"
// on stderr.
bool SaveProjectFileOrSay(const QString& path, const Project& project);
// Writes plain bytes the way a project is saved: aside, replacing path only when complete.
Outcome SaveBytes(const QString& path, const QByteArray& bytes);

QString Sha256Hex(const QByteArray& bytes);
// Number of mosaic pixels (1 bits inside the picture).
qint64 MosaicPixels(const MosaicMask& mask);

} // namespace Tool
