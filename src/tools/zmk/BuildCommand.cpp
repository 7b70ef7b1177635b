#include "Commands.h"
#include "FolderReader.h"
#include "ToolSupport.h"

#include "files/NativePath.h"
#include "files/WholeFile.h"

#include <QDir>

namespace {

bool ReadPasswordFile(const QString& path, QByteArray& password, QString& error) {
    QByteArray bytes;
    if (const Outcome read = WholeFile::Read(path, bytes, FolderReader::kMaxPasswordFileBytes);
        !read) {
        error = QStringLiteral("%1: cannot open it: %2").arg(path, read.reason);
        return false;
    }
    if (const Outcome taken = FolderReader::PasswordFromFileBytes(bytes, password); !taken) {
        error = QStringLiteral("%1: %2").arg(path, taken.reason);
        return false;
    }
    return true;
}

} // namespace

int RunBuild(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Builds a project file from a folder written by extract. Every picture must be a JPEG\n"
        "of the first stage's size, every mask a PNG of its picture's size, and every text\n"
        "must fit CP932; otherwise nothing is written. OUT is written aside and replaced only\n"
        "when complete."));
    parser.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("The folder."));
    parser.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("The .zmk file to write."));
    const QCommandLineOption passwordFile(
        QStringLiteral("password-file"),
        QStringLiteral("Take the password from this file (UTF-8 text, at most 8 bytes in CP932) "
                       "instead of project.json."),
        QStringLiteral("FILE"));
    parser.addOption(passwordFile);
    if (const int rc = Tool::ParseArguments(
            parser, args, QStringLiteral("zmk build [--password-file FILE] DIR OUT"), 2, 2);
        rc != Tool::kGoOn)
        return rc;
    const QString dir = parser.positionalArguments().at(0);
    const QString out = parser.positionalArguments().at(1);

    if (!NativePath::IsFolder(dir)) {
        Tool::Err(QStringLiteral("%1: no such folder").arg(dir));
        return Tool::kExitFailed;
    }
    QByteArray password;
    QString error;
    if (parser.isSet(passwordFile) &&
        !ReadPasswordFile(parser.value(passwordFile), password, error)) {
        Tool::Err(error);
        return Tool::kExitFailed;
    }

    Project project;
    FolderReader::DiskFolder folder(dir);
    QStringList notes;
    if (const Outcome read = FolderReader::Read(
            folder, project, parser.isSet(passwordFile) ? &password : nullptr, &notes);
        !read) {
        Tool::Err(QStringLiteral("%1: %2").arg(dir, read.reason));
        return Tool::kExitFailed;
    }
    for (const QString& note : notes)
        Tool::Err(QStringLiteral("%1: %2").arg(dir, note));
    return Tool::SaveProjectFileOrSay(out, project) ? Tool::kExitOk : Tool::kExitFailed;
}
