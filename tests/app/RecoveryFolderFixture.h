#pragma once

#include "AppFixture.h"
#include "recovery/RecoveryFolder.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// The recovery folder of the editors a test makes: a state folder of the test's own.
class RecoveryFolderFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        previousState_ = qgetenv("XDG_STATE_HOME");
        ASSERT_TRUE(state.isValid());
        qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
        folder = RecoveryFolder::Default();
    }
    void TearDown() override {
        qputenv("XDG_STATE_HOME", previousState_);
        AppFixture::TearDown();
    }

    QTemporaryDir state;
    QString folder;

private:
    QByteArray previousState_;
};
