#pragma once

#include "JpegFixtures.h"
#include "ScriptedDialogs.h"
#include "ZmkBuilder.h"
#include "app/Dialogs.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

// A window's caption as the window system shows it: Qt puts the mark of unsaved changes ("*")
// where the title says "[*]", or nothing.
inline QString ShownCaption(QWidget& window) {
    window.winId();
    return window.windowHandle()->title();
}

// Installs scripted dialogs for one test and gives it a scratch directory.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        previous_ = Dialogs::Install(std::move(scripted));
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { Dialogs::Install(std::move(previous_)); }

    QString WriteFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QString Jpeg(const QString& name, int width, int height, QColor colour = QColor(10, 200, 30)) {
        return WriteFile(name, Fixtures::MakeJpeg(width, height, colour));
    }
    // A valid project file of stages pictures of 64 by 48, each of its own colour.
    QString StageFile(const QString& name, int stages) {
        Fixtures::ZmkBuilder file;
        file.Headers(stages);
        for (int i = 1; i <= stages; ++i)
            file.StagePicture(i, Fixtures::MakeJpeg(64, 48, QColor(60 * i, 100, 200)));
        return WriteFile(name, file.End().Bytes());
    }
    // A JPEG cut inside its picture data: the header reads, the pixels do not.
    QString CorruptJpeg(const QString& name) {
        const QByteArray whole = Fixtures::EncodeJpeg(Fixtures::PatternImage(256, 256));
        return WriteFile(name, whole.left(whole.size() * 3 / 4));
    }
    // Types text key by key; unlike QTest::keyClicks it takes any character, Japanese included.
    static void Type(QWidget* widget, const QString& text) {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    // A file that reads fewer bytes than its size says (sysfs reports a page); empty when the
    // system has none.
    static QString ShortReadFile() {
        const QString path = QStringLiteral("/sys/devices/system/cpu/online");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const qint64 size = file.size();
        return file.readAll().size() < size ? path : QString();
    }
    // A named pipe with no writer: opening it for reading would block.
    QString Fifo(const QString& name) {
        const QString path = dir.filePath(name);
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        return path;
    }
    static QByteArray ReadAll(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ScriptedDialogs* dialogs = nullptr;
    QTemporaryDir dir;

private:
    std::unique_ptr<Dialogs> previous_;
};
