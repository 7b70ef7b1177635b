#pragma once

#include "settings/FileSettings.h"

#include <QWidget>
#include <array>
#include <optional>

class Cp932LineEdit;
class ProjectDocument;
class Cp932TextEdit;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;

// The file settings window over the document's settings: every control edits one field through
// the document, and the controls show what the document says changed. Modeless; closing it
// only hides it. Each control has an object name (tests/app/SettingsWindowParts.h).
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    SettingsWindow(ProjectDocument& document, QWidget* owner);
    ~SettingsWindow() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    const FileSettings& settings() const;
    // Shows the settings' values.
    void ShowSettings();
    void LoadAboutPictureFile(const QString& fileName);
    // The commands of the two picture buttons.
    void readAboutPicture();
    void clearAboutPicture();

    // The group is named name + "Group", its items name + "Button" + their index.
    template <size_t N>
    QGroupBox* MakeRadioGroup(const QString& caption, const QString& name,
                              QString (*itemCaption)(int), std::array<QRadioButton*, N>& buttons,
                              QRect geometry, void (SettingsWindow::*onPick)(int));
    void PickRule(int index);
    void PickTiming(int index);
    void PickPlace(int index);
    void ShowAboutImage();
    void LayOutAboutRoom();

    ProjectDocument& document_;
    QGroupBox* ruleGroup_ = nullptr;
    std::array<QRadioButton*, FileSettings::kRuleCount> ruleButtons_{};
    QCheckBox* adultCheck_ = nullptr;
    QPushButton* readPictureButton_ = nullptr;
    QPushButton* clearPictureButton_ = nullptr;
    QLabel* aboutTextLabel_ = nullptr;
    Cp932TextEdit* aboutTextEdit_ = nullptr;
    QLabel* urlLabel_ = nullptr;
    Cp932LineEdit* urlEdit_ = nullptr;
    QLabel* passwordLabel_ = nullptr;
    Cp932LineEdit* passwordEdit_ = nullptr;
    QGroupBox* timingGroup_ = nullptr;
    std::array<QRadioButton*, FileSettings::kAppearTimingCount> timingButtons_{};
    QGroupBox* placeGroup_ = nullptr;
    std::array<QRadioButton*, FileSettings::kAppearPlaceCount> placeButtons_{};
    QLabel* aboutPictureLabel_ = nullptr;
    // The view inside its room: it has the picture's size, the room scrolls where it is smaller.
    QScrollArea* aboutPictureRoom_ = nullptr;
    QLabel* aboutPictureView_ = nullptr;
    bool outerSizeSet_ = false;
    bool showing_ = false;             // the controls are being set from the record
    std::optional<qint64> shownImage_; // the cache key of the picture shown
};
