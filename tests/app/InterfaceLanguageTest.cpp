/*
 * Tests how the interface language follows from the desktop's list of languages, and where the
 * English translation is loaded from. Japanese is the language the texts are written in, so
 * EditorTranslator gives null for it, while English needs a file in one of the folders passed in.
 * No translator is installed here, so the application's own texts stay as they were.
 */
#include "app/InterfaceLanguage.h"
#include "app/Messages.h"
#include "app/texts/MainWindowTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

const QString kJapanese = QStringLiteral("ja");
const QString kEnglish = QStringLiteral("en");

// QLocale::uiLanguages() as Qt gives it for the desktop's settings.
TEST(InterfaceLanguage, IsJapaneseForAJapaneseDesktopOrTheCLocaleAndEnglishForAnyOther) {
    // In these cases the first entry decides: "fr" before "ja" gives English, "ja" before "en"
    // gives Japanese. An empty list counts as Japanese, like C and POSIX.
    const struct {
        const char* desktop;
        QStringList uiLanguages;
        QString language;
    } cases[] = {
        {"LANG=C, LC_ALL=C, nothing set", {QStringLiteral("C")}, kJapanese},
        {"no language at all", {}, kJapanese},
        {"POSIX", {QStringLiteral("POSIX")}, kJapanese},
        {"LANG=ja_JP.UTF-8",
         {QStringLiteral("ja-JP"), QStringLiteral("ja-Jpan-JP"), QStringLiteral("ja")},
         kJapanese},
        {"LANGUAGE=ja_JP", {QStringLiteral("ja_JP")}, kJapanese},
        {"LANGUAGE=ja:en",
         {QStringLiteral("ja"), QStringLiteral("ja-Jpan-JP"), QStringLiteral("en")},
         kJapanese},
        {"LANG=en_US.UTF-8",
         {QStringLiteral("en-US"), QStringLiteral("en-Latn-US"), QStringLiteral("en")},
         kEnglish},
        {"LANGUAGE=en", {QStringLiteral("en"), QStringLiteral("en-US")}, kEnglish},
        {"LANGUAGE=fr:ja",
         {QStringLiteral("fr"), QStringLiteral("fr-FR"), QStringLiteral("ja"),
          QStringLiteral("ja-JP")},
         kEnglish},
        {"LC_MESSAGES=de_DE.UTF-8", {QStringLiteral("de-DE"), QStringLiteral("de")}, kEnglish},
        {"Javanese, not Japanese", {QStringLiteral("jv-ID")}, kEnglish},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InterfaceLanguage::For(c.uiLanguages), c.language) << c.desktop;
}

// The test program runs under LANG=C, as its main sets it.
TEST(InterfaceLanguage, UnderTheCLocaleTheTextsAreAsWritten) {
    EXPECT_EQ(InterfaceLanguage::Current(), kJapanese);
    EXPECT_FALSE(InterfaceLanguage::EditorTranslator(kJapanese));
    EXPECT_EQ(MainWindowTexts::FileMenu(), QStringLiteral("File(&F)"));
    EXPECT_EQ(MainWindowTexts::SaveChangesQuestion(), QStringLiteral("変更を保存しますか？"));
    EXPECT_EQ(Messages::ProgramName(), QStringLiteral("グーチョキ工房"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("グーチョキ工房"));
}

TEST(InterfaceLanguage, EnglishComesFromBesideTheProgramNeverFromTheCurrentFolder) {
    // The order matters, as the shared folder comes before the program's own. For a program in
    // /usr/bin the first is /usr/share/stagewright/translations.
    const QStringList folders = InterfaceLanguage::TranslationFolders();
    ASSERT_EQ(folders.size(), 2);
    const QString program = QCoreApplication::applicationDirPath();
    EXPECT_EQ(folders[0],
              QDir::cleanPath(program + QStringLiteral("/../share/stagewright/translations")));
    EXPECT_EQ(folders[1], program);

    QTemporaryDir here;
    ASSERT_TRUE(here.isValid());
    // The current folder will hold a file that can be loaded, so a null result below comes from
    // refusing relative and empty folder names.
    ASSERT_TRUE(QFile::copy(QStringLiteral(STAGEWRIGHT_ENGLISH_QM),
                            here.filePath(QStringLiteral("stagewright_en.qm"))));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(here.path()));
    const std::unique_ptr<QTranslator> relative =
        InterfaceLanguage::EditorTranslator(kEnglish, {QStringLiteral("."), QString()});
    // The current folder belongs to the whole process and this one is deleted at the end of the
    // test, so it is put back at once.
    QDir::setCurrent(before);
    EXPECT_FALSE(relative);

    // The first folder does not exist, so the search has to go on to the second. Success also
    // shows that the copied file was good in the check above.
    const std::unique_ptr<QTranslator> found = InterfaceLanguage::EditorTranslator(
        kEnglish, {here.filePath(QStringLiteral("missing")), here.path()});
    ASSERT_TRUE(found);
    // Asks the loaded file directly, by context and source text.
    EXPECT_EQ(found->translate("MainWindow", "File(&F)"), QStringLiteral("&File"));
    EXPECT_FALSE(
        InterfaceLanguage::EditorTranslator(kEnglish, {here.filePath(QStringLiteral("missing"))}));
}

} // namespace
