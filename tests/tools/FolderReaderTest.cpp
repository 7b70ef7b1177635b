#include "FolderReader.h"

#include "JpegFixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

QByteArray Json(const QJsonObject& root) {
    return QJsonDocument(root).toJson();
}

// The folder reader works on files held in memory as it does on a folder: the same checks of
// names, limits and contents.
TEST(FolderReader, ReadsAProjectFromFilesHeldInMemory) {
    FolderReader::MemoryFolder folder;
    folder.files[QStringLiteral("a.jpg")] = Fixtures::MakeJpeg(12, 8);
    folder.files[QStringLiteral("pics/b.jpg")] = Fixtures::MakeJpeg(12, 8, Qt::red);
    const QJsonObject action{{QStringLiteral("rect"), QJsonArray{1, 2, 3, 4}},
                             {QStringLiteral("text"), QStringLiteral("go")}};
    folder.files[QStringLiteral("project.json")] = Json(QJsonObject{
        {QStringLiteral("settings"), QJsonObject{{QStringLiteral("rule"), 1}}},
        {QStringLiteral("stages"),
         QJsonArray{QJsonObject{{QStringLiteral("picture"), QStringLiteral("a.jpg")},
                                {QStringLiteral("actions"), QJsonArray{action}}},
                    QJsonObject{{QStringLiteral("picture"), QStringLiteral("pics/./b.jpg")}}}}});
    Project project;
    const Outcome read = FolderReader::Read(folder, project, nullptr);
    ASSERT_TRUE(read) << read.reason.toStdString();
    ASSERT_EQ(project.Stages.size(), 2u);
    EXPECT_EQ(project.Settings.Rules(), 1);
    EXPECT_EQ(project.Stages[1]->JpegData(), folder.files[QStringLiteral("pics/b.jpg")]);
    ASSERT_EQ(project.Stages[0]->ActionTexts().size(), 1u);
    EXPECT_EQ(project.Stages[0]->ActionTexts()[0]->GetText(), QByteArray("go"));

    const QByteArray password = "pw";
    Project withPassword;
    ASSERT_TRUE(FolderReader::Read(folder, withPassword, &password));
    EXPECT_EQ(withPassword.Settings.Password(), password);

    folder.files[QStringLiteral("project.json")] = Json(QJsonObject{
        {QStringLiteral("stages"),
         QJsonArray{QJsonObject{{QStringLiteral("picture"), QStringLiteral("pics/../../a.jpg")}}}}});
    Project refused;
    const Outcome out = FolderReader::Read(folder, refused, nullptr);
    EXPECT_EQ(out.failure, Outcome::Failure::BadInput) << "a name out of the folder was taken";
    EXPECT_EQ(out.reason, QStringLiteral("stage 1 picture: the name leads out of the folder"));
}

} // namespace
