#pragma once

#include "Project.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

// Runs the zmk program as a user would and builds the project files it is given.
namespace ZmkToolFixture {

struct Result {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// modifier runs in the child before zmk starts: a place to set resource limits.
Result Zmk(const QStringList& args, const std::function<void()>& modifier = {});

QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& bytes);
bool LoadPicture(Stage& stage, const QByteArray& jpeg);

inline constexpr const char* kPassword = "Pw9q!";

// A project that uses every field, with texts that test the JSON forms: Japanese, several lines,
// bytes that are not CP932 and a lone LF.
std::unique_ptr<Project> FullProject();
QString WriteProjectFile(const QString& path, Project& project);
std::unique_ptr<Project> ReadProjectFile(const QString& path);
void ExpectSameProject(const Project& a, const Project& b, bool samePassword);

class ZmkTool : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    // The full project written to disk and read back: what the tool sees of it.
    QString FullFile() {
        auto project = FullProject();
        return WriteProjectFile(Path("full.zmk"), *project);
    }

    QTemporaryDir dir_;
};

} // namespace ZmkToolFixture
