#include "Commands.h"
#include "ProjectFolder.h"
#include "ToolSupport.h"

#include "StagewrightError.h"
#include "text/Cp932.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>
#include <new>

namespace {

// Raised for anything in the folder that cannot go into a project; the message names the place.
struct FolderError {
    QString message;
};

[[noreturn]] void Refuse(const QString& where, const QString& what) {
    throw FolderError{where.isEmpty() ? what : where + QStringLiteral(": ") + what};
}

class FolderReader {
public:
    explicit FolderReader(const QString& dir) : dir_(dir) {}

    void Read(Project& project, const QByteArray* passwordOverride);

private:
    QJsonObject ReadJson() const;
    QByteArray ReadFileBytes(const QString& where, const QString& name) const;
    void ReadSettings(const QJsonObject& settings, FileSettings& s, const QByteArray* password);
    void ReadStage(const QJsonObject& entry, int number, Stage& stage, const Project& project);

    static QByteArray Text(const QJsonObject& o, const QString& key, const QString& where);
    static int Choice(const QJsonObject& o, const QString& key, int count, const QString& where);
    static int32_t Integer(const QJsonValue& v, const QString& where);
    static QString Name(const QJsonValue& v, const QString& where);

    QDir dir_;
};

QJsonObject FolderReader::ReadJson() const {
    const QString name = ProjectFolder::ProjectJsonName();
    const QByteArray bytes = ReadFileBytes(QString(), name);
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (doc.isNull())
        Refuse(name, QStringLiteral("not JSON: %1 at byte offset %2")
                         .arg(parseError.errorString())
                         .arg(parseError.offset));
    if (!doc.isObject())
        Refuse(name, QStringLiteral("expected a JSON object"));
    return doc.object();
}

QByteArray FolderReader::ReadFileBytes(const QString& where, const QString& name) const {
    const QString prefix =
        where.isEmpty() ? name : where + QStringLiteral(" (") + name + QLatin1Char(')');
    QFile file(dir_.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        Refuse(prefix, QStringLiteral("cannot open it: %1").arg(file.errorString()));
    QByteArray bytes;
    try {
        bytes = file.readAll();
    } catch (const std::bad_alloc&) {
        Refuse(prefix, QStringLiteral("not enough memory to read it"));
    }
    if (file.error() != QFileDevice::NoError)
        Refuse(prefix, QStringLiteral("cannot read it: %1").arg(file.errorString()));
    return bytes;
}

QByteArray FolderReader::Text(const QJsonObject& o, const QString& key, const QString& where) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return {};
    QByteArray bytes;
    QString error;
    if (!ProjectFolder::TextFromJson(v, bytes, error))
        Refuse(where, error);
    return bytes;
}

int FolderReader::Choice(const QJsonObject& o, const QString& key, int count,
                         const QString& where) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined())
        return 0;
    const int32_t n = Integer(v, where);
    if (n < 0 || n >= count)
        Refuse(where, QStringLiteral("expected 0 to %1, found %2").arg(count - 1).arg(n));
    return n;
}

int32_t FolderReader::Integer(const QJsonValue& v, const QString& where) {
    const double d = v.toDouble(std::numeric_limits<double>::quiet_NaN());
    if (!v.isDouble() || std::floor(d) != d || d < std::numeric_limits<int32_t>::min() ||
        d > std::numeric_limits<int32_t>::max())
        Refuse(where, QStringLiteral("expected a whole number"));
    return int32_t(d);
}

QString FolderReader::Name(const QJsonValue& v, const QString& where) {
    if (!v.isString() || v.toString().isEmpty())
        Refuse(where, QStringLiteral("expected a file name"));
    return v.toString();
}

void FolderReader::ReadSettings(const QJsonObject& o, FileSettings& s, const QByteArray* password) {
    const auto at = [](const char* key) {
        return QStringLiteral("settings.") + QLatin1String(key);
    };
    s.SetRule(Choice(o, QStringLiteral("rule"), 3, at("rule")));
    const QJsonValue adult = o.value(QStringLiteral("adult"));
    if (!adult.isUndefined() && !adult.isBool())
        Refuse(at("adult"), QStringLiteral("expected true or false"));
    s.SetAdult(adult.toBool(false));
    s.SetAboutText(Text(o, QStringLiteral("aboutText"), at("aboutText")));
    s.SetUrl(Text(o, QStringLiteral("url"), at("url")));
    s.SetAppearTiming(Choice(o, QStringLiteral("appearTiming"), 2, at("appearTiming")));
    s.SetAppearPlace(Choice(o, QStringLiteral("appearPlace"), 2, at("appearPlace")));

    const QByteArray pass =
        password ? *password : Text(o, QStringLiteral("password"), at("password"));
    if (pass.size() > FileSettings::kMaxPasswordBytes)
        Refuse(password ? QStringLiteral("the password file") : at("password"),
               QStringLiteral("%1 bytes in CP932, at most %2 are allowed")
                   .arg(pass.size())
                   .arg(FileSettings::kMaxPasswordBytes));
    s.SetPassword(pass);

    const QJsonValue about = o.value(QStringLiteral("aboutPicture"));
    if (about.isUndefined() || about.isNull())
        return;
    const QString where = at("aboutPicture");
    const QString name = Name(about, where);
    const QByteArray jpeg = ReadFileBytes(where, name);
    try {
        if (!s.LoadAboutPicture(jpeg.constData(), jpeg.size(), s.AppearFlags()))
            Refuse(where + QStringLiteral(" (") + name + QLatin1Char(')'),
                   QStringLiteral("not a JPEG picture"));
    } catch (const StagewrightError& e) {
        Refuse(where + QStringLiteral(" (") + name + QLatin1Char(')'), e.Message());
    }
}

void FolderReader::ReadStage(const QJsonObject& o, int number, Stage& stage,
                             const Project& project) {
    const QString where = QStringLiteral("stage %1").arg(number);
    const QJsonValue picture = o.value(QStringLiteral("picture"));
    if (picture.isUndefined() || picture.isNull())
        Refuse(where, QStringLiteral("no picture: every stage needs one"));
    const QString name = Name(picture, where + QStringLiteral(" picture"));
    const QString pictureWhere = where + QStringLiteral(" picture (") + name + QLatin1Char(')');
    const QByteArray jpeg = ReadFileBytes(where + QStringLiteral(" picture"), name);
    try {
        if (!stage.LoadPicture(jpeg.constData(), jpeg.size()))
            Refuse(pictureWhere, QStringLiteral("not a JPEG picture"));
    } catch (const StagewrightError& e) {
        Refuse(pictureWhere, e.Message());
    }
    if (!project.FitsPictureSize(stage)) {
        const Rect& size = stage.GetPictureRect();
        const Rect& first = project.Stages.front()->GetPictureRect();
        Refuse(pictureWhere, QStringLiteral("it is %1 x %2 pixels, but stage 1 is %3 x %4")
                                 .arg(size.Width())
                                 .arg(size.Height())
                                 .arg(first.Width())
                                 .arg(first.Height()));
    }

    stage.SetStageText(Text(o, QStringLiteral("text"), where + QStringLiteral(" text")));

    const QJsonValue mosaic = o.value(QStringLiteral("mosaic"));
    if (!mosaic.isUndefined() && !mosaic.isNull()) {
        const QString maskName = Name(mosaic, where + QStringLiteral(" mosaic"));
        const QString maskWhere = where + QStringLiteral(" mosaic (") + maskName + QLatin1Char(')');
        const QByteArray png = ReadFileBytes(where + QStringLiteral(" mosaic"), maskName);
        QImage image;
        if (!image.loadFromData(png, "PNG"))
            Refuse(maskWhere, QStringLiteral("not a PNG picture"));
        QString error;
        if (!ProjectFolder::MaskFromImage(image, stage.Mask(), error))
            Refuse(maskWhere, error);
    }

    const QJsonValue actions = o.value(QStringLiteral("actions"));
    if (actions.isUndefined() || actions.isNull())
        return;
    if (!actions.isArray())
        Refuse(where + QStringLiteral(" actions"), QStringLiteral("expected an array"));
    int n = 0;
    for (const QJsonValue& a : actions.toArray()) {
        const QString at = where + QStringLiteral(" action text %1").arg(++n);
        if (!a.isObject())
            Refuse(at, QStringLiteral("expected an object"));
        const QJsonValue rect = a.toObject().value(QStringLiteral("rect"));
        if (!rect.isArray() || rect.toArray().size() != 4)
            Refuse(at + QStringLiteral(" rect"),
                   QStringLiteral("expected [left, top, right, bottom]"));
        const QJsonArray r = rect.toArray();
        const QString rectWhere = at + QStringLiteral(" rect");
        const Rect box{Integer(r.at(0), rectWhere), Integer(r.at(1), rectWhere),
                       Integer(r.at(2), rectWhere), Integer(r.at(3), rectWhere)};
        stage.AddLoadedAction(
            Text(a.toObject(), QStringLiteral("text"), at + QStringLiteral(" text")), box);
    }
}

void FolderReader::Read(Project& project, const QByteArray* passwordOverride) {
    const QJsonObject root = ReadJson();
    const QJsonValue settings = root.value(QStringLiteral("settings"));
    if (!settings.isUndefined() && !settings.isObject())
        Refuse(QStringLiteral("settings"), QStringLiteral("expected an object"));
    ReadSettings(settings.toObject(), project.Settings, passwordOverride);

    const QJsonValue stages = root.value(QStringLiteral("stages"));
    if (!stages.isArray())
        Refuse(QStringLiteral("stages"), QStringLiteral("expected an array of stages"));
    int number = 0;
    for (const QJsonValue& entry : stages.toArray()) {
        ++number;
        if (!entry.isObject())
            Refuse(QStringLiteral("stage %1").arg(number), QStringLiteral("expected an object"));
        auto stage = std::make_unique<Stage>();
        ReadStage(entry.toObject(), number, *stage, project);
        project.InsertStage(-1, std::move(stage));
    }
}

// The password file holds the password as UTF-8 text; one line end at its end is not part of it.
bool ReadPasswordFile(const QString& path, QByteArray& password, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: cannot open it: %2").arg(path, file.errorString());
        return false;
    }
    QByteArray utf8 = file.read(4096);
    if (utf8.endsWith("\r\n"))
        utf8.chop(2);
    else if (utf8.endsWith('\n'))
        utf8.chop(1);
    const QString text = QString::fromUtf8(utf8);
    if (text.contains(QChar(0))) {
        error = QStringLiteral("%1: the password holds a zero character").arg(path);
        return false;
    }
    const auto bytes = Cp932::FromQString(text);
    if (!bytes) {
        error = QStringLiteral("%1: the password holds a character that CP932 cannot hold (\"%2\")")
                    .arg(path, Cp932::FirstUnencodable(text));
        return false;
    }
    if (bytes->size() > FileSettings::kMaxPasswordBytes) {
        error = QStringLiteral("%1: the password is %2 bytes in CP932, at most %3 are allowed")
                    .arg(path)
                    .arg(bytes->size())
                    .arg(FileSettings::kMaxPasswordBytes);
        return false;
    }
    password = *bytes;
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

    if (!QDir(dir).exists()) {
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
    try {
        FolderReader(dir).Read(project, parser.isSet(passwordFile) ? &password : nullptr);
    } catch (const FolderError& e) {
        Tool::Err(QStringLiteral("%1: %2").arg(dir, e.message));
        return Tool::kExitFailed;
    }
    if (!Tool::CheckSavable(project, error) || !Tool::SaveProjectFile(out, project, error)) {
        Tool::Err(QStringLiteral("%1: %2").arg(out, error));
        return Tool::kExitFailed;
    }
    return Tool::kExitOk;
}
