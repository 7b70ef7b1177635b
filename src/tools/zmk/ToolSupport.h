#pragma once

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

struct LoadFailure {
    QString reason;
    qint64 offset = -1; // of the header or chunk where reading stopped; -1 when not read at all
};

// Reads a project file the way the editor opens it (pictures decoded). False with the reason
// when the file cannot be opened or is refused; project is then to be thrown away.
bool LoadProjectFile(const QString& path, Project& project, LoadFailure& failure);
QString Describe(const LoadFailure& failure);
// LoadProjectFile for a command that stops at a refusal: says "PATH: reason" on stderr.
bool LoadProjectFileOrSay(const QString& path, Project& project);

// Writes the project as the editor saves it. The file is written aside and only replaces path
// when every byte was written, so a failure leaves any existing file untouched.
bool SaveProjectFile(const QString& path, Project& project, QString& error);
// The same for plain bytes.
bool SaveBytes(const QString& path, const QByteArray& bytes, QString& error);

// The editor saves only projects of two stages or more, each with its picture.
bool CheckSavable(const Project& project, QString& error);

QString Sha256Hex(const QByteArray& bytes);
// Number of mosaic pixels (1 bits inside the picture).
qint64 MosaicPixels(const MosaicMask& mask);

} // namespace Tool
