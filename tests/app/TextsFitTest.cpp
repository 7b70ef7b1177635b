#include "SettingsWindowParts.h"
#include "StageWindowFixture.h"
#include "app/settings/SettingsWindow.h"
#include "app/stage/Cp932TextEdit.h"
#include "StageWindowParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <algorithm>

namespace {

// Captions are measured in the font the windows use (IPAPGothic for "ＭＳ Ｐゴシック") with the
// style's own margins: a control given less than that cuts its text.
class TextsFitTest : public StageWindowFixture {
protected:
    // What a widget needs for its text, its sizeHint, fits its geometry.
    static void ExpectRoomFor(const QWidget* widget, const QString& what) {
        const QSize needed = widget->sizeHint();
        EXPECT_GE(widget->width(), needed.width()) << what.toStdString();
        EXPECT_GE(widget->height(), needed.height()) << what.toStdString();
    }
    // Siblings side by side or one above the other, never over each other.
    static void ExpectApart(const std::vector<const QWidget*>& widgets) {
        for (size_t i = 0; i < widgets.size(); ++i)
            for (size_t j = i + 1; j < widgets.size(); ++j)
                EXPECT_FALSE(widgets[i]->geometry().intersects(widgets[j]->geometry()))
                    << i << " and " << j;
    }
};

TEST_F(TextsFitTest, TheFontIsTheOneTheLayoutIsMeasuredFor) {
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(QApplication::font().pixelSize(), 12);
}

TEST_F(TextsFitTest, TheStageWindowShowsFitTheWindowWholeAndItsModesApart) {
    StageWindow& w = Open(64, 48);
    QComboBox* zoom = Parts(w).zoomBox();
    const QString fit = QStringLiteral("ウィンドウに合わせる");
    ASSERT_EQ(zoom->itemText(zoom->count() - 1), fit);
    ExpectRoomFor(zoom, fit);
    // The field the chosen item shows in holds its text.
    Parts(w).FitToWindow();
    ASSERT_EQ(zoom->currentText(), fit);
    QStyleOptionComboBox option;
    option.initFrom(zoom);
    option.currentText = fit;
    option.editable = false;
    const QRect field = zoom->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, zoom);
    EXPECT_GE(field.width(), zoom->fontMetrics().horizontalAdvance(fit));
    // Still inside the panel, clear of the buttons above it.
    EXPECT_TRUE(Parts(w).toolPanel()->contentsRect().contains(zoom->geometry()));
    ExpectApart({zoom, Parts(w).undoButton(), Parts(w).redoButton(), Parts(w).stageTextEdit()});

    // Each item as wide as its mark and text, as high as the taller of them, below the group's
    // caption and inside its frame.
    QGroupBox* group = Parts(w).modeSelector();
    QStyleOptionGroupBox box;
    box.initFrom(group);
    box.text = group->title();
    box.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect caption =
        group->style()->subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxLabel, group);
    ASSERT_FALSE(caption.isEmpty());
    std::vector<const QWidget*> modes;
    for (EditMode mode :
         {EditMode::AddActionText, EditMode::EditActionText, EditMode::EditMosaic}) {
        QRadioButton* button = Parts(w).modeButton(mode);
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_GE(button->width(), button->sizeHint().width());
        EXPECT_GE(button->height(),
                  std::max(button->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight,
                                                        nullptr, button),
                           button->fontMetrics().height()));
        EXPECT_FALSE(button->geometry().intersects(caption));
        EXPECT_TRUE(group->contentsRect().contains(button->geometry()));
        modes.push_back(button);
    }
    ExpectApart(modes);
}

TEST_F(TextsFitTest, TheSettingsWindowShowsTheAboutTextsCaptionWhole) {
    ProjectDocument settingsDocument;
    SettingsWindow w(settingsDocument, nullptr);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const SettingsWindowParts parts(w);
    QLabel* label = parts.aboutTextLabel;
    ASSERT_TRUE(label->wordWrap());
    // Both lines, "…表示する" and "テキスト", within the label.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_GE(label->height(), 2 * label->fontMetrics().height());
    ExpectApart({label, parts.aboutTextEdit, parts.clearPictureButton, parts.adultCheck});
}

} // namespace
