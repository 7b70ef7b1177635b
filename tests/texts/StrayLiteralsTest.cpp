/*
 * Walks the source tree for .cpp and .h files, hands the relative path and text of each to
 * StrayLiterals, and fails for each literal that comes back. A table of small sources then pins
 * down what that scanner reports and what it lets pass. The path matters as much as the text,
 * since the same words are a finding under one path and accepted under another. Read feeds the
 * walk from disk, while Scan feeds the table from strings.
 */
#include "StrayLiterals.h"

#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// A file that can't be opened gives the same empty text as an empty one, so the walk carries on
// without a message.
QString Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

TEST(StrayLiterals, NoTextAUserReadsStandsOutsideTheTexts) {
    const QString top = QStringLiteral(STAGEWRIGHT_SOURCE_DIR);
    QSet<QString> seen;
    QDirIterator files(top, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // The extra 1 drops the slash after the top folder, so top must not end in one. With top
        // "/s", the path "/s/app/Messages.cpp" becomes "app/Messages.cpp", the form that the known
        // names below use.
        const QString name = path.mid(top.size() + 1);
        seen.insert(name);
        const QList<StrayLiteral> stray = StrayLiterals(name, Read(path));
        for (const StrayLiteral& literal : stray)
            ADD_FAILURE() << name.toStdString() << ":" << literal.line << ": "
                          << literal.reason.toStdString() << " \"" << literal.text.toStdString()
                          << "\" belongs in app/texts/";
    }
    // The walk reached every layer.
    for (const char* known : {"app/Messages.cpp", "app/settings/SettingsWindow.cpp",
                              "view/UiFont.cpp", "core/ProjectDocument.cpp", "tools/zmk/main.cpp"})
        EXPECT_TRUE(seen.contains(QString::fromUtf8(known))) << known;
}

// The part of a finding that the table compares. The literal's text is left out, so a case fails
// on a wrong line or reason.
struct Found {
    int line;
    QString reason;
    bool operator==(const Found&) const = default;
};

// Lets gtest print a mismatch readably. It has to stay in the namespace of Found, where
// argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const Found& found) {
    return out << found.line << " " << found.reason.toStdString();
}

std::vector<Found> Scan(const char* path, const char* source) {
    std::vector<Found> found;
    for (const StrayLiteral& literal :
         StrayLiterals(QString::fromUtf8(path), QString::fromUtf8(source)))
        found.push_back({literal.line, literal.reason});
    return found;
}

TEST(StrayLiterals, TheScannerFindsWhatAUserReadsAndNothingElse) {
    // Must equal the scanner's own wording, because reasons are compared as strings.
    const QString notAscii = QStringLiteral("not ASCII");
    struct Case {
        const char* name;
        const char* path;
        const char* source;
        std::vector<Found> found;
    };
    const Case cases[] = {
        {"a Japanese caption",
         "app/settings/SettingsWindow.cpp",
         "void F() {\n    setWindowTitle(QStringLiteral(\"ファイル設定\"));\n}\n",
         {{2, notAscii}}},
        {"a Japanese text anywhere",
         "core/Project.cpp",
         "const QString kName =\n    QStringLiteral(\"ゲーム\");\n",
         {{2, notAscii}}},
        {"an ASCII caption handed to setText",
         "app/stage/StageWindow.cpp",
         "label->setText(QStringLiteral(\"Open\"));\n",
         {{1, QStringLiteral("setText")}}},
        {"an ASCII button caption",
         "app/Other.cpp",
         "auto* ok = new QPushButton(QStringLiteral(\"OK\"), this);\n",
         {{1, QStringLiteral("QPushButton")}}},
        {"a check box on the stack",
         "app/Other.cpp",
         "QCheckBox box(QStringLiteral(\"X\"));\n",
         {{1, QStringLiteral("QCheckBox")}}},
        {"a menu item through tr",
         "app/Other.cpp",
         "menu->addAction(tr(\"Quit\"));\n",
         {{1, QStringLiteral("addAction")}}},
        {"a tool tip over two lines",
         "app/Other.cpp",
         "button->setToolTip(\n    QStringLiteral(\"Zoom in\"));\n",
         {{2, QStringLiteral("setToolTip")}}},
        {"a raw string", "app/Other.cpp", "const char* k = R\"x(あ)x\";\n", {{1, notAscii}}},
        {"lines counted past a character, a separator and a comment",
         "app/Other.cpp",
         "char q = '\"'; // 「」\nint n = 1'000; /* ゲーム\n */ auto s = u\"ü\";\n",
         {{3, notAscii}}},
        {"the same texts in app/texts",
         "app/texts/SettingsTexts.cpp",
         "return QCoreApplication::translate(\"SettingsWindow\", \"ファイル設定\");\n"
         "label->setText(QStringLiteral(\"Open\"));\n",
         {}},
        {"the shared messages",
         "app/Messages.cpp",
         "return QCoreApplication::translate(\"Messages\", \"そのファイルは開けません。\");\n",
         {}},
        {"the editor's words zmk quotes",
         "tools/zmk/EditorWords.cpp",
         "return QStringLiteral(\"モザイクだけ表示\");\n",
         {}},
        {"the same words elsewhere in zmk",
         "tools/zmk/InfoCommand.cpp",
         "return QStringLiteral(\"モザイクだけ表示\");\n",
         {{1, notAscii}}},
        {"Japanese in comments only",
         "app/Other.cpp",
         "// \"ゲームルール\" is the step's name\n/* 「このファイルについて」 */\nint x;\n",
         {}},
        {"ASCII that is no caption",
         "app/Other.cpp",
         "const QString kFormat = QStringLiteral(\"application/x-stagewright\");\n"
         "label->setText(QStringLiteral(\"%1\").arg(n));\nsetObjectName(QStringLiteral(\"ok\"));\n",
         {}},
        {"the font family",
         "view/UiFont.cpp",
         "const QString family = QStringLiteral(\"ＭＳ Ｐゴシック\");\n",
         {}},
        {"another text beside the font family",
         "view/UiFont.cpp",
         "QStringLiteral(\"ＭＳ Ｐゴシック\");\nQStringLiteral(\"ゴシック\");\n",
         {{2, notAscii}}},
    };
    // Whole vectors are compared, so an extra finding, a lost one or a different order fails too.
    for (const Case& c : cases)
        EXPECT_EQ(Scan(c.path, c.source), c.found) << c.name;
}

} // namespace
