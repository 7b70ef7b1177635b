/*
 * Runs the real lupdate over a source folder and checks what it extracts. Extract starts the
 * program and turns its translation file into a list of messages; WrittenTwice and Lists then
 * answer questions about that list. The first test applies them to the project's own sources, and
 * the second to small samples with known repeats and a known problem, to show that the check can
 * fail.
 */
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

struct Message {
    QString context;
    QString source;
    QStringList locations;
};

struct Extraction {
    // Set only once lupdate has ended normally with code 0 and its file could be opened. While it
    // is false, an empty message list means nothing.
    bool ran = false;
    // What lupdate said besides the file: with -silent, only problems.
    QString said;
    QList<Message> messages;
};

// lupdate over folder, into a translation file of its own.
Extraction Extract(const QString& folder) {
    Extraction result;
    // The folder is deleted when this function returns, so the translation file has to be read
    // completely before that.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return result;
    const QString ts = scratch.filePath(QStringLiteral("texts.ts"));
    QProcess lupdate;
    // Warnings go to standard error; merging the channels puts them into said as well.
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(LUPDATE_PROGRAM),
                  {QStringLiteral("-silent"), QStringLiteral("-locations"),
                   QStringLiteral("absolute"), folder, QStringLiteral("-ts"), ts});
    // -1 waits without a time limit. The wait also fails when the program could not be started.
    if (!lupdate.waitForFinished(-1) || lupdate.exitStatus() != QProcess::NormalExit ||
        lupdate.exitCode() != 0) {
        result.said = QString::fromUtf8(lupdate.readAll());
        return result;
    }
    // Trimmed so that a run without complaints compares equal to an empty string.
    result.said = QString::fromUtf8(lupdate.readAll()).trimmed();
    QFile file(ts);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    result.ran = true;
    QXmlStreamReader xml(&file);
    // The name element comes once per context, ahead of its messages, so the last one read holds
    // for each message until the next name.
    QString context;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // Added with its context alone; the location and source elements inside it then fill
            // in the last entry.
            result.messages.append({context, {}, {}});
        } else if (xml.name() == QLatin1String("location") && !result.messages.isEmpty()) {
            result.messages.last().locations
                << xml.attributes().value(QLatin1String("filename")).toString() + QLatin1Char(':') +
                       xml.attributes().value(QLatin1String("line")).toString();
        } else if (xml.name() == QLatin1String("source") && !result.messages.isEmpty()) {
            result.messages.last().source = xml.readElementText();
        }
    }
    // A malformed file ends the loop early, which would otherwise look like a shorter list of
    // messages.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return result;
}

// Every text written in more than one place: in two contexts, or twice in one (lupdate lists
// that once, at both places).
QStringList WrittenTwice(const QList<Message>& messages) {
    // Grouped by source text alone, so the same words in two contexts meet under one key. The map
    // also sorts its keys, which fixes the order of the result.
    QMap<QString, QStringList> places;
    for (const Message& message : messages)
        for (const QString& location : message.locations)
            places[message.source] << message.context + QLatin1Char(' ') + location;
    QStringList twice;
    for (auto it = places.cbegin(); it != places.cend(); ++it)
        if (it->size() > 1)
            twice << it.key() + QStringLiteral(": ") + it->join(QStringLiteral(", "));
    return twice;
}

// The context is compared as Latin-1, the source as UTF-8 because it may be Japanese.
bool Lists(const Extraction& extraction, const char* context, const char* source) {
    for (const Message& message : extraction.messages)
        if (message.context == QLatin1String(context) &&
            message.source == QString::fromUtf8(source))
            return true;
    return false;
}

TEST(Lupdate, FindsEveryTextOfTheEditorOnceAndWithoutProblems) {
    const Extraction texts = Extract(QStringLiteral(STAGEWRIGHT_SOURCE_DIR));
    // Stops here on failure, since an empty list would pass the check for repeats below.
    ASSERT_TRUE(texts.ran) << texts.said.toStdString();
    EXPECT_EQ(texts.said, QString()) << "lupdate reports problems";
    EXPECT_EQ(WrittenTwice(texts.messages), QStringList());
    // Texts of the shared messages, of a window and of the command line.
    EXPECT_TRUE(Lists(texts, "Messages", "Stagewright"));
    EXPECT_TRUE(Lists(texts, "Messages", "そのファイルは開けません。"));
    EXPECT_TRUE(Lists(texts, "SettingsWindow", "ファイル設定"));
    EXPECT_TRUE(Lists(texts, "StartArguments", "A .zmk project file."));
}

// The check itself, on sources written for it.
TEST(Lupdate, TellsTextsWrittenTwiceAndCallsItCannotRead) {
    QTemporaryDir sources;
    ASSERT_TRUE(sources.isValid());
    QFile file(sources.filePath(QStringLiteral("Sample.cpp")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#include <QCoreApplication>\n"
               "QString A() { return QCoreApplication::translate(\"One\", \"ゲームルール\"); }\n"
               "QString B() { return QCoreApplication::translate(\"Two\", \"ゲームルール\"); }\n"
               "QString C() { return QCoreApplication::translate(\"One\", \"X指定\"); }\n"
               "QString D() { return QCoreApplication::translate(\"One\", \"X指定\"); }\n"
               "QString E() { return QCoreApplication::translate(\"One\", \"URL\"); }\n");
    // Closing writes out the buffered text before lupdate, another process, opens the file.
    file.close();
    const Extraction twice = Extract(sources.path());
    ASSERT_TRUE(twice.ran) << twice.said.toStdString();
    EXPECT_EQ(twice.said, QString());
    const QStringList found = WrittenTwice(twice.messages);
    // Two of the three texts repeat; "URL" is written once and stays out. "X指定" comes first
    // because X sorts before the katakana.
    ASSERT_EQ(found.size(), 2) << found.join(u'\n').toStdString();
    EXPECT_TRUE(found[0].startsWith(QStringLiteral("X指定: One "))) << found[0].toStdString();
    EXPECT_TRUE(found[1].startsWith(QStringLiteral("ゲームルール: One ")))
        << found[1].toStdString();
    EXPECT_TRUE(found[1].contains(QStringLiteral(", Two "))) << found[1].toStdString();

    // WriteOnly empties the file, so the repeats from before are gone and only the new sample is
    // read.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The class calls tr without the Q_OBJECT macro, which lupdate complains about by name.
    file.write("#include <QCoreApplication>\n"
               "struct Window { QString Caption() { return tr(\"Stage\"); } };\n");
    file.close();
    const Extraction problem = Extract(sources.path());
    EXPECT_TRUE(problem.said.contains(QStringLiteral("Q_OBJECT"))) << problem.said.toStdString();
}

} // namespace
