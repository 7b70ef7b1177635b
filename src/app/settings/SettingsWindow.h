#pragma once

#include <QWidget>
#include <array>

class Cp932LineEdit;
class Cp932TextEdit;
class FileSettings;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;

// The file settings window, bound to one FileSettings record: every control edits one field.
// Modeless; closing it only hides it.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    SettingsWindow(FileSettings& settings, QWidget* owner);
    ~SettingsWindow() override;

    FileSettings& Settings() { return settings_; }
    // Shows the record's values again (after the file reader filled it).
    void ShowSettings();

    void LoadAboutPictureFile(const QString& fileName);
    void BtnReadClick();
    void BtnClearClick();

    QGroupBox* Rules = nullptr;
    std::array<QRadioButton*, 3> RuleItems{};
    QCheckBox* Adult = nullptr;
    QPushButton* BtnRead = nullptr;
    QPushButton* BtnClear = nullptr;
    QLabel* Label1 = nullptr;
    Cp932TextEdit* AboutText = nullptr;
    QLabel* Label2 = nullptr;
    Cp932LineEdit* URL = nullptr;
    QLabel* Label3 = nullptr;
    Cp932LineEdit* Password = nullptr;
    QGroupBox* AppearTiming = nullptr;
    std::array<QRadioButton*, 2> TimingItems{};
    QGroupBox* AppearPlace = nullptr;
    std::array<QRadioButton*, 2> PlaceItems{};
    QLabel* Label4 = nullptr;
    // The view inside its room: it has the picture's size, the room scrolls where it is smaller.
    QScrollArea* AboutRoom = nullptr;
    QLabel* AboutImage = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    template <size_t N>
    QGroupBox* MakeRadioGroup(const QString& caption, const std::array<const char*, N>& items,
                              std::array<QRadioButton*, N>& buttons, QRect geometry,
                              void (SettingsWindow::*onPick)(int));
    void PickRule(int index);
    void PickTiming(int index);
    void PickPlace(int index);
    void ShowAboutImage();
    void LayOutAboutRoom();

    FileSettings& settings_;
    bool outerSizeSet_ = false;
    bool showing_ = false; // the controls are being set from the record
};
