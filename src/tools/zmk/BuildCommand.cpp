/*
 * Turns a folder into a project file in two stages: the whole folder is first read into a Project
 * in memory, and only a complete one is passed on to be saved. Each check before that returns the
 * failure status, so a bad folder or password file never gets as far as OUT.
 */
#include "Commands.h"
#include "FolderReader.h"
#include "ToolSupport.h"

#include "files/NativePath.h"
#include "files/WholeFile.h"

#include <QDir>

namespace {

// Fails either in reading, where the size limit applies and the reason gets a prefix, or in
// turning the bytes into a password, whose reason is passed on as it is.
Outcome ReadPasswordFile(const QString& path, QByteArray& password) {
    QByteArray bytes;
    if (Outcome read = WholeFile::Read(path, bytes, FolderReader::kMaxPasswordFileBytes); !read) {
        read.reason = QStringLiteral("cannot open it: %1").arg(read.reason);
        return read;
    }
    return FolderReader::PasswordFromFileBytes(bytes, password);
}

} // namespace

int RunBuild(const QStringList& args) {
    QCommandLineParser parser;
    const QString description = QStringLiteral(
        "Builds a project file from a folder written by extract. Every picture must be a JPEG\n"
        "of the first stage's size, every mask a PNG of its picture's size, and every text\n"
        "must fit CP932; otherwise nothing is written. OUT is written aside and replaced only\n"
        "when complete.");
    const QCommandLineOption passwordFile(
        QStringLiteral("password-file"),
        QStringLiteral("Take the password from this file (UTF-8 text, at most 8 bytes in CP932) "
                       "instead of project.json."),
        QStringLiteral("FILE"));
    parser.addOption(passwordFile);
    QStringList given;
    if (const int rc = Tool::ParseCommand(
            parser, args, description,
            {{QStringLiteral("DIR"), QStringLiteral("The folder.")},
             {QStringLiteral("OUT"), QStringLiteral("The .zmk file to write.")}},
            QStringLiteral("zmk build [--password-file FILE] DIR OUT"), given);
        rc != Tool::kGoOn)
        return rc;
    // Relies on ParseCommand having filled given with both arguments whenever it returns kGoOn.
    const QString& dir = given.at(0);
    const QString& out = given.at(1);

    if (!NativePath::IsFolder(dir)) {
        Tool::Err(QStringLiteral("%1: no such folder").arg(dir));
        return Tool::kExitFailed;
    }
    QByteArray password;
    if (parser.isSet(passwordFile)) {
        const QString path = parser.value(passwordFile);
        if (const Outcome taken = ReadPasswordFile(path, password); !taken) {
            Tool::SayFailure(path, taken);
            return Tool::kExitFailed;
        }
    }

    Project project;
    FolderReader::DiskFiles folder(dir);
    QStringList notes;
    // The pointer depends on the option, not on the password's content, so an empty password from
    // the file still differs from no option at all, which passes null.
    if (const Outcome read = FolderReader::Read(
            folder, project, parser.isSet(passwordFile) ? &password : nullptr, &notes);
        !read) {
        Tool::SayFailure(dir, read);
        return Tool::kExitFailed;
    }
    // Notes do not fail the build; they are printed before saving, so they appear even when the
    // save fails.
    for (const QString& note : notes)
        Tool::Err(QStringLiteral("%1: %2").arg(dir, note));
    return Tool::SaveProjectFileOrSay(out, project) ? Tool::kExitOk : Tool::kExitFailed;
}
