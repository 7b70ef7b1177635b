/*
 * Starts the built editor with --help in a child process once for each row of a table of locale
 * settings, and tells the language from the description in the help. HelpUnder makes the child's
 * environment from PATH and the row's settings alone, and the test searches the returned text for
 * both descriptions. A row passes only when the expected one is there and the other is not.
 */
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

// The language the built editor chooses from the desktop's environment, seen in its help: the
// first line of its description is English, or Japanese as written.
namespace {

QString HelpUnder(const QStringList& settings) {
    // QCoreApplication keeps references to argc and argv, so they must outlive this call; the
    // application is made once and serves the later calls too.
    static int argc = 1;
    static char name[] = "tools_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    // Nothing of the environment the tests run in, but what finds the programs.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"),
               QProcessEnvironment::systemEnvironment().value(QStringLiteral("PATH"),
                                                              QStringLiteral("/usr/bin:/bin")));
    // Cut at the first '=' only: "LANGUAGE=ja:en" gives the name LANGUAGE and the value "ja:en",
    // and a further '=' would stay in the value.
    for (const QString& setting : settings)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    QProcess editor;
    editor.setProcessEnvironment(env);
    editor.start(QStringLiteral(STAGEWRIGHT_BINARY), {QStringLiteral("--help")});
    // waitForFinished is also false when the program could not be started, so a missing binary
    // ends here too. The empty text returned then fails the caller's check for "[FILE]" as well.
    if (!editor.waitForFinished(60000) || editor.exitStatus() != QProcess::NormalExit ||
        editor.exitCode() != 0) {
        ADD_FAILURE() << "stagewright --help failed: "
                      << editor.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(editor.readAllStandardOutput());
}

TEST(EditorLanguage, FollowsTheDesktopsFirstLanguage) {
    const QString english = QStringLiteral("Stagewright: an editor for the .zmk data files");
    const QString japanese = QStringLiteral("グーチョキ工房 (Stagewright): an editor");
    // No setting and the C locale give Japanese. LC_ALL and LC_MESSAGES go before LANG, and of a
    // LANGUAGE list only the first entry counts: "fr:ja" gives English although Japanese comes
    // second.
    const struct {
        QStringList settings;
        bool isEnglish;
    } cases[] = {
        {{}, false},
        {{QStringLiteral("LANG=C")}, false},
        {{QStringLiteral("LC_ALL=C"), QStringLiteral("LANG=en_US.UTF-8")}, false},
        {{QStringLiteral("LANG=ja_JP.UTF-8")}, false},
        {{QStringLiteral("LANGUAGE=ja:en"), QStringLiteral("LANG=en_US.UTF-8")}, false},
        {{QStringLiteral("LANGUAGE=en")}, true},
        {{QStringLiteral("LANG=en_US.UTF-8")}, true},
        {{QStringLiteral("LANGUAGE=fr:ja"), QStringLiteral("LANG=ja_JP.UTF-8")}, true},
        {{QStringLiteral("LC_MESSAGES=de_DE.UTF-8"), QStringLiteral("LANG=ja_JP.UTF-8")}, true},
        {{QStringLiteral("LC_ALL=en_GB.UTF-8"), QStringLiteral("LANG=ja_JP.UTF-8")}, true},
    };
    for (const auto& c : cases) {
        const QString help = HelpUnder(c.settings);
        SCOPED_TRACE((c.settings.join(QLatin1Char(' ')) + QLatin1Char('\n') + help).toStdString());
        EXPECT_EQ(help.contains(english), c.isEnglish);
        EXPECT_EQ(help.contains(japanese), !c.isEnglish);
        EXPECT_TRUE(help.contains(QStringLiteral("[FILE]")));
    }
}

} // namespace
