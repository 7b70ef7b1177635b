#include "app/settings/SettingsWindow.h"

#include "ProjectDocument.h"
#include "ProjectEdit.h"
#include "app/Cp932LineEdit.h"
#include "app/Dialogs.h"
#include "app/Messages.h"
#include "app/OutcomeMessage.h"
#include "app/StandardError.h"
#include "app/stage/Cp932TextEdit.h"
#include "app/texts/SettingsTexts.h"
#include "app/texts/StepNames.h"

#include <algorithm>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>

namespace {
constexpr int kOuterWidth = 549;
constexpr int kOuterHeight = 435;
const QRect kAboutImageCreated(184, 152, 345, 249);
} // namespace

SettingsWindow::SettingsWindow(ProjectDocument& document, QWidget* owner)
    : QWidget(owner, Qt::Window), document_(document) {
    setWindowTitle(SettingsTexts::WindowCaption());
    // Until the window system tells the frame's size, the whole size is taken as the client's.
    resize(kOuterWidth, kOuterHeight);

    // The controls that make a project step are captioned with its name.
    ruleGroup_ = MakeRadioGroup(StepName(ProjectStep::Rule), QStringLiteral("rule"),
                                &SettingsTexts::RuleChoice, ruleButtons_, QRect(8, 8, 169, 81),
                                &SettingsWindow::PickRule);

    adultCheck_ = new QCheckBox(StepName(ProjectStep::Adult), this);
    adultCheck_->setObjectName(QStringLiteral("adultCheck"));
    adultCheck_->setGeometry(8, 104, 57, 25);
    connect(adultCheck_, &QCheckBox::toggled, this, [this](bool on) { document_.SetAdult(on); });

    readPictureButton_ = new QPushButton(StepName(ProjectStep::LoadAboutPicture), this);
    readPictureButton_->setObjectName(QStringLiteral("readPictureButton"));
    readPictureButton_->setGeometry(72, 96, 105, 17);
    connect(readPictureButton_, &QPushButton::clicked, this,
            [this] { RunCommand(this, [this] { readAboutPicture(); }); });

    clearPictureButton_ = new QPushButton(StepName(ProjectStep::ClearAboutPicture), this);
    clearPictureButton_->setObjectName(QStringLiteral("clearPictureButton"));
    clearPictureButton_->setGeometry(72, 120, 105, 17);
    connect(clearPictureButton_, &QPushButton::clicked, this,
            [this] { RunCommand(this, [this] { clearAboutPicture(); }); });

    aboutTextLabel_ = new QLabel(StepName(ProjectStep::AboutText), this);
    aboutTextLabel_->setObjectName(QStringLiteral("aboutTextLabel"));
    aboutTextLabel_->setWordWrap(true);
    aboutTextLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Two whole lines, up to the text below it.
    aboutTextLabel_->setGeometry(8, 142, 164, 26);

    aboutTextEdit_ = new Cp932TextEdit(this);
    aboutTextEdit_->setObjectName(QStringLiteral("aboutTextEdit"));
    aboutTextEdit_->setGeometry(8, 168, 169, 137);
    aboutTextEdit_->setTabChangesFocus(true);
    aboutTextEdit_->setAccessibleName(aboutTextLabel_->text());
    connect(aboutTextEdit_, &QPlainTextEdit::textChanged, this, [this] {
        if (!showing_)
            document_.SetAboutText(aboutTextEdit_->Cp932Text());
    });

    urlLabel_ = new QLabel(StepName(ProjectStep::Url), this);
    urlLabel_->setObjectName(QStringLiteral("urlLabel"));
    // The font standing in for the designed one writes "URL" wider than the 22 pixels it was
    // given; the label has its row to itself, so it grows rather than cut its text.
    urlLabel_->setGeometry(8, 312, std::max(22, urlLabel_->sizeHint().width()), 12);

    urlEdit_ = new Cp932LineEdit(this);
    urlEdit_->setObjectName(QStringLiteral("urlEdit"));
    urlEdit_->setGeometry(8, 328, 169, 20);
    urlEdit_->setAccessibleName(urlLabel_->text());
    connect(urlEdit_, &Cp932LineEdit::BytesEdited, this,
            [this](const QByteArray& bytes) { document_.SetUrl(bytes); });

    passwordLabel_ = new QLabel(StepName(ProjectStep::Password), this);
    passwordLabel_->setObjectName(QStringLiteral("passwordLabel"));
    passwordLabel_->setGeometry(8, 360, 54, 12);

    passwordEdit_ = new Cp932LineEdit(this, FileSettings::kMaxPasswordBytes);
    passwordEdit_->setObjectName(QStringLiteral("passwordEdit"));
    passwordEdit_->setGeometry(8, 376, 169, 20);
    passwordEdit_->setAccessibleName(passwordLabel_->text());
    // A secret: shown masked.
    passwordEdit_->setEchoMode(QLineEdit::Password);
    connect(passwordEdit_, &Cp932LineEdit::BytesEdited, this,
            [this](const QByteArray& bytes) { document_.SetPassword(bytes); });

    timingGroup_ = MakeRadioGroup(StepName(ProjectStep::AppearTiming), QStringLiteral("timing"),
                                  &SettingsTexts::AppearTimingChoice, timingButtons_,
                                  QRect(184, 16, 233, 49), &SettingsWindow::PickTiming);
    placeGroup_ = MakeRadioGroup(StepName(ProjectStep::AppearPlace), QStringLiteral("place"),
                                 &SettingsTexts::AppearPlaceChoice, placeButtons_,
                                 QRect(184, 72, 233, 49), &SettingsWindow::PickPlace);

    aboutPictureLabel_ = new QLabel(SettingsTexts::AboutPictureLabel(), this);
    aboutPictureLabel_->setObjectName(QStringLiteral("aboutPictureLabel"));
    aboutPictureLabel_->setGeometry(184, 128, 206, 12);

    aboutPictureRoom_ = new QScrollArea(this);
    aboutPictureRoom_->setObjectName(QStringLiteral("aboutPictureRoom"));
    aboutPictureRoom_->setFrameShape(QFrame::NoFrame);
    aboutPictureRoom_->setWidgetResizable(false);
    aboutPictureRoom_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    aboutPictureRoom_->setBackgroundRole(QPalette::Window);
    aboutPictureView_ = new QLabel;
    aboutPictureView_->setObjectName(QStringLiteral("aboutPictureView"));
    aboutPictureView_->setScaledContents(false);
    aboutPictureView_->setAccessibleName(aboutPictureLabel_->text());
    aboutPictureRoom_->setWidget(aboutPictureView_);
    LayOutAboutRoom();

    // Tab order of the layout: rules, adult, about text, URL, password, the two picture buttons,
    // appearance timing and place.
    QList<QWidget*> chain;
    for (QRadioButton* b : ruleButtons_)
        chain << b;
    chain << adultCheck_ << aboutTextEdit_ << urlEdit_ << passwordEdit_ << readPictureButton_
          << clearPictureButton_;
    for (QRadioButton* b : timingButtons_)
        chain << b;
    for (QRadioButton* b : placeButtons_)
        chain << b;
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain[i], chain[i + 1]);

    ShowSettings();
    connect(&document_, &ProjectDocument::settingsChanged, this, &SettingsWindow::ShowSettings);
}

SettingsWindow::~SettingsWindow() = default;

const FileSettings& SettingsWindow::settings() const {
    return document_.Settings();
}

template <size_t N>
QGroupBox* SettingsWindow::MakeRadioGroup(const QString& caption, const QString& name,
                                          QString (*itemCaption)(int),
                                          std::array<QRadioButton*, N>& buttons, QRect geometry,
                                          void (SettingsWindow::*onPick)(int)) {
    auto* group = new QGroupBox(caption, this);
    group->setObjectName(name + QStringLiteral("Group"));
    group->setGeometry(geometry);
    // A radio group's look: the caption sits on the frame's top line, and the items share the
    // room below it evenly (the two-item groups are only 49 pixels high).
    group->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 6px; padding: 0px 2px; }"));
    constexpr int kTop = 14;
    const int itemHeight = (geometry.height() - kTop - 2) / int(N);
    for (size_t i = 0; i < N; ++i) {
        buttons[i] = new QRadioButton(itemCaption(int(i)), group);
        buttons[i]->setObjectName(name + QStringLiteral("Button") + QString::number(i));
        buttons[i]->setGeometry(8, kTop + int(i) * itemHeight, geometry.width() - 12, itemHeight);
        connect(buttons[i], &QRadioButton::toggled, this, [this, onPick, i](bool on) {
            if (on)
                (this->*onPick)(int(i));
        });
    }
    return group;
}

void SettingsWindow::PickRule(int index) {
    document_.SetRule(index);
}
void SettingsWindow::PickTiming(int index) {
    document_.SetAppearTiming(index);
}
void SettingsWindow::PickPlace(int index) {
    document_.SetAppearPlace(index);
}

void SettingsWindow::ShowSettings() {
    // A field that shows its value already is left alone, so that typing in it goes on.
    const FileSettings& s = settings();
    showing_ = true;
    ruleButtons_[size_t(s.Rules())]->setChecked(true);
    adultCheck_->setChecked(s.Adult());
    if (aboutTextEdit_->Cp932Text() != s.AboutText())
        aboutTextEdit_->SetCp932Text(s.AboutText());
    urlEdit_->ShowBytes(s.URL());
    passwordEdit_->ShowBytes(s.Password());
    timingButtons_[size_t(s.AppearTiming())]->setChecked(true);
    placeButtons_[size_t(s.AppearPlace())]->setChecked(true);
    ShowAboutImage();
    showing_ = false;
}

void SettingsWindow::ShowAboutImage() {
    const QImage& image = settings().AboutImage();
    // Every change of a setting comes here; typing into a field leaves the picture as it is.
    if (shownImage_ && *shownImage_ == image.cacheKey())
        return;
    shownImage_ = image.cacheKey();
    aboutPictureView_->setPixmap(QPixmap::fromImage(image));
    aboutPictureView_->resize(image.size());
}

void SettingsWindow::LoadAboutPictureFile(const QString& fileName) {
    QByteArray bytes;
    if (!Messages::ReadPictureFile(this, fileName, bytes))
        return;
    // The appearance choices stay as the user set them.
    OutcomeMessage::Of(OutcomeMessage::Operation::TakePicture, document_.LoadAboutPicture(bytes))
        .Show(this);
}

void SettingsWindow::readAboutPicture() {
    const QString path = Dialogs::Instance().OpenFile(this, SettingsTexts::PictureFilter(),
                                                      Dialogs::Folder::Pictures);
    if (path.isEmpty())
        return;
    LoadAboutPictureFile(path);
}

void SettingsWindow::clearAboutPicture() {
    document_.ClearAboutPicture();
}

void SettingsWindow::LayOutAboutRoom() {
    // The room reaches from the view's place to the window's edges (at least the created size).
    const int w = std::max(0, width() - kAboutImageCreated.left() - 8);
    const int h = std::max(0, height() - kAboutImageCreated.top() - 8);
    aboutPictureRoom_->setGeometry(kAboutImageCreated.left(), kAboutImageCreated.top(), w, h);
}

void SettingsWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOutAboutRoom();
}

void SettingsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (outerSizeSet_)
        return;
    outerSizeSet_ = true;
    // The size is the outer one, frame included; the frame is known once the window is mapped.
    QTimer::singleShot(0, this, [this] {
        const QSize frame = frameGeometry().size() - geometry().size();
        if (frame.width() > 0 || frame.height() > 0)
            resize(kOuterWidth - frame.width(), kOuterHeight - frame.height());
    });
}
