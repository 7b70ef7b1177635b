/*
 * Checks where the recovery folder is placed and with what rights it is made. The placement tests
 * pass a state home and a home directory in directly, then let the default read them from the
 * environment. The creation test works on real paths in a temporary directory and reads the
 * permission bits back.
 */
#include "recovery/RecoveryFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A path that cannot be read gives 0, which matches none of the expected modes. The mask drops the
// file type and keeps the permission, setuid, setgid and sticky bits.
mode_t ModeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(RecoveryFolder, LiesUnderTheStateHomeWhenItIsAbsolute) {
    struct Case {
        const char* stateHome;
        const char* expected;
    };
    // Only a path starting with a slash counts as absolute. "~/state" is no exception: it falls
    // back to the home directory just as "state" does.
    const Case cases[] = {
        {"/var/state", "/var/state/stagewright/recovery"},
        {"/var/state/", "/var/state/stagewright/recovery"},
        {"", "/home/u/.local/state/stagewright/recovery"},
        {"state", "/home/u/.local/state/stagewright/recovery"},
        {"./state", "/home/u/.local/state/stagewright/recovery"},
        {"~/state", "/home/u/.local/state/stagewright/recovery"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stateHome);
        EXPECT_EQ(RecoveryFolder::For(QString::fromUtf8(c.stateHome), QStringLiteral("/home/u")),
                  QString::fromUtf8(c.expected));
    }
}

TEST(RecoveryFolder, TheDefaultFollowsTheEnvironment) {
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    // Tells a variable set to nothing from one not set at all; qgetenv gives an empty array for
    // both.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/elsewhere/state");
    const QString set = RecoveryFolder::Default();
    qunsetenv("XDG_STATE_HOME");
    const QString unset = RecoveryFolder::Default();
    if (wasSet)
        qputenv("XDG_STATE_HOME", saved);
    EXPECT_EQ(set, QStringLiteral("/elsewhere/state/stagewright/recovery"));
    EXPECT_EQ(unset, QDir::homePath() + QStringLiteral("/.local/state/stagewright/recovery"));
}

TEST(RecoveryFolder, IsMadeForItsOwnerAlone) {
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("state/stagewright/recovery"));
    ASSERT_TRUE(RecoveryFolder::Make(fresh));
    EXPECT_EQ(ModeOf(fresh), 0700u);

    // A folder that already exists is narrowed, here from 0755 to 0700, not merely accepted.
    const QString open = dir.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("open")));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    ASSERT_TRUE(RecoveryFolder::Make(open));
    EXPECT_EQ(ModeOf(open), 0700u);

    const QString file = dir.filePath(QStringLiteral("file"));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    const Outcome refused = RecoveryFolder::Make(file);
    EXPECT_EQ(refused.failure, Outcome::Failure::CannotCreate);
    EXPECT_TRUE(refused.reason.contains(file)) << refused.reason.toStdString();
}

} // namespace
