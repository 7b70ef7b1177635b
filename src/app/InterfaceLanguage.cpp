/*
 * Picks Japanese or English from the desktop's language list and installs the translator that
 * choice needs. English loads the editor's own translation and leaves Qt's texts alone; Japanese
 * loads Qt's translation and leaves the editor's texts as written, so one call installs at most
 * one translator. A translation that is not found is no error: the texts concerned stay
 * untranslated.
 */
#include "app/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace InterfaceLanguage {
namespace {

// Qt's texts in Japanese, but for the command line's, which answers in English as its help does.
class QtTextsTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        // A null string tells Qt that this translator has no such text, so the English source is
        // shown.
        if (qstrcmp(context, "QCommandLineParser") == 0)
            return {};
        return QTranslator::translate(context, sourceText, disambiguation, n);
    }
};

bool IsJapanese(const QString& language) {
    // Both "ja-JP" and "ja_JP" are cut to "ja".
    const QString primary =
        language.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
    return primary.compare(QLatin1String("ja"), Qt::CaseInsensitive) == 0;
}

// The C locale names no language: the editor is then as it was written.
bool IsCLocale(const QString& language) {
    // "C.UTF-8" counts as "C" once its encoding is cut off.
    const QString name = language.section(QLatin1Char('.'), 0, 0);
    return name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX");
}

} // namespace

QString For(const QStringList& uiLanguages) {
    // value(0) gives an empty string for an empty list, which IsCLocale takes as no language.
    // Later entries do not count: "de" before "ja" gives English.
    const QString first = uiLanguages.value(0);
    return IsCLocale(first) || IsJapanese(first) ? QString::fromLatin1(kJapanese)
                                                 : QString::fromLatin1(kEnglish);
}

QString Current() {
    return For(QLocale::system().uiLanguages());
}

QStringList TranslationFolders() {
    const QString program = QCoreApplication::applicationDirPath();
    if (program.isEmpty())
        return {};
    return {QDir::cleanPath(program + QStringLiteral("/../share/stagewright/translations")),
            program};
}

std::unique_ptr<QTranslator> EditorTranslator(const QString& language, const QStringList& folders) {
    if (language != QLatin1String(kEnglish))
        return nullptr;
    for (const QString& folder : folders) {
        const QString file = QDir(folder).filePath(QStringLiteral("stagewright_en.qm"));
        // A relative folder would be searched from the current directory, so it is skipped.
        if (!QDir::isAbsolutePath(folder) || !QFileInfo(file).isFile())
            continue;
        auto texts = std::make_unique<QTranslator>();
        // A file that fails to load does not end the search; the next folder is tried.
        if (texts->load(file))
            return texts;
    }
    return nullptr;
}

std::unique_ptr<QTranslator> QtTranslator(const QString& language) {
    if (language != QLatin1String(kJapanese))
        return nullptr;
    auto texts = std::make_unique<QtTextsTranslator>();
    if (!texts->load(QStringLiteral("qtbase_ja"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    return texts;
}

void Install(QCoreApplication& app, const QString& language) {
    std::unique_ptr<QTranslator> both[] = {EditorTranslator(language), QtTranslator(language)};
    for (std::unique_ptr<QTranslator>& texts : both) {
        if (!texts)
            continue;
        // installTranslator takes no ownership, so app becomes the parent before the pointer lets
        // go.
        texts->setParent(&app);
        QCoreApplication::installTranslator(texts.release());
    }
}

} // namespace InterfaceLanguage
