/*
 * Runs the completion scripts in a real bash and compares what they offer with expected lists. The
 * fixture fills a temporary folder with sample files, and Offered sources a script there, sets the
 * variables bash would set, calls the completion function and collects its replies. For zmk, the
 * commands and options expected are read from the program's own help, so the script has to follow
 * when the help changes. Other cases list by hand which files, folders or values fit each
 * position.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The bash completions as bash runs them: what is offered after each word typed so far.
namespace {

class Completion : public testing::Test {
protected:
    void SetUp() override {
        // Static because QCoreApplication keeps references to argc and argv for as long as it
        // lives. The application is made once and left in place, as later tests in the process
        // share it.
        static int argc = 1;
        static char name[] = "tools_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        ASSERT_TRUE(dir_.isValid());
        QDir here(dir_.path());
        // Upper-case endings and a name with a space are there on purpose: the first tests
        // case-blind matching, the second whether a name survives as one reply. notes.txt is
        // neither project nor picture, so it should show up just where any file is allowed.
        for (const char* file : {"a.zmk", "B.ZMK", "c.png", "d.JPG", "notes.txt", "two words.zmk"})
            ASSERT_TRUE(QFile(here.filePath(QString::fromLatin1(file))).open(QIODevice::WriteOnly));
        ASSERT_TRUE(here.mkdir(QStringLiteral("sub")));
    }

    // What the completion of program offers for the words typed, the last one being completed.
    QStringList Offered(const char* program, const QStringList& words) {
        // The first argument is the script to source, and shift drops it so that the rest become
        // the command line. For zmk with the words "info" and "", COMP_WORDS is (zmk info "") and
        // COMP_CWORD is 2, the index of the empty last word. The %1 becomes the program's name,
        // giving the function _zmk.
        const QString script =
            QStringLiteral("source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); "
                           "_%1; printf '%s\\n' \"${COMPREPLY[@]}\"")
                .arg(QString::fromLatin1(program));
        QProcess bash;
        // File names are completed relative to the current folder, so bash has to start among the
        // samples.
        bash.setWorkingDirectory(dir_.path());
        // After -c and the script, bash takes the next argument as $0, so a placeholder "bash" is
        // needed to make the completion's path $1.
        bash.start(QStringLiteral("bash"),
                   QStringList{QStringLiteral("-c"), script, QStringLiteral("bash"),
                               QStringLiteral(STAGEWRIGHT_DATA_SOURCE_DIR "/completion/") +
                                   QString::fromLatin1(program),
                               QString::fromLatin1(program)} +
                       words);
        EXPECT_TRUE(bash.waitForFinished(60000));
        EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
        // With no replies, printf still prints one blank line. Skipping empty parts turns that
        // into an empty list.
        QStringList offered = QString::fromUtf8(bash.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Makes the order of the replies irrelevant. The sort goes by character code, so "B.ZMK"
        // comes before "a.zmk", and expected lists must be written that way.
        offered.sort();
        return offered;
    }

    static QString Help(const QStringList& args) {
        QProcess zmk;
        zmk.start(QStringLiteral(ZMK_BINARY), args);
        EXPECT_TRUE(zmk.waitForFinished(60000));
        return QString::fromUtf8(zmk.readAllStandardOutput());
    }

    QTemporaryDir dir_;
};

TEST_F(Completion, ZmkOffersEveryCommandAndEachCommandsOwnOptions) {
    // The commands are the first words of the indented lines after "Commands:". If that heading
    // went missing the list would be empty, and the minimum size below would stop the test.
    const QString usage = Help({QStringLiteral("--help")});
    QStringList commands;
    for (const QString& line :
         usage.section(QStringLiteral("Commands:"), 1).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("  ")) && !line.trimmed().isEmpty())
            commands << line.trimmed().section(QLatin1Char(' '), 0, 0);
    ASSERT_GE(commands.size(), 6);
    // An empty word stands for a cursor after "zmk " with nothing typed yet.
    const QStringList first = Offered("zmk", {QString()});
    for (const QString& command : commands) {
        EXPECT_TRUE(first.contains(command)) << command.toStdString();
        QStringList options;
        // An option must follow white space or start the text, and have a letter after its dashes,
        // so a dash run inside a word or a bare "--" is not taken for one.
        static const QRegularExpression option(QStringLiteral("(?:^|\\s)(--[a-z][a-z-]*)"));
        for (auto it = option.globalMatch(Help({command, QStringLiteral("--help")}));
             it.hasNext();) {
            const QString found = it.next().captured(1);
            // Help text may name an option more than once, while the completion should offer it
            // once. --help-all is left out of what is expected.
            if (found != QLatin1String("--help-all") && !options.contains(found))
                options << found;
        }
        options.sort();
        // An exact comparison: an option missing from the script fails, and so does one the help
        // doesn't list.
        EXPECT_EQ(Offered("zmk", {command, QStringLiteral("--")}), options)
            << command.toStdString();
    }
    EXPECT_EQ(Offered("zmk", {QStringLiteral("re")}),
              (QStringList{QStringLiteral("render"), QStringLiteral("resave")}));
}

TEST_F(Completion, ProjectFilesFoldersAndPicturesWhereEachIsAsked) {
    // Folders belong in the file lists as well, since a project or picture may lie inside one.
    const QStringList zmkFiles{QStringLiteral("B.ZMK"), QStringLiteral("a.zmk"),
                               QStringLiteral("sub"), QStringLiteral("two words.zmk")};
    const QStringList folders{QStringLiteral("sub")};
    const QStringList pictures{QStringLiteral("c.png"), QStringLiteral("d.JPG"),
                               QStringLiteral("sub")};
    // The last word is the one being completed. An option's value must not count as an operand: in
    // "build --password-file notes.txt sub", notes.txt belongs to the option and sub is the
    // folder, so a project file comes next. An empty list means nothing may be offered, as after
    // --stage or --size, or after the one file info takes.
    const struct {
        QStringList words;
        QStringList offered;
    } cases[] = {
        {{QStringLiteral("info"), QString()}, zmkFiles},
        {{QStringLiteral("info"), QStringLiteral("--json"), QString()}, zmkFiles},
        {{QStringLiteral("check"), QStringLiteral("a.zmk"), QStringLiteral("B.ZMK"), QString()},
         zmkFiles},
        {{QStringLiteral("resave"), QStringLiteral("a.zmk"), QString()}, zmkFiles},
        {{QStringLiteral("extract"), QString()}, zmkFiles},
        {{QStringLiteral("extract"), QStringLiteral("a.zmk"), QString()}, folders},
        {{QStringLiteral("build"), QString()}, folders},
        {{QStringLiteral("build"), QStringLiteral("--password-file"), QStringLiteral("n")},
         {QStringLiteral("notes.txt")}},
        {{QStringLiteral("build"), QStringLiteral("--password-file"), QStringLiteral("notes.txt"),
          QStringLiteral("sub"), QString()},
         zmkFiles},
        {{QStringLiteral("render"), QString()}, zmkFiles},
        {{QStringLiteral("render"), QStringLiteral("--stage"), QStringLiteral("1"),
          QStringLiteral("a.zmk"), QString()},
         pictures},
        {{QStringLiteral("render"), QStringLiteral("--mode"), QString()},
         {QStringLiteral("add"), QStringLiteral("edit"), QStringLiteral("mosaic")}},
        {{QStringLiteral("render"), QStringLiteral("--stage"), QString()}, {}},
        {{QStringLiteral("thumbnail"), QString()}, zmkFiles},
        {{QStringLiteral("thumbnail"), QStringLiteral("--size"), QStringLiteral("128"),
          QStringLiteral("a.zmk"), QString()},
         {QStringLiteral("c.png"), QStringLiteral("sub")}},
        {{QStringLiteral("thumbnail"), QStringLiteral("--size"), QString()}, {}},
        {{QStringLiteral("info"), QStringLiteral("a.zmk"), QString()}, {}},
        {{QStringLiteral("info"), QStringLiteral("t")}, {QStringLiteral("two words.zmk")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Offered("zmk", c.words), c.offered)
            << c.words.join(QLatin1Char(' ')).toStdString();
}

TEST_F(Completion, TheEditorOffersItsOptionsAndOneProjectFile) {
    EXPECT_EQ(Offered("stagewright", {QStringLiteral("--")}),
              (QStringList{QStringLiteral("--help"), QStringLiteral("--version")}));
    EXPECT_EQ(Offered("stagewright", {QString()}),
              (QStringList{QStringLiteral("B.ZMK"), QStringLiteral("a.zmk"), QStringLiteral("sub"),
                           QStringLiteral("two words.zmk")}));
    // One file is already given, so a second is not offered.
    EXPECT_EQ(Offered("stagewright", {QStringLiteral("a.zmk"), QString()}), QStringList());
}

} // namespace
