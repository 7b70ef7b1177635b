/*
 * Drives the real main window with weighted random actions drawn from a seed and checks, after
 * each one, that what the windows show agrees with the document. The constructor makes the files,
 * installs dialogs that answer themselves and starts the editor; Run then draws an action, carries
 * it out, lets Qt handle its events and calls Check. Signals from the editor feed ReadBack, which
 * keeps in files_ what each file on disk should hold, and BeginHistories keeps the project that
 * undoing everything must lead back to. The first finding ends the run.
 */
#include "Monkey.h"

#include "JpegFixtures.h"
#include "MainWindowParts.h"
#include "ProcessFigures.h"
#include "ProjectCompare.h"
#include "ProjectFiles.h"
#include "SettingsWindowParts.h"
#include "StageWindowParts.h"
#include "ZmkBuilder.h"
#include "app/MainWindow.h"
#include "app/texts/MainWindowTexts.h"
#include "app/texts/StageWindowTexts.h"
#include "files/NativePath.h"
#include "projectfile/ProjectFile.h"
#include "text/Cp932.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPixmapCache>
#include <QWindow>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

// The failure injection this program is linked with (tests/shims/FailCalls.cpp).
extern "C" void StagewrightFailWatch(const char* folder);
// Run passes a call number from 1 to 12 with an errno value before an action, and 0, 0 after it to
// end the trouble.
extern "C" void StagewrightFailArmAt(long n, int error);

using namespace MainWindowParts;

namespace {

// What a file of the project holds, written at one fixed moment so that two writes of equal
// projects are equal byte for byte (key, date and checksum included).
QByteArray FileBytes(const Project& project) {
    // A project without stages gives no bytes at all, so two such projects compare equal here;
    // their settings are compared only by DifferenceInFile.
    if (project.Stages.empty())
        return {};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const QDateTime moment(QDate(2026, 1, 2), QTime(3, 4, 5, 6), Qt::UTC);
    // The marker keeps a project that cannot be written from matching one that can; two that both
    // fail still count as equal.
    if (!WriteProject(buffer, project, moment))
        return QByteArrayLiteral("(not written)");
    return buffer.data();
}

// True when the project's own history and the history of every stage stand at their saved step.
// CheckUnsavedMark needs both kinds, because stage edits are kept apart from project edits.
bool AllClean(const ProjectDocument& document) {
    if (!document.projectHistory().IsClean())
        return false;
    for (int i = 0; i < document.StageCount(); ++i)
        if (!document.History(document.StageAt(i)).IsClean())
            return false;
    return true;
}

// Reads the title from the native window, where Qt has already resolved its [*] placeholder;
// QWidget::windowTitle would return the raw text. The call to winId creates the native window,
// without which windowHandle could be null.
QString Shown(QWidget& window) {
    window.winId();
    return window.windowHandle()->title();
}

} // namespace

// The order matters: MakeFiles sets the folders and the first project that the answers rely on,
// and the dialogs must be in place before StartEditor, so that a question asked at the start is
// answered too.
Monkey::Monkey(const Options& options, const QString& root)
    : options_(options), root_(root), random_(options.seed) {
    MakeFiles();
    StagewrightFailWatch(QFile::encodeName(faultyFolder_).constData());
    MonkeyDialogs::Answers answers;
    answers.pick = [this](int count) { return Pick(count); };
    answers.projectToOpen = [this] { return ProjectToOpen(); };
    answers.pictureToOpen = [this] { return PictureToOpen(false); };
    answers.picturesToOpen = [this] { return PicturesToOpen(); };
    answers.projectToSave = [this] { return ProjectToSave(); };
    answers.modal = [this](QDialog& dialog) { return FillModal(dialog); };
    answers.popup = [this](QMenu& menu) { return ChoosePopupItem(menu); };
    answers.log = [this](const QString& line) { Log(QStringLiteral("    ") + line); };
    auto dialogs = std::make_unique<MonkeyDialogs>(std::move(answers));
    // Install takes ownership, so this plain pointer is taken before the move and is good only
    // until the destructor puts the previous dialogs back.
    dialogs_ = dialogs.get();
    previousDialogs_ = Dialogs::Install(std::move(dialogs));

    // The numbers are weights, not percentages: they add up to 102, so a mouse gesture comes up 16
    // times in 102 draws. Adding, reordering or reweighting entries changes what an old seed does.
    choices_ = {
        {"add pictures", 8, &Monkey::AddPictures},
        {"delete stage", 3, &Monkey::DeleteStage},
        {"move up", 3, &Monkey::MoveUp},
        {"move down", 3, &Monkey::MoveDown},
        {"edit stage", 4, &Monkey::EditStage},
        {"list keys", 3, &Monkey::ListKeys},
        {"drop pictures", 3, &Monkey::DropPictures},
        {"drop project", 1, &Monkey::DropProject},
        {"new", 1, &Monkey::NewProject},
        {"open", 2, &Monkey::OpenProject},
        {"open recent", 1, &Monkey::OpenRecent},
        {"save", 3, &Monkey::SaveProject},
        {"save as", 2, &Monkey::SaveProjectAs},
        {"undo project", 5, &Monkey::UndoProject},
        {"redo project", 4, &Monkey::RedoProject},
        {"project keys", 2, &Monkey::ProjectKeys},
        {"help", 1, &Monkey::HelpItems},
        {"quit and start again", 1, &Monkey::Quit},
        {"crash and start again", 1, &Monkey::Crash},
        {"stage mode", 4, &Monkey::ChooseMode},
        {"mosaic only", 1, &Monkey::MosaicOnly},
        {"pen size", 2, &Monkey::PenSize},
        {"zoom", 2, &Monkey::ZoomStage},
        {"mouse gesture", 16, &Monkey::MouseGesture},
        {"stage text", 3, &Monkey::StageText},
        {"stage text keys", 2, &Monkey::StageTextKeys},
        {"undo stage", 4, &Monkey::UndoStage},
        {"redo stage", 3, &Monkey::RedoStage},
        {"next or previous stage", 3, &Monkey::StepStage},
        {"close stage window", 2, &Monkey::CloseStageWindow},
        {"settings choice", 3, &Monkey::SettingsChoice},
        {"settings text", 3, &Monkey::SettingsText},
        {"about picture", 2, &Monkey::AboutPicture},
        {"undo and redo everything", 1, &Monkey::UndoRedoAll},
    };
    for (const Choice& choice : choices_)
        totalWeight_ += choice.weight;
    StartEditor();
}

// The editor goes first, while the dialogs that answer for it are still installed. Those answers
// call back into this object, so they must not outlive it.
Monkey::~Monkey() {
    EndEditor();
    Dialogs::Install(std::move(previousDialogs_));
}

// The document belongs to the window and goes with it. A reference held across EndEditor, as in
// ReportFigures, would dangle.
ProjectDocument& Monkey::Document() const {
    return window_->document();
}

// Also used for each restart, so whatever must hold for a fresh editor is set up again here: the
// clock, the two connections and the snapshot for undo.
void Monkey::StartEditor() {
    window_ = std::make_unique<MainWindow>();
    // Typing merges into one step by the time between keys: the monkey's own clock keeps a
    // seed's run the same.
    Document().SetClock([this] { return clock_; });
    // The window is the context object, so the connection ends with it and a restart does not
    // leave two handlers behind.
    QObject::connect(&Files(Window()), &FileCommands::fileUsed, &Window(),
                     [this](const QString& path) { ReadBack(path); });
    // Only sets flags. ReadBack reads historiesBegan_ to tell an opening from a save, so the flag
    // must survive until the action is over; Run takes the snapshot then.
    QObject::connect(&Document(), &ProjectDocument::projectReset, &Window(), [this] {
        historiesBegan_ = true;
        restored_ = false;
    });
    Window().show();
    Window().activateWindow();
    Window().OfferRecovery();
    // A project that is modified right after the start came from a recovery copy: it has its
    // unsaved mark although no history holds a step. CheckUnsavedMark allows for that through this
    // flag.
    restored_ = Document().IsModified();
    // Comes last, so that the snapshot holds a recovered project too and a reset during the start
    // does not count as one during the first action.
    BeginHistories();
}

// Keeps the state that CheckUndoAll must reach once every step is undone, and must therefore run
// whenever the document starts new histories.
void Monkey::BeginHistories() {
    asOpened_ = Document().project().Snapshot();
    historiesBegan_ = false;
}

void Monkey::EndEditor() {
    window_.reset();
}

// Returns a number from 0 to count - 1. A count of 1 or less gives 0 without drawing from random_,
// so even the number of items on offer affects the rest of a seed's run.
int Monkey::Pick(int count) {
    if (count <= 1)
        return 0;
    return int(std::uniform_int_distribution<int>(0, count - 1)(random_));
}

void Monkey::Log(const QString& line) {
    if (options_.verbose)
        std::fprintf(stderr, "%s\n", qUtf8Printable(line));
}

// Moves the clock by 0 to 2999 ms, so that some edits fall close enough together to merge into one
// step and others do not.
void Monkey::AdvanceClock() {
    clock_ += std::chrono::milliseconds(Pick(3000));
}

// Leaves by exception, which Run reports as the finding. A fixture that cannot be written fails in
// the constructor instead, before Run could catch it. Code called from the editor's signals uses
// Note.
void Monkey::Fail(const QString& what) const {
    throw Finding(what.toStdString());
}

// Returns 0 when the run ends without a finding and 1 at the first one, after printing the seed,
// the number of the action and its name.
int Monkey::Run() {
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double nextReport = options_.reportEvery;
    if (options_.reportEvery > 0)
        ReportFigures(0);
    try {
        for (done_ = 0;; ++done_) {
            // A time limit above 0 replaces the number of actions altogether. It is looked at
            // between actions only, so a long action may overrun it.
            if (options_.minutes > 0 ? elapsed() >= options_.minutes * 60
                                     : done_ >= options_.actions)
                break;
            // Walks down the weights until the draw falls inside one. A draw of 12 passes "add
            // pictures" (12 - 8 = 4) and "delete stage" (4 - 3 = 1) and lands in "move up", since
            // 1 < 3.
            int draw = Pick(totalWeight_);
            const Choice* chosen = &choices_.front();
            for (const Choice& choice : choices_) {
                if (draw < choice.weight) {
                    chosen = &choice;
                    break;
                }
                draw -= choice.weight;
            }
            current_ = QString::fromLatin1(chosen->name);
            AdvanceClock();
            // A save into the faulty folder fails now and then at one of its calls, as on a
            // full or read-only disk.
            const bool trouble = Chance(30);
            if (trouble) {
                const int errors[] = {ENOSPC, EROFS, EIO, EACCES, EDQUOT};
                StagewrightFailArmAt(1 + Pick(12), errors[Pick(5)]);
            }
            Log(QStringLiteral("#%1 %2").arg(done_).arg(current_));
            (this->*(chosen->action))();
            // The second round takes up what handlers in the first one queued, so that the checks
            // see windows that have settled.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            // Ended before the checks and the next action, so that a failure not yet used up
            // cannot strike outside the action it was meant for.
            if (trouble)
                StagewrightFailArmAt(0, 0);
            // Done only after the action and its events, because ReadBack needs the flag while
            // they run. It must still precede Check and any later undoing of everything.
            if (historiesBegan_)
                BeginHistories();
            Check();
            // A report restarts the editor and forgets files, and it falls due by real time. With
            // reports on, the same seed may therefore take another course.
            if (options_.reportEvery > 0 && elapsed() >= nextReport) {
                ReportFigures(elapsed() / 60);
                nextReport += options_.reportEvery;
            }
        }
        // The name is set for the report, so that a finding here is not blamed on the last action
        // drawn. Nothing is redone, as the run is over.
        current_ = QStringLiteral("undo everything at the end");
        CheckUndoAll(false);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "FINDING seed %llu action %ld (%s): %s\n",
                     static_cast<unsigned long long>(options_.seed), done_,
                     qUtf8Printable(current_), e.what());
        return 1;
    }
    if (options_.reportEvery > 0)
        ReportFigures(elapsed() / 60);
    std::printf("seed %llu: %ld actions, no finding\n",
                static_cast<unsigned long long>(options_.seed), done_);
    return 0;
}

// Measures twice: once with the editor as the monkey left it, and once after a restart. Growth in
// the first figure may be ordinary use; growth in the second from report to report points to a
// leak.
void Monkey::ReportFigures(double minutes) {
    const ProcessFigures busy = ProcessFigures::Now();
    // Added up before EndEditor, which destroys the document and its histories.
    size_t historyBytes = Document().projectHistory().Bytes();
    for (int i = 0; i < Document().StageCount(); ++i)
        historyBytes += Document().History(Document().StageAt(i)).Bytes();
    // The same state at every report, so that what stays is what leaked: a fresh editor, its
    // project empty, the files the monkey remembers forgotten but its first, Qt's pictures
    // cache emptied and the memory the allocator holds free given back.
    EndEditor();
    StartEditor();
    // Erasing returns the next valid iterator, so the loop goes on from there. The first project
    // stays, so that ProjectToOpen still has a readable file to offer.
    for (auto it = files_.begin(); it != files_.end();)
        it = it->first == starter_ ? std::next(it) : files_.erase(it);
    QPixmapCache::clear();
    ::malloc_trim(0);
    const ProcessFigures idle = ProcessFigures::Now();
    // Only rss_kib and history_kib describe the busy editor; the open files, the threads and
    // idle_rss_kib are taken after the restart.
    std::printf("figures minute %.2f actions %ld rss_kib %lld fds %d threads %d idle_rss_kib %lld "
                "history_kib %zu\n",
                minutes, done_, busy.residentKiB, idle.openFiles, idle.threads, idle.residentKiB,
                historyBytes / 1024);
    std::fflush(stdout);
}

// ---- Fixtures

QString Monkey::PictureFile(const QString& name, const QByteArray& bytes) {
    // Goes through open with the path's raw bytes, because some picture names are not valid UTF-8.
    // Empty content is fine: a write of 0 bytes returns 0 and leaves an empty file.
    const QString path = root_ + QStringLiteral("/pictures/") + name;
    const QByteArray native = NativePath::ToBytes(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
        Fail(QStringLiteral("cannot write the fixture ") + path);
    ::close(fd);
    return path;
}

// Fills three folders: pictures to add, projects to open and save, and the folder whose saves may
// fail. Everything made here is deterministic, so that a seed meets the same files in each run.
void Monkey::MakeFiles() {
    QDir(root_).mkpath(QStringLiteral("pictures"));
    QDir(root_).mkpath(QStringLiteral("projects"));
    QDir(root_).mkpath(QStringLiteral("faulty"));
    okFolder_ = root_ + QStringLiteral("/projects");
    faultyFolder_ = root_ + QStringLiteral("/faulty");
    const QSize sizes[] = {{64, 48}, {96, 72}, {160, 120}, {320, 240}};
    const QColor colours[] = {QColor(200, 40, 40), QColor(40, 160, 60), QColor(50, 70, 210)};
    for (const QSize size : sizes) {
        // Keyed by width alone, which works because the four sizes have different widths.
        // PictureToOpen uses the key to find pictures that fit the project.
        QStringList& files = picturesBySize_[size.width()];
        for (int c = 0; c < 3; ++c) {
            // Every third picture has a name starting with two bytes that are not valid UTF-8, so
            // that such names pass through the dialogs and drops as well.
            const QString name =
                c == 2
                    ? NativePath::FromBytes(QByteArrayLiteral("\x83\x73") +
                                            QByteArray::number(size.width()) + ".jpg")
                    : QStringLiteral("p%1x%2-%3.jpg").arg(size.width()).arg(size.height()).arg(c);
            files << PictureFile(name, Fixtures::MakeJpeg(size.width(), size.height(), colours[c]));
        }
    }
    badPictures_ << PictureFile(QStringLiteral("not-a-picture.jpg"), "plain text, no JPEG");
    badPictures_ << PictureFile(QStringLiteral("empty.jpg"), {});
    const QByteArray whole = Fixtures::EncodeJpeg(Fixtures::PatternImage(96, 72));
    // Keeps the first three quarters of a valid JPEG: the header is whole, the picture data is
    // not.
    badPictures_ << PictureFile(QStringLiteral("cut.jpg"), whole.left(whole.size() * 3 / 4));
    // This path is listed but never written, which gives the case of a file that has vanished.
    badPictures_ << root_ + QStringLiteral("/pictures/gone.jpg");
    // A complete JPEG, listed here for its size, which none of the ordinary pictures has.
    badPictures_ << PictureFile(QStringLiteral("odd-75x75.jpg"), Fixtures::MakeJpeg(75, 75));

    // Two of the names are not valid UTF-8, GAME.ZMK differs from game.zmk only in case, and
    // a[*]b.zmk contains the placeholder Qt replaces in window titles.
    projectNames_ << QStringLiteral("game.zmk") << QStringLiteral("ゲーム.zmk")
                  << NativePath::FromBytes(QByteArrayLiteral("caf\xe9.zmk"))
                  << NativePath::FromBytes(QByteArrayLiteral("\x83\x51\x81\x5b\x83\x80.zmk"))
                  << QStringLiteral("GAME.ZMK") << QStringLiteral("a[*]b.zmk");
    const auto project = [this](const QString& name, const QByteArray& bytes) {
        const QString path = okFolder_ + QLatin1Char('/') + name;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            Fail(QStringLiteral("cannot write the fixture ") + path);
        return path;
    };
    Fixtures::ZmkBuilder three;
    three.Headers(3);
    for (int i = 1; i <= 3; ++i)
        three.StagePicture(i, Fixtures::MakeJpeg(96, 72, QColor(60 * i, 100, 200)));
    const QByteArray threeBytes = three.End().Bytes();
    starter_ = project(QStringLiteral("three.zmk"), threeBytes);
    Project read;
    // Read back through the program's own reader, so that files_ starts with what the editor will
    // see on opening this file.
    if (!ProjectFiles::Open(starter_, read))
        Fail(QStringLiteral("the fixture three.zmk does not read"));
    files_[starter_] = std::move(read);
    brokenProjects_ << project(QStringLiteral("broken.zmk"), "no project at all");
    brokenProjects_ << project(QStringLiteral("empty.zmk"), {});
    brokenProjects_ << project(QStringLiteral("cut.zmk"), threeBytes.left(threeBytes.size() / 2));
    brokenProjects_ << okFolder_ + QStringLiteral("/gone.zmk");
    // A folder with a project's name: the path exists, yet it cannot be read as a file.
    QDir(okFolder_).mkpath(QStringLiteral("folder.zmk"));
    brokenProjects_ << okFolder_ + QStringLiteral("/folder.zmk");
}

// ---- Answers

QString Monkey::ProjectToOpen() {
    if (Chance(10))
        return {};
    // Falls back on the broken projects when no good file is known, which also keeps Pick from
    // choosing out of an empty files_.
    if (Chance(20) || files_.empty())
        return brokenProjects_[Pick(int(brokenProjects_.size()))];
    auto it = files_.begin();
    std::advance(it, Pick(int(files_.size())));
    return it->first;
}

// For a stage, mostly picks a picture as wide as the first stage, and now and then another size or
// a bad file. With a first stage 96 wide, the choice is among the three 96x72 files.
QString Monkey::PictureToOpen(bool forProject) {
    if (Chance(12))
        return badPictures_[Pick(int(badPictures_.size()))];
    int width = 0;
    if (forProject && Document().StageCount() > 0 && !Chance(15))
        width = Document().StageAt(0).ImageBuffer().width();
    // Width 0 is never a key, so an empty project or a free choice gets a random size; so does a
    // first stage of a width without fixtures.
    if (!picturesBySize_.count(width)) {
        auto it = picturesBySize_.begin();
        std::advance(it, Pick(int(picturesBySize_.size())));
        width = it->first;
    }
    const QStringList& files = picturesBySize_[width];
    return files[Pick(int(files.size()))];
}

QStringList Monkey::PicturesToOpen() {
    if (Chance(10))
        return {};
    QStringList chosen;
    // One picture, or 2 to 4 at once. Each is chosen on its own, so a batch may repeat a file or
    // mix good and bad ones.
    const int count = Chance(70) ? 1 : 2 + Pick(3);
    for (int i = 0; i < count; ++i)
        chosen << PictureToOpen(true);
    return chosen;
}

QString Monkey::ProjectToSave() {
    if (Chance(8))
        return {};
    // The names are few, so saves often land on a file written earlier. The same name in the two
    // folders makes two separate entries in files_.
    const QString& folder = Chance(30) ? faultyFolder_ : okFolder_;
    return folder + QLatin1Char('/') + projectNames_[Pick(int(projectNames_.size()))];
}

QString Monkey::RandomText(bool multiLine) {
    static const char* const pieces[] = {
        "abc",
        "じゃんけん",
        "ｸﾞｰﾁｮｷﾊﾟｰ",
        "〜−‖—¢£¬",
        "①②",
        "x",
        " ",
        "€",  // CP932 has no euro sign: refused as typed
        "한", // nor Hangul
        "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz",
    };
    QString text;
    // Joins one to three pieces, repeats allowed. A line break may come before any piece, the
    // first included, so a text can start with an empty line.
    const int count = 1 + Pick(3);
    for (int i = 0; i < count; ++i) {
        if (multiLine && Chance(20))
            text += QLatin1Char('\n');
        text += QString::fromUtf8(pieces[Pick(int(std::size(pieces)))]);
    }
    return text;
}

// ---- Checks

void Monkey::Check() {
    // Told first, because the checks below could fail as a mere consequence of it and hide the
    // cause.
    if (!noted_.isEmpty())
        Fail(noted_);
    CheckList();
    CheckCaptions();
    CheckStageWindows();
    CheckSettings();
    CheckUnsavedMark();
    const ProjectDocument& document = Document();
    // The budgets are upper limits for each history on its own: one for the project and one for
    // every stage, not a sum.
    if (document.projectHistory().Bytes() > ProjectHistory::kBudgetBytes)
        Fail(QStringLiteral("the project's history holds more than its budget"));
    for (int i = 0; i < document.StageCount(); ++i)
        if (document.History(document.StageAt(i)).Bytes() > StageHistory::kBudgetBytes)
            Fail(QStringLiteral("stage %1's history holds more than its budget").arg(i + 1));
}

void Monkey::CheckList() {
    const ProjectDocument& document = Document();
    StageListModel* model = ListModel(Window());
    StageListView* list = StageList(Window());
    if (model->rowCount() != document.StageCount())
        Fail(QStringLiteral("the list shows %1 stages, the document has %2")
                 .arg(model->rowCount())
                 .arg(document.StageCount()));
    for (int row = 0; row < model->rowCount(); ++row) {
        const QImage shown =
            model->data(model->index(row, 0), StageListModel::PictureRole).value<QImage>();
        // Compares the identity of the image data, not its pixels. It holds only while the list
        // hands out the document's own shared image; a deep copy in the model would fail here even
        // if it looked the same.
        if (shown.cacheKey() != document.StageAt(row).ImageBuffer().cacheKey())
            Fail(QStringLiteral("row %1 of the list shows another stage's picture").arg(row + 1));
    }
    const int selected = list->SelectedPosition();
    const int count = document.StageCount();
    if (selected >= count)
        Fail(QStringLiteral("the list selects row %1 of %2").arg(selected + 1).arg(count));
    const bool any = selected >= 0;
    // A negative position means nothing is selected, and all four buttons are off. On row 1 of 3
    // only Move Up is off; with a single stage, both move buttons are.
    if (DeleteStageButton(Window())->isEnabled() != any ||
        EditStageButton(Window())->isEnabled() != any ||
        MoveUpButton(Window())->isEnabled() != (any && selected > 0) ||
        MoveDownButton(Window())->isEnabled() != (any && selected < count - 1))
        Fail(QStringLiteral("the list's buttons are enabled wrongly for row %1 of %2")
                 .arg(selected + 1)
                 .arg(count));
}

void Monkey::CheckCaptions() {
    const ProjectDocument& document = Document();
    // The expected name is built from the document's path through NativePath::Readable, since the
    // file name may hold bytes that are no valid text.
    const QString name = document.FilePath().isEmpty()
                             ? MainWindowTexts::Untitled()
                             : NativePath::Readable(QFileInfo(document.FilePath()).fileName());
    const QString expected = name + (document.IsModified() ? QStringLiteral("*") : QString());
    const QString shown = Shown(Window());
    if (shown != expected)
        Fail(
            QStringLiteral("the main window's caption is \"%1\", not \"%2\"").arg(shown, expected));
    const ProjectHistory& history = document.projectHistory();
    // The history is the authority: an item is enabled exactly when there is a step for it to act
    // on.
    if (UndoMenuItem(Window())->isEnabled() != (history.NextUndo() != nullptr) ||
        RedoMenuItem(Window())->isEnabled() != (history.NextRedo() != nullptr))
        Fail(QStringLiteral("Edit's undo or redo item is enabled wrongly"));
}

void Monkey::CheckStageWindows() {
    const ProjectDocument& document = Document();
    int windows = 0;
    for (int i = 0; i < document.StageCount(); ++i) {
        StageWindow* window = StageWindowAt(Window(), i);
        if (!window)
            continue;
        // Counts the windows reachable from a stage, for the comparison after the loop.
        ++windows;
        const Stage& stage = document.StageAt(i);
        const StageWindowParts parts(window);
        if (window->windowTitle() != StageWindowTexts::Caption(i + 1))
            Fail(QStringLiteral("stage %1's window is captioned \"%2\"")
                     .arg(i + 1)
                     .arg(window->windowTitle()));
        const StageHistory& history = document.History(stage);
        if (parts.undoButton()->isEnabled() != (history.NextUndo() != nullptr) ||
            parts.redoButton()->isEnabled() != (history.NextRedo() != nullptr))
            Fail(QStringLiteral("stage %1's undo or redo button is enabled wrongly").arg(i + 1));
        // Compared as CP932 bytes, the form in which the document keeps the text.
        if (parts.stageTextEdit()->Cp932Text() != stage.StageText())
            Fail(QStringLiteral("stage %1's window shows another stage text").arg(i + 1));
        if (parts.buttonHeld())
            Fail(QStringLiteral("stage %1's window holds a press after its release").arg(i + 1));
        if (!parts.modeButton(parts.tools()->Mode())->isChecked())
            Fail(
                QStringLiteral("stage %1's window checks another mode than its tools'").arg(i + 1));
    }
    // Finds every stage window that is a child of the main window. One left behind by a deleted
    // stage would not be counted above, so the two numbers would differ.
    const qsizetype made = Window().findChildren<StageWindow*>().size();
    if (made != windows)
        Fail(QStringLiteral("%1 stage windows exist for %2 stages that have one")
                 .arg(made)
                 .arg(windows));
}

void Monkey::CheckSettings() {
    const QList<SettingsWindow*> windows = Window().findChildren<SettingsWindow*>();
    if (windows.size() != 1)
        Fail(QStringLiteral("%1 settings windows").arg(windows.size()));
    const SettingsWindowParts parts(*windows.front());
    const FileSettings& s = Document().Settings();
    // Mismatches are gathered, not reported one at a time, so that a single finding names every
    // field that is wrong.
    QStringList wrong;
    // The setting's value is the index of its button, so the button arrays must keep the order of
    // the values; timing and place below work the same way.
    if (!parts.ruleButtons[size_t(s.Rules())]->isChecked())
        wrong << QStringLiteral("rule");
    if (parts.adultCheck->isChecked() != s.Adult())
        wrong << QStringLiteral("adult");
    if (parts.aboutTextEdit->Cp932Text() != s.AboutText())
        wrong << QStringLiteral("about text");
    // A field shows its bytes; typed 〜 and the Windows ～ are the same bytes.
    const auto shows = [](const QLineEdit* edit, const QByteArray& bytes) {
        return Cp932::FromQString(edit->text()) == bytes;
    };
    if (!shows(parts.urlEdit, s.URL()))
        wrong << QStringLiteral("URL (\"%1\" for \"%2\")")
                     .arg(parts.urlEdit->text(), Cp932::ToQString(s.URL()));
    if (!shows(parts.passwordEdit, s.Password()))
        wrong << QStringLiteral("password (\"%1\" for \"%2\")")
                     .arg(parts.passwordEdit->text(), Cp932::ToQString(s.Password()));
    if (!parts.timingButtons[size_t(s.AppearTiming())]->isChecked())
        wrong << QStringLiteral("timing");
    if (!parts.placeButtons[size_t(s.AppearPlace())]->isChecked())
        wrong << QStringLiteral("place");
    // Only the sizes are compared, so another picture of the same size passes.
    if (parts.aboutPictureView->pixmap().size() != s.AboutImage().size())
        wrong << QStringLiteral("about picture");
    if (!wrong.isEmpty())
        Fail(QStringLiteral("the settings window shows another %1 than the document")
                 .arg(wrong.join(QStringLiteral(", "))));
}

// Holds the unsaved mark against what files_ says is on disk. A difference without a mark always
// fails; a mark without a difference fails only if nothing else accounts for it.
void Monkey::CheckUnsavedMark() {
    const ProjectDocument& document = Document();
    const bool mark = Shown(Window()).endsWith(QLatin1Char('*'));
    if (mark != document.IsModified())
        Fail(QStringLiteral("the unsaved mark disagrees with the document"));
    // A document without a path is compared with an empty project, as there is no file to hold it
    // against.
    static const Project untitled;
    const Project* file = nullptr;
    if (document.FilePath().isEmpty()) {
        file = &untitled;
    } else {
        const auto it = files_.find(document.FilePath());
        if (it != files_.end())
            file = &it->second;
    }
    if (!file) {
        // Named after a file that was never written (a Save As that failed).
        if (!mark)
            Fail(QStringLiteral("no unsaved mark, yet its file was never written"));
        return;
    }
    const QString difference = Fixtures::DifferenceInFile(*file, document.project());
    if (!difference.isEmpty() && !mark)
        Fail(QStringLiteral("no unsaved mark, yet the project differs from its file: ") +
             difference);
    // A mark on an equal project is accepted while some history is off its saved step, as when an
    // edit is made and then reversed by hand, and also after a recovery.
    if (difference.isEmpty() && mark && !restored_ && AllClean(document))
        Fail(QStringLiteral("the unsaved mark on a project equal to its file, every history at "
                            "its saved step"));
}

// Runs inside the editor's fileUsed signal, after an opening as well as after a save. A file that
// cannot be read leaves the old entry in files_ as it was.
void Monkey::ReadBack(const QString& path) {
    Project back;
    const Outcome read = ProjectFiles::Open(path, back);
    if (!read)
        return Note(QStringLiteral("the file just saved or opened does not read back: ") + path);
    // Relies on projectReset coming before fileUsed when a file is opened; otherwise the opening
    // would be checked as a save.
    if (historiesBegan_) {
        // Opened: the file is what was last written there.
        const auto it = files_.find(path);
        // A file without an entry has nothing to be compared with, as when a report has made the
        // monkey forget it; it is simply learned below.
        if (it != files_.end()) {
            const QString difference = Fixtures::DifferenceInFile(it->second, back);
            if (!difference.isEmpty())
                Note(QStringLiteral("a file changed though no save succeeded: ") + difference);
        }
    } else {
        const QString difference = Fixtures::DifferenceInFile(Document().project(), back);
        if (!difference.isEmpty())
            Note(QStringLiteral("the saved file reads back as another project: ") + difference);
        // Once saved, a recovered project is like any other, and its unsaved mark needs a real
        // reason again.
        restored_ = false;
    }
    files_[path] = std::move(back);
}

// Found inside the editor's own call: told once the action is over, never thrown through it.
void Monkey::Note(const QString& finding) {
    // Keeps the first finding only, as later ones are likely to follow from it.
    if (noted_.isEmpty())
        noted_ = finding;
}

void Monkey::CheckUndoAll(bool redoAfter) {
    ProjectDocument& document = Document();
    // Taken before the first undo; the redone project must match it at the end.
    const Project before = document.project().Snapshot();
    int projectSteps = 0;
    // Project steps go first, so that the loop over the stages sees the list as it was when the
    // histories began, including stages deleted since.
    while (document.UndoProject())
        ++projectSteps;
    // The stage pointers must stay valid until the redo, so nothing between here and there may add
    // or remove a stage.
    std::vector<std::pair<const Stage*, int>> stageSteps;
    for (int i = 0; i < document.StageCount(); ++i) {
        const Stage& stage = document.StageAt(i);
        int steps = 0;
        while (document.Undo(stage))
            ++steps;
        stageSteps.emplace_back(&stage, steps);
    }
    QString difference = Fixtures::DifferenceInFile(asOpened_, document.project());
    // The bytes are compared only when no difference was found, to catch what that comparison does
    // not look at.
    if (difference.isEmpty() && FileBytes(asOpened_) != FileBytes(document.project()))
        difference = QStringLiteral("(the files' bytes)");
    if (!difference.isEmpty())
        Fail(QStringLiteral("every step undone, the project is not the one opened: ") + difference);
    // Runs the ordinary checks with everything undone, when the windows must show the opened
    // project again.
    Check();
    if (!redoAfter)
        return;
    // The reverse of the undo order: stage steps while the stages are those noted above, then
    // project steps, which may delete some of them and leave their pointers dangling.
    for (const auto& [stage, steps] : stageSteps)
        for (int i = 0; i < steps; ++i)
            if (!document.Redo(*stage))
                Fail(QStringLiteral("a stage step undone cannot be redone"));
    for (int i = 0; i < projectSteps; ++i)
        if (!document.RedoProject())
            Fail(QStringLiteral("a project step undone cannot be redone"));
    // Redoing exactly the steps counted must restore the project as it was on entry, so the call
    // leaves its content unchanged for the next action.
    difference = Fixtures::DifferenceInFile(before, document.project());
    if (difference.isEmpty() && FileBytes(before) != FileBytes(document.project()))
        difference = QStringLiteral("(the files' bytes)");
    if (!difference.isEmpty())
        Fail(QStringLiteral("every step redone, the project is not the one before: ") + difference);
}
