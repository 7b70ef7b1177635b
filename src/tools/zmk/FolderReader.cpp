/*
 * Builds a Project from a folder's project.json and the pictures and masks it names, with file
 * contents fetched through the Files interface, so that a folder held in memory works as well.
 * Read is the entry: it runs ReadFolder, which checks the root object, fills in the settings and
 * then makes the stages one by one in the order of the list. The helpers do not return errors but
 * throw a Refusal that says where the fault is, and Read turns it into a failed Outcome.
 * PasswordFromFileBytes stands apart: it turns a password file's contents into the CP932 bytes
 * that a caller can hand to Read in place of the password in project.json.
 */
#include "FolderReader.h"

#include "ProjectFolder.h"

#include "NewStage.h"
#include "stage/JpegPicture.h"
#include "text/Cp932.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace FolderReader {

namespace {

// Thrown from wherever the reading is, caught by Read: never past it.
struct Refusal {
    QString reason;
};

// Being noreturn, it lets callers use a value right after its check without an else or a dummy
// return. An empty `where` leaves the reason alone; otherwise the two are joined, as in
// "settings.rule: expected 0 to 2, found 5".
[[noreturn]] void Refuse(const QString& where, const QString& what) {
    throw Refusal{where.isEmpty() ? what : where + QStringLiteral(": ") + what};
}

// Covers the C0 range, DEL and the C1 range 0x80 to 0x9F, so tabs and line ends count too. Names
// and the password file's text share this test.
bool IsControl(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

// Names come from project.json, which may come from anyone: they must stay inside the folder.
void CheckName(const QString& name, const QString& where) {
    for (const QChar c : name)
        if (IsControl(c))
            Refuse(where, QStringLiteral("the name holds a control character"));
    if (name.startsWith(QLatin1Char('/')))
        Refuse(where, QStringLiteral("the name is an absolute path; it must name a file inside "
                                     "the folder"));
    // The depth below the folder after each part; "." and empty parts leave it as it is, so "a//b"
    // counts like "a/b".
    int depth = 0;
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            --depth;
        else if (part != QLatin1String("."))
            ++depth;
        // Tested after each part, not once at the end: "a/../../b" goes 1, 0, -1 and would be back
        // at 0 by its last part, although it left the folder on the way. "a/../b" goes 1, 0, 1 and
        // passes.
        if (depth < 0)
            Refuse(where, QStringLiteral("the name leads out of the folder"));
    }
}

// A key that build does not know is most likely a misspelt one whose value would be lost.
void RefuseUnknownKeys(const QJsonObject& o, std::initializer_list<const char*> known,
                       const QString& where) {
    // Keys are compared exactly, case included, and the first unknown one ends the reading. An
    // object without keys passes, as keys that must be there are checked by the callers.
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        bool found = false;
        for (const char* key : known)
            found = found || it.key() == QLatin1String(key);
        if (!found)
            Refuse(where, QStringLiteral("unknown key \"%1\"").arg(it.key()));
    }
}

// The one way to a file that project.json names: the name is checked before `files` sees it.
// `maxBytes` is passed on, so keeping to the limit is up to the Files implementation.
QByteArray ReadNamed(Files& files, const QString& where, const QString& name, qint64 maxBytes) {
    CheckName(name, where);
    QByteArray bytes;
    if (const Outcome read = files.Read(name, maxBytes, bytes); !read)
        Refuse(where + QStringLiteral(" (") + name + QLatin1Char(')'),
               QStringLiteral("cannot open it: %1").arg(read.reason));
    return bytes;
}

// A missing key and an explicit null both give empty bytes; any other value must satisfy
// TextFromJson or the reading ends.
QByteArray Text(const QJsonObject& o, const QString& key, const QString& where) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return {};
    QByteArray bytes;
    if (const Outcome taken = ProjectFolder::TextFromJson(v, bytes); !taken)
        Refuse(where, taken.reason);
    return bytes;
}

// JSON numbers arrive as doubles, so 3.0 is taken as 3 while 3.5 is refused. Anything that is not
// a number becomes NaN, which no comparison here can mistake for a value.
int32_t Integer(const QJsonValue& v, const QString& where) {
    const double d = v.toDouble(std::numeric_limits<double>::quiet_NaN());
    if (!v.isDouble() || std::floor(d) != d || d < std::numeric_limits<int32_t>::min() ||
        d > std::numeric_limits<int32_t>::max())
        Refuse(where, QStringLiteral("expected a whole number"));
    // The range check must come before this cast: converting a double that does not fit into an
    // int32_t is undefined behaviour.
    return int32_t(d);
}

// A coordinate of an action text: the file holds 16 bits unsigned.
int32_t Coordinate(const QJsonValue& v, const QString& where) {
    const double d = v.toDouble(std::numeric_limits<double>::quiet_NaN());
    if (!v.isDouble() || std::floor(d) != d)
        Refuse(where, QStringLiteral("expected a whole number"));
    // A separate message from the one above, so that 70000 is reported as out of range and not as
    // something other than a whole number. The 'f' format with no decimals keeps large values out
    // of exponent notation.
    if (d < 0 || d > 65535)
        Refuse(where, QStringLiteral("%1 is outside 0 to 65535").arg(d, 0, 'f', 0));
    return int32_t(d);
}

// Picks one of `count` numbered choices: with a count of 3, the values 0, 1 and 2 pass. A missing
// key means 0, but null is not "missing" here and is refused by Integer.
int Choice(const QJsonObject& o, const QString& key, int count, const QString& where) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined())
        return 0;
    const int32_t n = Integer(v, where);
    if (n < 0 || n >= count)
        Refuse(where, QStringLiteral("expected 0 to %1, found %2").arg(count - 1).arg(n));
    return n;
}

// Only asks for a non-empty string; the rules for the path itself are applied later by ReadNamed.
QString Name(const QJsonValue& v, const QString& where) {
    if (!v.isString() || v.toString().isEmpty())
        Refuse(where, QStringLiteral("expected a file name"));
    return v.toString();
}

QJsonObject ReadJson(Files& files) {
    const QString name = ProjectFolder::ProjectJsonName();
    QByteArray bytes;
    if (const Outcome read = files.Read(name, kMaxProjectJsonBytes, bytes); !read)
        Refuse(name, QStringLiteral("cannot open it: %1").arg(read.reason));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    // A null document means that parsing failed. A top-level array parses well and is turned away
    // by the next check instead.
    if (doc.isNull())
        Refuse(name, QStringLiteral("not JSON: %1 at byte offset %2")
                         .arg(parseError.errorString())
                         .arg(parseError.offset));
    if (!doc.isObject())
        Refuse(name, QStringLiteral("expected a JSON object"));
    return doc.object();
}

// `password`, when not null, takes the place of the one in project.json, and `notes`, when not
// null, collects remarks on values that are dropped. An empty object `o` is fine and gives every
// setting its default.
void ReadSettings(Files& files, const QJsonObject& o, FileSettings& s, const QByteArray* password,
                  QStringList* notes) {
    const auto at = [](const char* key) {
        return QStringLiteral("settings.") + QLatin1String(key);
    };
    RefuseUnknownKeys(o,
                      {"rule", "adult", "aboutText", "url", "password", "appearTiming",
                       "appearPlace", "aboutPicture"},
                      QStringLiteral("settings"));
    s.SetRule(Choice(o, QStringLiteral("rule"), 3, at("rule")));
    const QJsonValue adult = o.value(QStringLiteral("adult"));
    // Unlike the texts, null is refused here: only a missing key falls back to false.
    if (!adult.isUndefined() && !adult.isBool())
        Refuse(at("adult"), QStringLiteral("expected true or false"));
    s.SetAdult(adult.toBool(false));
    s.SetAboutText(Text(o, QStringLiteral("aboutText"), at("aboutText")));
    s.SetUrl(Text(o, QStringLiteral("url"), at("url")));
    s.SetAppearTiming(Choice(o, QStringLiteral("appearTiming"), 2, at("appearTiming")));
    s.SetAppearPlace(Choice(o, QStringLiteral("appearPlace"), 2, at("appearPlace")));

    QByteArray pass;
    // Tested by pointer, not by content: a given password that is empty still wins, and the one in
    // project.json is then not even decoded.
    if (password) {
        pass = *password;
    } else {
        const QJsonValue v = o.value(QStringLiteral("password"));
        if (!v.isUndefined() && !v.isNull())
            if (const Outcome taken = ProjectFolder::SecretFromJson(v, pass); !taken)
                Refuse(at("password"), taken.reason);
    }
    // Both sources meet the same limit, counted in CP932 bytes; only the place named in the
    // message differs.
    if (pass.size() > FileSettings::kMaxPasswordBytes)
        Refuse(password ? QStringLiteral("the password file") : at("password"),
               QStringLiteral("%1 bytes in CP932, at most %2 are allowed")
                   .arg(pass.size())
                   .arg(FileSettings::kMaxPasswordBytes));
    s.SetPassword(pass);

    const QJsonValue about = o.value(QStringLiteral("aboutPicture"));
    if (about.isUndefined() || about.isNull()) {
        // The file keeps both choices with the about picture alone.
        if (notes && s.AppearTiming() != 0)
            notes->append(at("appearTiming") +
                          QStringLiteral(": ignored, the file keeps it only with an about "
                                         "picture and there is none"));
        // Only a choice other than 0 is worth a note, since 0 is also what a missing key gives.
        if (notes && s.AppearPlace() != 0)
            notes->append(at("appearPlace") +
                          QStringLiteral(": ignored, the file keeps it only with an about "
                                         "picture and there is none"));
        return;
    }
    const QString where = at("aboutPicture");
    const QString name = Name(about, where);
    const QByteArray jpeg = ReadNamed(files, where, name, kMaxAboutJpegBytes);
    const QString named = where + QStringLiteral(" (") + name + QLatin1Char(')');
    // AppearFlags is read here, so SetAppearTiming and SetAppearPlace must have run before this
    // point.
    if (const Outcome loaded = s.LoadAboutPicture(jpeg.constData(), jpeg.size(), s.AppearFlags());
        !loaded)
        Refuse(named, loaded.reason);
}

// `stage` must already have its picture, because the mask it holds gives the size that the PNG has
// to match.
void ReadMask(Files& files, const QString& where, const QString& name, Stage& stage) {
    const QByteArray png = ReadNamed(files, where, name, kMaxMaskBytes);
    const QString named = where + QStringLiteral(" (") + name + QLatin1Char(')');
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    // Taken without decoding the pixels; an invalid size means that the reader could make nothing
    // of the data.
    const QSize size = reader.size();
    if (!size.isValid())
        Refuse(named, QStringLiteral("not a PNG picture"));
    const MosaicMask& mask = stage.Mask();
    // Checked on the header, before any pixel is decoded.
    if (size.width() != mask.Width() || size.height() != mask.Height())
        Refuse(named, QStringLiteral("it is %1 x %2 pixels, the picture %3 x %4")
                          .arg(size.width())
                          .arg(size.height())
                          .arg(mask.Width())
                          .arg(mask.Height()));
    // Qt's reader caps its rasters at 128 MiB unless told otherwise, which refuses the masks of
    // pictures above 32 mebipixels; the cap that matters is the picture's, which the size check
    // above already applied. Four bytes a pixel: the reader may unpack into 32-bit pixels.
    QImageReader::setAllocationLimit(int((kMaxPicturePixels * 4) >> 20));
    // The limit just set is static in QImageReader, so it stays in force for other readers in the
    // process after this function returns.
    QImage image;
    if (!reader.read(&image))
        Refuse(named, QStringLiteral("not a readable PNG picture: %1").arg(reader.errorString()));
    // Filled apart from the stage, whose own mask is replaced only once the whole image has been
    // accepted.
    MosaicMask read(mask.Width(), mask.Height());
    if (const Outcome taken = ProjectFolder::MaskFromImage(image, read); !taken)
        Refuse(named, taken.reason);
    stage.ReplaceMask(std::move(read));
}

// `number` counts from 1 and serves only the messages. The stage belongs to `made` until it is
// returned, so a Refusal on the way frees the half-built stage.
std::unique_ptr<Stage> ReadStage(Files& files, const QJsonObject& o, int number,
                                 const Project& project) {
    const QString where = QStringLiteral("stage %1").arg(number);
    RefuseUnknownKeys(o, {"picture", "mosaic", "text", "actions"}, where);
    const QJsonValue pictureName = o.value(QStringLiteral("picture"));
    if (pictureName.isUndefined() || pictureName.isNull())
        Refuse(where, QStringLiteral("no picture: every stage needs one"));
    const QString name = Name(pictureName, where + QStringLiteral(" picture"));
    const QString pictureWhere = where + QStringLiteral(" picture (") + name + QLatin1Char(')');
    std::unique_ptr<Stage> made;
    // The name goes in unadorned `where` here because ReadNamed adds it itself; `pictureWhere`,
    // with the name, is for faults found in the JPEG afterwards.
    const Outcome picture = NewStage::FromJpeg(
        ReadNamed(files, where + QStringLiteral(" picture"), name, kMaxStageJpegBytes), project,
        made);
    if (!picture)
        Refuse(pictureWhere, picture.reason);
    Stage& stage = *made;

    stage.SetStageText(Text(o, QStringLiteral("text"), where + QStringLiteral(" text")));

    const QJsonValue mosaic = o.value(QStringLiteral("mosaic"));
    if (!mosaic.isUndefined() && !mosaic.isNull()) {
        const QString maskWhere = where + QStringLiteral(" mosaic");
        // Comes after FromJpeg, since the mask is measured against the stage made from the
        // picture.
        ReadMask(files, maskWhere, Name(mosaic, maskWhere), stage);
    }

    const QJsonValue actions = o.value(QStringLiteral("actions"));
    if (actions.isUndefined() || actions.isNull())
        return made;
    if (!actions.isArray())
        Refuse(where + QStringLiteral(" actions"), QStringLiteral("expected an array"));
    int n = 0;
    for (const QJsonValue& a : actions.toArray()) {
        const QString at = where + QStringLiteral(" action text %1").arg(++n);
        if (!a.isObject())
            Refuse(at, QStringLiteral("expected an object"));
        RefuseUnknownKeys(a.toObject(), {"rect", "text"}, at);
        const QJsonValue rect = a.toObject().value(QStringLiteral("rect"));
        const QString rectWhere = at + QStringLiteral(" rect");
        // With exactly four elements made sure of, the indices 0 to 3 below cannot run past the
        // array.
        if (!rect.isArray() || rect.toArray().size() != 4)
            Refuse(rectWhere, QStringLiteral("expected [left, top, right, bottom]"));
        const QJsonArray r = rect.toArray();
        const auto side = [&](int i, const char* field) {
            return Coordinate(r.at(i), rectWhere + QLatin1Char(' ') + QLatin1String(field));
        };
        // Braces evaluate their items from left to right, so with several bad sides the first in
        // file order is reported, for example "stage 2 action text 1 rect left: expected a whole
        // number".
        const Rect box{side(0, "left"), side(1, "top"), side(2, "right"), side(3, "bottom")};
        stage.AddLoadedAction(
            Text(a.toObject(), QStringLiteral("text"), at + QStringLiteral(" text")), box);
    }
    return made;
}

// Fills `project` step by step and does not undo anything when a later step refuses.
void ReadFolder(Files& files, Project& project, const QByteArray* password, QStringList* notes) {
    const QJsonObject root = ReadJson(files);
    RefuseUnknownKeys(root, {"settings", "stages"}, ProjectFolder::ProjectJsonName());
    const QJsonValue stages = root.value(QStringLiteral("stages"));
    // The key must be present, but an empty array is accepted and gives a project without stages
    // from this file.
    if (!stages.isArray())
        Refuse(QStringLiteral("stages"), QStringLiteral("expected an array of stages"));
    const QJsonArray list = stages.toArray();
    // Before any picture is read: a project file cannot hold more.
    if (list.size() > kMaxStages)
        Refuse(QStringLiteral("stages"),
               QStringLiteral("%1 stages, a project file holds at most %2")
                   .arg(list.size())
                   .arg(kMaxStages));

    const QJsonValue settings = root.value(QStringLiteral("settings"));
    if (!settings.isUndefined() && !settings.isObject())
        Refuse(QStringLiteral("settings"), QStringLiteral("expected an object"));
    // A missing "settings" turns into an empty object here and so takes the defaults, while null
    // was refused above. This runs before the stages because ReadStage is handed the project.
    ReadSettings(files, settings.toObject(), project.Settings, password, notes);

    int number = 0;
    for (const QJsonValue& entry : list) {
        ++number;
        if (!entry.isObject())
            Refuse(QStringLiteral("stage %1").arg(number), QStringLiteral("expected an object"));
        project.InsertStage(-1, ReadStage(files, entry.toObject(), number, project));
    }
}

} // namespace

Outcome MemoryFolder::Read(const QString& name, qint64 maxBytes, QByteArray& bytes) {
    const auto refuse = [](const QString& reason) {
        return Outcome::Failed(Outcome::Failure::CannotOpen, reason);
    };
    // The name is brought to its clean form before the lookup, so "a/./b.png" and "a//b.png" both
    // find "a/b.png". The keys of `files` must therefore be stored in that form.
    const auto it = files.constFind(QDir::cleanPath(name));
    if (it == files.constEnd())
        return refuse(QStringLiteral("No such file or directory"));
    // A file of exactly `maxBytes` is still accepted. On both failures `bytes` keeps what it held.
    if (it->size() > maxBytes)
        return refuse(QStringLiteral("it is %1 bytes, more than the %2 allowed")
                          .arg(it->size())
                          .arg(maxBytes));
    bytes = *it;
    return {};
}

// After a failure `project` may already hold settings and some stages, so the caller should not go
// on to use it as a complete one. Other exceptions, such as std::bad_alloc, pass through to the
// caller.
Outcome Read(Files& files, Project& project, const QByteArray* password, QStringList* notes) {
    try {
        ReadFolder(files, project, password, notes);
    } catch (const Refusal& refused) {
        // Files that cannot be opened end up as BadInput too; their own reason lives on in the
        // text.
        return Outcome::Failed(Outcome::Failure::BadInput, refused.reason);
    }
    return {};
}

Outcome PasswordFromFileBytes(const QByteArray& bytes, QByteArray& password) {
    const auto refuse = [](const QString& reason) {
        return Outcome::Failed(Outcome::Failure::BadInput, reason);
    };
    QByteArray utf8 = bytes;
    // The pair is tried first, as chopping only the "\n" would leave a "\r" behind for the control
    // check to refuse. Just one line end goes: "abc\r\n" becomes "abc", but "abc\n\n" keeps a "\n"
    // and is refused below.
    if (utf8.endsWith("\r\n"))
        utf8.chop(2);
    else if (utf8.endsWith('\n') || utf8.endsWith('\r'))
        utf8.chop(1);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(utf8);
    // Can only be asked after decoding: the decoder does not stop at bad bytes but records that it
    // met them.
    if (decoder.hasError())
        return refuse(QStringLiteral("the password file is not UTF-8 text"));
    for (const QChar c : text) {
        if (IsControl(c))
            return refuse(QStringLiteral("the password holds a control character (only one "
                                         "line end at its end is allowed)"));
    }
    const auto cp932 = Cp932::FromQString(text);
    if (!cp932)
        return refuse(QStringLiteral("the password holds a character that CP932 cannot hold"));
    // The limit counts bytes after conversion, neither characters nor UTF-8 bytes: a hiragana
    // letter takes three bytes in the file but two in CP932.
    if (cp932->size() > FileSettings::kMaxPasswordBytes)
        return refuse(QStringLiteral("the password is %1 bytes in CP932, at most %2 are allowed")
                          .arg(cp932->size())
                          .arg(FileSettings::kMaxPasswordBytes));
    // Written only once all checks have passed, so a failure leaves the caller's `password` as it
    // was.
    password = *cp932;
    return {};
}

} // namespace FolderReader
