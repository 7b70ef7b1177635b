/*
 * Measures in pixels how far a control's caption exceeds the room its style leaves for it.
 * TextShortfall chooses the way to measure by widget type and subtracts that room from the width
 * of the text, never going below 0. Widgets of other types report 0.
 */
#include "app/TextRoom.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <algorithm>

namespace {

int Advance(const QWidget& control, const QString& text) {
    // With this flag "&" marks take no width, so "File(&F)" is measured as "File(F)". For text
    // with line breaks the widest line counts.
    return control.fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

int ButtonRoom(const QAbstractButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    // Check and radio buttons lose room to their indicator, so each has its own contents area.
    // Other buttons are measured as push buttons.
    const QStyle::SubElement contents =
        qobject_cast<const QCheckBox*>(&button)      ? QStyle::SE_CheckBoxContents
        : qobject_cast<const QRadioButton*>(&button) ? QStyle::SE_RadioButtonContents
                                                     : QStyle::SE_PushButtonContents;
    return button.style()->subElementRect(contents, &option, &button).width();
}

int GroupCaptionRoom(const QGroupBox& group) {
    QStyleOptionGroupBox option;
    option.initFrom(&group);
    option.text = group.title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect caption = group.style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                        QStyle::SC_GroupBoxLabel, &group);
    // The style sizes the caption to its text; what it may not pass is the group's own edge.
    return group.width() - caption.left();
}

} // namespace

int TextShortfall(const QWidget& control) {
    // Its style sheet and font as shown.
    control.ensurePolished();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&control))
        return button->text().isEmpty()
                   ? 0
                   : std::max(0, Advance(*button, button->text()) - ButtonRoom(*button));
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        // A wrapping label breaks its text into lines, so a narrow width is no shortfall.
        if (label->text().isEmpty() || label->wordWrap())
            return 0;
        // The margin applies on both sides: text 120 wide in a contents width of 100 with margin 2
        // has 96 to use and lacks 24.
        return std::max(0, Advance(*label, label->text()) -
                               (label->contentsRect().width() - 2 * label->margin()));
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(&control))
        return group->title().isEmpty()
                   ? 0
                   : std::max(0, Advance(*group, group->title()) - GroupCaptionRoom(*group));
    return 0;
}
