#include "Commands.h"
#include "ProjectFolder.h"
#include "ToolSupport.h"
#include "files/NativePath.h"
#include "files/SystemReason.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <dirent.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// What extract has made so far, removed when it fails or a signal ends it part way. Everything
// is laid out before the first file is written and only read afterwards, so the signal handler
// can walk it with calls that are safe there (unlink, rmdir).
struct Leftovers {
    std::vector<std::string> workFiles;   // every file extract may write, in the work folder
    std::vector<std::string> targetFiles; // the same names in the target folder, same order
    std::string workFolder;
    std::atomic<int> moved{0}; // targetFiles[0 .. moved) are ours
    volatile sig_atomic_t armed = 0;
};
Leftovers leftovers;

void RemoveLeftovers() {
    for (const std::string& f : leftovers.workFiles)
        ::unlink(f.c_str());
    const int moved = leftovers.moved.load();
    for (int i = 0; i < moved; ++i)
        ::unlink(leftovers.targetFiles[size_t(i)].c_str());
    ::rmdir(leftovers.workFolder.c_str());
}

extern "C" void RemoveLeftoversAndDie(int signal) {
    if (leftovers.armed)
        RemoveLeftovers();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Armed from the first file written to the last; a failure or a signal in between removes all.
class LeftoverGuard {
public:
    LeftoverGuard() {
        leftovers.armed = 1;
        struct sigaction action {};
        action.sa_handler = RemoveLeftoversAndDie;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(kEndingSignals); ++i)
            ::sigaction(kEndingSignals[i], &action, &previous_[i]);
    }
    ~LeftoverGuard() {
        if (leftovers.armed)
            RemoveLeftovers();
        leftovers.armed = 0;
        for (size_t i = 0; i < std::size(kEndingSignals); ++i)
            ::sigaction(kEndingSignals[i], &previous_[i], nullptr);
    }
    // Everything is in place: nothing is to be removed any more.
    void Keep() { leftovers.armed = 0; }

private:
    struct sigaction previous_[std::size(kEndingSignals)] {};
};

// A new file; QFile would take a write that the system accepts only in part without a reason.
bool WriteFile(const QDir& dir, const QString& name, const QByteArray& bytes, QString& error,
               mode_t mode = 0666) {
    const QByteArray path = NativePath::ToBytes(dir.filePath(name));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        error = QStringLiteral("cannot create %1: %2").arg(name, SystemReason());
        return false;
    }
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = QStringLiteral("cannot write %1: %2").arg(name, SystemReason());
            ::close(fd);
            return false;
        }
        p += n;
        left -= n;
    }
    if (::close(fd) != 0) {
        error = QStringLiteral("cannot write %1: %2").arg(name, SystemReason());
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
    // Only its owner may read a password.
    return WriteFile(dir, ProjectFolder::ProjectJsonName(),
                     QJsonDocument(root).toJson(QJsonDocument::Indented), error,
                     includePassword ? 0600 : 0666);
}

// Every name WriteFolder may use, project.json last.
QStringList FolderNames(const Project& project) {
    QStringList names{ProjectFolder::AboutPictureName()};
    for (size_t i = 0; i < project.Stages.size(); ++i) {
        names << ProjectFolder::StagePictureName(int(i) + 1)
              << ProjectFolder::StageMaskName(int(i) + 1);
    }
    names << ProjectFolder::ProjectJsonName();
    return names;
}

std::string PathBytes(const QDir& dir, const QString& name) {
    return NativePath::ToBytes(dir.filePath(name)).toStdString();
}

// Work folders are named after their process, ".zmk-extract-PID-XXXXXX", and locked by it for
// as long as it runs; the lock goes with the process however it ends, SIGKILL included.
const QString kWorkPrefix = QStringLiteral(".zmk-extract-");

// Keeps the work folder locked until the process ends: the descriptor is never closed.
void LockWorkFolder(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        ::flock(fd, LOCK_EX | LOCK_NB);
}

// A work folder whose process is gone: its process does not run here and nothing holds its
// lock (a process on another machine sharing the folder would). dir is the folder holding it.
bool IsStaleWorkFolder(int dir, const char* name) {
    const QByteArray prefix = kWorkPrefix.toLatin1();
    if (std::strncmp(name, prefix.constData(), size_t(prefix.size())) != 0)
        return false;
    const char* digits = name + prefix.size();
    char* end = nullptr;
    errno = 0;
    const long long pid = std::strtoll(digits, &end, 10);
    if (end == digits || *end != '-' || errno != 0 || pid <= 0 || pid == ::getpid() ||
        pid != static_cast<pid_t>(pid))
        return false;
    if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
        return false;
    const int fd = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool unlocked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return unlocked;
}

// Removes the work folders that extracts killed part way left in folder. They hold only the
// files extract writes, so only files are removed from them; anything else keeps its folder.
void RemoveStaleWorkFolders(const QString& folder) {
    DIR* listing = ::opendir(NativePath::ToBytes(folder).constData());
    if (!listing)
        return;
    const int dir = ::dirfd(listing);
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(listing))
        if (IsStaleWorkFolder(dir, entry->d_name))
            stale.emplace_back(entry->d_name);
    for (const std::string& name : stale) {
        const int work = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (work < 0)
            continue;
        if (DIR* files = ::fdopendir(work)) {
            std::vector<std::string> names;
            while (const dirent* entry = ::readdir(files))
                names.emplace_back(entry->d_name);
            for (const std::string& file : names)
                ::unlinkat(work, file.c_str(), 0); // folders, "." and ".." stay
            ::closedir(files);
        } else {
            ::close(work);
        }
        ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
    }
    ::closedir(listing);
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
    const QString description = QStringLiteral(
        "Writes a project file as a folder: project.json (settings, texts, action texts, appear\n"
        "choices), each stage picture as its exact JPEG bytes, each stage's mosaic as a 1-bit\n"
        "PNG of the picture's size (white = mosaic) and the about picture. Texts are UTF-8 with\n"
        "\"\\n\" line ends where that keeps every byte, otherwise {\"hex\": ...}. DIR must not\n"
        "exist or be empty; it appears only when complete. The password is left out unless\n"
        "--include-password is given.");
    const QCommandLineOption includePassword(
        QStringLiteral("include-password"),
        QStringLiteral("Write the password into project.json (in plain text)."));
    parser.addOption(includePassword);
    QStringList given;
    if (const int rc = Tool::ParseCommand(
            parser, args, description,
            {{QStringLiteral("FILE"), QStringLiteral("The .zmk file.")},
             {QStringLiteral("DIR"), QStringLiteral("The folder to create.")}},
            QStringLiteral("zmk extract [--include-password] FILE DIR"), given);
        rc != Tool::kGoOn)
        return rc;
    const QString& path = given.at(0);
    const QString& dirPath = given.at(1);

    Project project;
    if (!Tool::LoadProjectFileOrSay(path, project))
        return Tool::kExitFailed;

    // Absolute and clean, so that "." or "out/" have a real name and parent.
    const QFileInfo target(NativePath::Absolute(dirPath));
    if (target.exists() && !target.isDir()) {
        Tool::Err(QStringLiteral("%1 exists and is not a folder").arg(dirPath));
        return Tool::kExitFailed;
    }
    if (target.isDir())
        RemoveStaleWorkFolders(target.absoluteFilePath());
    if (target.isDir() && !QDir(dirPath).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                 QDir::Hidden | QDir::System)) {
        Tool::Err(QStringLiteral("%1 exists and is not empty").arg(dirPath));
        return Tool::kExitFailed;
    }
    const QString parent = target.absolutePath();
    if (!NativePath::IsFolder(parent)) {
        Tool::Err(QStringLiteral("the folder %1 does not exist").arg(parent));
        return Tool::kExitFailed;
    }

    // Everything is written into a hidden folder, beside DIR when it is new (it then takes DIR's
    // name at the end) or inside DIR when DIR is there already (its parent may be read-only).
    const bool fillExisting = target.isDir();
    const QString home = fillExisting ? target.absoluteFilePath() : parent;
    if (!fillExisting)
        RemoveStaleWorkFolders(home);
    QByteArray workTemplate = NativePath::ToBytes(
        QDir(home).filePath(kWorkPrefix + QString::number(::getpid()) + QStringLiteral("-XXXXXX")));
    if (!::mkdtemp(workTemplate.data())) {
        Tool::Err(QStringLiteral("cannot create a folder in %1: %2").arg(home, SystemReason()));
        return Tool::kExitFailed;
    }
    LockWorkFolder(workTemplate);
    const QDir work(NativePath::FromBytes(workTemplate));
    const QDir to(target.absoluteFilePath());
    const QStringList names = FolderNames(project);
    leftovers.workFolder = workTemplate.toStdString();
    leftovers.workFiles.clear();
    leftovers.targetFiles.clear();
    for (const QString& name : names) {
        leftovers.workFiles.push_back(PathBytes(work, name));
        leftovers.targetFiles.push_back(PathBytes(to, name));
    }
    leftovers.moved = 0;
    LeftoverGuard guard;

    QString error;
    const bool withPassword = parser.isSet(includePassword);
    if (!WriteFolder(work, project, withPassword, error)) {
        Tool::Err(error);
        return Tool::kExitFailed;
    }
    if (fillExisting) {
        for (int i = 0; i < int(names.size()); ++i) {
            const std::string& from = leftovers.workFiles[size_t(i)];
            leftovers.moved = i + 1;
            if (::rename(from.c_str(), leftovers.targetFiles[size_t(i)].c_str()) != 0 &&
                errno != ENOENT) {
                Tool::Err(QStringLiteral("cannot move %1 into %2: %3")
                              .arg(names.at(i), dirPath, SystemReason()));
                return Tool::kExitFailed;
            }
        }
        ::rmdir(leftovers.workFolder.c_str());
        guard.Keep();
        return Finish(project, withPassword);
    }
    // mkdtemp makes a private folder; the result is an ordinary one.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(leftovers.workFolder.c_str(), 0777 & ~mask);
    if (::rename(leftovers.workFolder.c_str(),
                 NativePath::ToBytes(target.absoluteFilePath()).constData()) != 0) {
        Tool::Err(QStringLiteral("cannot create %1: %2").arg(dirPath, SystemReason()));
        return Tool::kExitFailed;
    }
    guard.Keep();
    return Finish(project, withPassword);
}
