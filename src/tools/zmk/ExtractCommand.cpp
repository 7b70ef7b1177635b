#include "Commands.h"
#include "ProjectFolder.h"
#include "ToolSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

bool WriteFile(const QDir& dir, const QString& name, const QByteArray& bytes, QString& error) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        error = QStringLiteral("cannot write %1: %2").arg(name, file.errorString());
        return false;
    }
    return true;
}

QByteArray PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

// Writes every file of the folder form into dir.
bool WriteFolder(const QDir& dir, const Project& project, bool includePassword, QString& error) {
    const FileSettings& s = project.Settings;
    QJsonObject settings{
        {QStringLiteral("rule"), s.Rules()},
        {QStringLiteral("adult"), s.Adult()},
        {QStringLiteral("aboutText"), ProjectFolder::TextToJson(s.AboutText())},
        {QStringLiteral("url"), ProjectFolder::TextToJson(s.URL())},
        {QStringLiteral("appearTiming"), s.AppearTiming()},
        {QStringLiteral("appearPlace"), s.AppearPlace()},
        {QStringLiteral("aboutPicture"), QJsonValue::Null},
    };
    if (includePassword)
        settings.insert(QStringLiteral("password"), ProjectFolder::TextToJson(s.Password()));
    if (!s.AboutJpeg().isEmpty()) {
        if (!WriteFile(dir, ProjectFolder::AboutPictureName(), s.AboutJpeg(), error))
            return false;
        settings.insert(QStringLiteral("aboutPicture"), ProjectFolder::AboutPictureName());
    }

    QJsonArray stages;
    for (size_t i = 0; i < project.Stages.size(); ++i) {
        const Stage& stage = *project.Stages[i];
        const int number = int(i) + 1;
        QJsonObject entry{{QStringLiteral("picture"), QJsonValue::Null},
                          {QStringLiteral("mosaic"), QJsonValue::Null},
                          {QStringLiteral("text"), ProjectFolder::TextToJson(stage.StageText())}};
        if (!stage.JpegData().isEmpty()) {
            const QString name = ProjectFolder::StagePictureName(number);
            if (!WriteFile(dir, name, stage.JpegData(), error))
                return false;
            entry.insert(QStringLiteral("picture"), name);
        }
        if (!stage.MosaicBounds().IsEmpty()) {
            const QString name = ProjectFolder::StageMaskName(number);
            const QByteArray png = PngBytes(ProjectFolder::MaskToImage(stage.Mask()));
            if (png.isEmpty()) {
                error = QStringLiteral("cannot encode %1").arg(name);
                return false;
            }
            if (!WriteFile(dir, name, png, error))
                return false;
            entry.insert(QStringLiteral("mosaic"), name);
        }
        QJsonArray actions;
        for (const auto& action : stage.ActionTexts()) {
            const Rect& r = action->GetRect();
            actions.append(QJsonObject{
                {QStringLiteral("rect"), QJsonArray{r.left, r.top, r.right, r.bottom}},
                {QStringLiteral("text"), ProjectFolder::TextToJson(action->GetText())}});
        }
        entry.insert(QStringLiteral("actions"), actions);
        stages.append(entry);
    }
    const QJsonObject root{{QStringLiteral("settings"), settings},
                           {QStringLiteral("stages"), stages}};
    return WriteFile(dir, ProjectFolder::ProjectJsonName(),
                     QJsonDocument(root).toJson(QJsonDocument::Indented), error);
}

int Finish(const Project& project, bool withPassword) {
    if (!withPassword && !project.Settings.Password().isEmpty())
        Tool::Err(QStringLiteral("the project's password was left out of %1 (give "
                                 "--include-password to keep it)")
                      .arg(ProjectFolder::ProjectJsonName()));
    return Tool::kExitOk;
}

} // namespace

int RunExtract(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes a project file as a folder: project.json (settings, texts, action texts, appear\n"
        "choices), each stage picture as its exact JPEG bytes, each stage's mosaic as a 1-bit\n"
        "PNG of the picture's size (white = mosaic) and the about picture. Texts are UTF-8 with\n"
        "\"\\n\" line ends where that keeps every byte, otherwise {\"hex\": ...}. DIR must not\n"
        "exist or be empty; it appears only when complete. The password is left out unless\n"
        "--include-password is given."));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The .zmk file."));
    parser.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("The folder to create."));
    const QCommandLineOption includePassword(
        QStringLiteral("include-password"),
        QStringLiteral("Write the password into project.json (in plain text)."));
    parser.addOption(includePassword);
    if (const int rc = Tool::ParseArguments(
            parser, args, QStringLiteral("zmk extract [--include-password] FILE DIR"), 2, 2);
        rc != Tool::kGoOn)
        return rc;
    const QString path = parser.positionalArguments().at(0);
    const QString dirPath = parser.positionalArguments().at(1);

    Project project;
    Tool::LoadFailure failure;
    if (!Tool::LoadProjectFile(path, project, failure)) {
        Tool::Err(QStringLiteral("%1: %2").arg(path, Tool::Describe(failure)));
        return Tool::kExitFailed;
    }

    // Absolute and clean, so that "." or "out/" have a real name and parent.
    const QFileInfo target(QDir::cleanPath(QDir::current().absoluteFilePath(dirPath)));
    if (target.exists() && !target.isDir()) {
        Tool::Err(QStringLiteral("%1 exists and is not a folder").arg(dirPath));
        return Tool::kExitFailed;
    }
    if (target.isDir() && !QDir(dirPath).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                 QDir::Hidden | QDir::System)) {
        Tool::Err(QStringLiteral("%1 exists and is not empty").arg(dirPath));
        return Tool::kExitFailed;
    }
    const QString parent = target.absolutePath();
    if (!QFileInfo(parent).isDir()) {
        Tool::Err(QStringLiteral("the folder %1 does not exist").arg(parent));
        return Tool::kExitFailed;
    }

    // Everything is written into a hidden folder beside DIR, which takes DIR's name at the end.
    QTemporaryDir work(QDir(parent).filePath(QStringLiteral(".zmk-extract-XXXXXX")));
    if (!work.isValid()) {
        Tool::Err(
            QStringLiteral("cannot create a folder in %1: %2").arg(parent, work.errorString()));
        return Tool::kExitFailed;
    }
    // QTemporaryDir makes a private folder; the result is an ordinary one.
    QFile::setPermissions(work.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                           QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
    QString error;
    const bool withPassword = parser.isSet(includePassword);
    if (!WriteFolder(QDir(work.path()), project, withPassword, error)) {
        Tool::Err(error);
        return Tool::kExitFailed;
    }
    if (target.isDir()) {
        // An empty folder that is already there (perhaps the current one) is filled file by
        // file; if a move fails, the files moved so far are taken out again.
        const QDir from(work.path());
        const QDir to(target.absoluteFilePath());
        QStringList moved;
        for (const QString& name : from.entryList(QDir::Files)) {
            if (!QFile::rename(from.filePath(name), to.filePath(name))) {
                for (const QString& done : std::as_const(moved))
                    QFile::remove(to.filePath(done));
                Tool::Err(QStringLiteral("cannot move %1 into %2").arg(name, dirPath));
                return Tool::kExitFailed;
            }
            moved << name;
        }
        return Finish(project, withPassword);
    }
    if (!QDir().rename(work.path(), target.absoluteFilePath())) {
        Tool::Err(QStringLiteral("cannot create %1").arg(dirPath));
        return Tool::kExitFailed;
    }
    work.setAutoRemove(false);
    return Finish(project, withPassword);
}
