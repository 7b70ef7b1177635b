/*
 * Checks a Qt translation file in two ways. ReadTs turns it into a flat list of entries, whose
 * translations are tested for completeness, Japanese characters, placeholders and mnemonics.
 * RefreshCopy runs lupdate on a temporary copy and reads that back through ReadTs, so that the
 * entries lupdate marks show where the file and the sources differ. The remaining tests try
 * RefreshCopy and HoldsJapanese on small samples with known answers.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

// The English translation: every text of the editor translated, into English, and the file in
// step with the sources.
namespace {

struct Entry {
    QString context;
    QString source;
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty when finished
};

// Streams through the XML once and fills entries as their elements turn up. An unreadable file
// records a failure and gives an empty list, so callers don't have to report it themselves.
QList<Entry> ReadTs(const QString& path) {
    QList<Entry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return entries;
    }
    QXmlStreamReader xml(&file);
    // Outlives the loop pass because a context's name comes once, ahead of its messages, and
    // applies to them until the next name.
    QString context;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // The entry is added as soon as its message opens, and the source and translation that
            // follow fill in the last one. A message lacking either keeps an empty string there.
            entries.append({context, {}, {}, {}});
        } else if (xml.name() == QLatin1String("source") && !entries.isEmpty()) {
            entries.last().source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation") && !entries.isEmpty()) {
            // The type has to be read before the text: readElementText moves the reader on to the
            // end tag, where the attributes are no longer available.
            entries.last().type = xml.attributes().value(QLatin1String("type")).toString();
            entries.last().translation = xml.readElementText();
        }
    }
    // atEnd is also true after a parse error, so without this check a broken file would pass for a
    // short one.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return entries;
}

// Kana, kanji and the full-width forms: what no English text holds.
bool IsJapanese(char32_t c) {
    // Typographic signs used in English lie below these blocks: the curly quote is U+201C and the
    // upward arrow U+2191, while the first block starts at U+3000, the ideographic space.
    return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

bool HoldsJapanese(const QString& text) {
    // Goes by code points, not UTF-16 units, so a surrogate pair is judged as one character.
    for (const char32_t c : text.toUcs4())
        if (IsJapanese(c))
            return true;
    return false;
}

// Sorted because a translation may reorder its arguments, while repeats are kept because their
// number must agree. "%2 of %1" and "%1 / %2" both give %1, %2, but "%1 %1" does not equal "%1".
QStringList Placeholders(const QString& text) {
    static const QRegularExpression placeholder(QStringLiteral("%[0-9]+"));
    QStringList found;
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    found.sort();
    return found;
}

// Serves as failure text and as the form of the lists in Refresh, so the expected values below
// spell it out, as in: One "復元".
QString Describe(const Entry& entry) {
    return entry.context + QStringLiteral(" \"") + entry.source + QStringLiteral("\"");
}

// lupdate over sources into a copy of ts, as scripts/update-translations.sh runs it but keeping
// what is gone: the entries the script would add or drop.
struct Refresh {
    // Empty when lupdate succeeded. Callers check it first, since the two lists stay empty after a
    // failure and would look like a file in step.
    QString problem;
    QStringList untranslated;
    QStringList gone;
};

Refresh RefreshCopy(const QString& sources, const QString& ts) {
    Refresh result;
    QTemporaryDir scratch;
    // lupdate rewrites the file it is given, so it gets a copy, which goes away with the scratch
    // folder on return.
    const QString copy = scratch.filePath(QStringLiteral("copy.ts"));
    if (!scratch.isValid() || !QFile::copy(ts, copy)) {
        result.problem = QStringLiteral("cannot copy ") + ts;
        return result;
    }
    QProcess lupdate;
    // Merged so that the readAll below also picks up what lupdate writes to standard error.
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(LUPDATE_PROGRAM),
                  {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                   QStringLiteral("-target-language"), QStringLiteral("en"), sources,
                   QStringLiteral("-ts"), copy});
    // The -1 waits without a time limit.
    if (!lupdate.waitForFinished(-1) || lupdate.exitStatus() != QProcess::NormalExit ||
        lupdate.exitCode() != 0) {
        result.problem = QString::fromUtf8(lupdate.readAll());
        return result;
    }
    // A text new to the sources arrives as unfinished and goes to the first list. An entry that
    // has a translation and some other type, such as vanished, goes to the second. Finished
    // entries have no type and are passed over.
    for (const Entry& entry : ReadTs(copy)) {
        if (entry.type == QLatin1String("unfinished") || entry.translation.isEmpty())
            result.untranslated << Describe(entry);
        else if (!entry.type.isEmpty())
            result.gone << Describe(entry);
    }
    return result;
}

const QString kRefresh =
    QStringLiteral("run scripts/update-translations.sh, then translate what it marks unfinished in "
                   "translations/stagewright_en.ts");

TEST(EnglishTranslation, EveryTextIsTranslatedIntoEnglish) {
    // The minimum below keeps an empty or badly cut list from passing, as the loop would then have
    // little or nothing to check.
    const QList<Entry> entries = ReadTs(QStringLiteral(STAGEWRIGHT_TRANSLATION));
    // The menus, a message and the window titles at least.
    ASSERT_GE(entries.size(), 100);
    QSet<QString> contexts;
    for (const Entry& entry : entries) {
        SCOPED_TRACE(Describe(entry).toStdString());
        contexts.insert(entry.context);
        EXPECT_EQ(entry.type, QString()) << "not finished";
        EXPECT_FALSE(entry.translation.isEmpty());
        EXPECT_FALSE(HoldsJapanese(entry.translation)) << entry.translation.toStdString();
        EXPECT_EQ(Placeholders(entry.translation), Placeholders(entry.source))
            << entry.translation.toStdString();
        // One mnemonic at most, where the source has one.
        const QString marks = QString(entry.translation).remove(QStringLiteral("&&"));
        // A doubled ampersand shows as a plain one in Qt, so it is taken out of the translation
        // before counting. "Cut && &Paste" leaves one mark, which is accepted if the source has at
        // least one.
        EXPECT_LE(marks.count(QLatin1Char('&')), QString(entry.source).count(QLatin1Char('&')))
            << entry.translation.toStdString();
    }
    for (const char* context :
         {"MainWindow", "Messages", "SettingsWindow", "StageWindow", "Steps", "StartArguments"})
        EXPECT_TRUE(contexts.contains(QLatin1String(context))) << context;
}

TEST(EnglishTranslation, HoldsEveryTextOfTheSourcesAndNoOther) {
    const Refresh refresh = RefreshCopy(QStringLiteral(STAGEWRIGHT_SOURCE_DIR),
                                        QStringLiteral(STAGEWRIGHT_TRANSLATION));
    // Stops here on a failed run, whose empty lists would satisfy both checks below.
    ASSERT_EQ(refresh.problem, QString()) << refresh.problem.toStdString();
    EXPECT_EQ(refresh.untranslated, QStringList())
        << "texts without an English translation: " << kRefresh.toStdString();
    EXPECT_EQ(refresh.gone, QStringList())
        << "translations of texts no longer written: " << kRefresh.toStdString();
}

// The check itself, on sources and a translation written for it.
TEST(EnglishTranslation, TellsANewTextAndOneThatWent) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    QFile source(scratch.filePath(QStringLiteral("src/Sample.cpp")));
    // Has to precede the open, which creates a file but not its folder.
    ASSERT_TRUE(QDir().mkpath(scratch.filePath(QStringLiteral("src"))));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("#include <QCoreApplication>\n"
                 "QString A() { return QCoreApplication::translate(\"One\", \"保存\"); }\n"
                 "QString B() { return QCoreApplication::translate(\"One\", \"復元\"); }\n");
    // Closing flushes the text to disk, where lupdate, a separate process, reads it.
    source.close();
    QFile ts(scratch.filePath(QStringLiteral("sample.ts")));
    ASSERT_TRUE(ts.open(QIODevice::WriteOnly));
    // 保存 stands in both files and must not be reported, 破棄 only here, so it counts as gone, and 復元
    // only in the source, so it counts as untranslated.
    ts.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
             "<TS version=\"2.1\" language=\"en\">\n<context>\n<name>One</name>\n"
             "<message><source>保存</source><translation>Save</translation></message>\n"
             "<message><source>破棄</source><translation>Discard</translation></message>\n"
             "</context>\n</TS>\n");
    ts.close();
    const Refresh refresh = RefreshCopy(scratch.filePath(QStringLiteral("src")), ts.fileName());
    ASSERT_EQ(refresh.problem, QString()) << refresh.problem.toStdString();
    EXPECT_EQ(refresh.untranslated, QStringList{QStringLiteral("One \"復元\"")});
    EXPECT_EQ(refresh.gone, QStringList{QStringLiteral("One \"破棄\"")});
    // The file under test is left as it was.
    EXPECT_EQ(ReadTs(ts.fileName()).size(), 2);
}

TEST(EnglishTranslation, JapaneseIsToldFromEnglish) {
    // Covers the edges of the ranges too: half-width kana and full-width Latin letters from the
    // last block, and the ideographic space, the very first character of the first.
    for (const char* japanese : {"保存", "ｶﾅ", "ＡＢ", "「", "　"})
        EXPECT_TRUE(HoldsJapanese(QString::fromUtf8(japanese))) << japanese;
    for (const char* english : {"“About this file”", "Save &As…", "↑", "Stage %1"})
        EXPECT_FALSE(HoldsJapanese(QString::fromUtf8(english))) << english;
}

} // namespace
