#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QCoreApplication;
class QTranslator;

// The language the editor speaks: "ja", its texts as written, or "en", through its English
// translation. Qt's own texts (file dialogs, standard buttons) follow the same choice.
namespace InterfaceLanguage {

inline constexpr const char* kJapanese = "ja";
inline constexpr const char* kEnglish = "en";

// The choice for the desktop's languages, most wanted first (QLocale::uiLanguages()): Japanese
// when the first is Japanese or there is none but the C (POSIX) locale, English for any other.
QString For(const QStringList& uiLanguages);
// The choice for this desktop (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
QString Current();

// Where the editor's translations are looked for: beside the installed program
// (share/stagewright/translations under its prefix), then beside the program in the build tree.
// Never the current directory.
QStringList TranslationFolders();

// The translator of the editor's texts into language: for English its translation, the first
// found in folders (absolute ones only); null for Japanese, which needs none, and when none is
// found, the texts then staying as written.
std::unique_ptr<QTranslator> EditorTranslator(const QString& language,
                                              const QStringList& folders = TranslationFolders());
// The translator of Qt's own texts (file dialogs, standard buttons) into language: Qt's Japanese
// translation, but for the command line, which answers in English as its help does; null for
// English, which Qt speaks, and when Qt's translations are not installed.
std::unique_ptr<QTranslator> QtTranslator(const QString& language);
// Installs both for language on app, which keeps them.
void Install(QCoreApplication& app, const QString& language);

} // namespace InterfaceLanguage
