/*
 * Gathers pointers to the settings window's controls, so that tests can click them, type into them
 * and measure them directly. The constructor finds each control once by its object name, and
 * Buttons collects the radio buttons of a group into an array. The pointers lead into the window
 * passed in, so they are of use only while that window lives.
 */
#pragma once

#include "ControlByName.h"
#include "app/Cp932LineEdit.h"
#include "app/stage/Cp932TextEdit.h"
#include "settings/FileSettings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <array>

// The settings window's controls, found by their object names.
struct SettingsWindowParts {
    explicit SettingsWindowParts(const QWidget& window)
        : ruleGroup(ControlByName<QGroupBox>(window, QStringLiteral("ruleGroup"))),
          ruleButtons(Buttons<FileSettings::kRuleCount>(window, QStringLiteral("rule"))),
          adultCheck(ControlByName<QCheckBox>(window, QStringLiteral("adultCheck"))),
          readPictureButton(
              ControlByName<QPushButton>(window, QStringLiteral("readPictureButton"))),
          clearPictureButton(
              ControlByName<QPushButton>(window, QStringLiteral("clearPictureButton"))),
          aboutTextLabel(ControlByName<QLabel>(window, QStringLiteral("aboutTextLabel"))),
          aboutTextEdit(ControlByName<Cp932TextEdit>(window, QStringLiteral("aboutTextEdit"))),
          urlLabel(ControlByName<QLabel>(window, QStringLiteral("urlLabel"))),
          urlEdit(ControlByName<Cp932LineEdit>(window, QStringLiteral("urlEdit"))),
          passwordLabel(ControlByName<QLabel>(window, QStringLiteral("passwordLabel"))),
          passwordEdit(ControlByName<Cp932LineEdit>(window, QStringLiteral("passwordEdit"))),
          timingGroup(ControlByName<QGroupBox>(window, QStringLiteral("timingGroup"))),
          timingButtons(
              Buttons<FileSettings::kAppearTimingCount>(window, QStringLiteral("timing"))),
          placeGroup(ControlByName<QGroupBox>(window, QStringLiteral("placeGroup"))),
          placeButtons(Buttons<FileSettings::kAppearPlaceCount>(window, QStringLiteral("place"))),
          aboutPictureLabel(ControlByName<QLabel>(window, QStringLiteral("aboutPictureLabel"))),
          aboutPictureRoom(ControlByName<QScrollArea>(window, QStringLiteral("aboutPictureRoom"))),
          aboutPictureView(ControlByName<QLabel>(window, QStringLiteral("aboutPictureView"))) {}

    QGroupBox* ruleGroup;
    // The index is the value of the setting: a click on ruleButtons[1] makes Rules() return 1.
    std::array<QRadioButton*, FileSettings::kRuleCount> ruleButtons;
    QCheckBox* adultCheck;
    QPushButton* readPictureButton;
    QPushButton* clearPictureButton;
    QLabel* aboutTextLabel;
    Cp932TextEdit* aboutTextEdit;
    QLabel* urlLabel;
    Cp932LineEdit* urlEdit;
    QLabel* passwordLabel;
    Cp932LineEdit* passwordEdit;
    QGroupBox* timingGroup;
    std::array<QRadioButton*, FileSettings::kAppearTimingCount> timingButtons;
    QGroupBox* placeGroup;
    std::array<QRadioButton*, FileSettings::kAppearPlaceCount> placeButtons;
    QLabel* aboutPictureLabel;
    // Holds aboutPictureView. The view takes the size of the picture while the room keeps its own,
    // so a picture's size is measured at the view and its overflow at the room's scroll bars.
    QScrollArea* aboutPictureRoom;
    QLabel* aboutPictureView;

private:
    // A radio group's items, named after the group and numbered from 0.
    template <size_t N>
    static std::array<QRadioButton*, N> Buttons(const QWidget& window, const QString& group) {
        // For the group "timing" the names looked up are timingButton0, timingButton1 and so on. N
        // comes from a FileSettings count, so the window must have a button for each index below
        // it.
        std::array<QRadioButton*, N> buttons{};
        for (size_t i = 0; i < N; ++i)
            buttons[i] = ControlByName<QRadioButton>(window, group + QStringLiteral("Button") +
                                                                 QString::number(i));
        return buttons;
    }
};
