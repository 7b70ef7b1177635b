#include "settings/SettingsWindow.h"

#include "Cp932LineEdit.h"
#include "Dialogs.h"
#include "StandardError.h"
#include "WholeFile.h"
#include "settings/FileSettings.h"
#include "stage/Cp932TextEdit.h"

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

const QString kStagewright = QStringLiteral("Stagewright");
const QString kSWright = QStringLiteral("SWright");
} // namespace

SettingsWindow::SettingsWindow(FileSettings& settings, QWidget* owner)
    : QWidget(owner, Qt::Window), settings_(settings) {
    setWindowTitle(QStringLiteral("ファイル設定"));
    // Until the window system tells the frame's size, the whole size is taken as the client's.
    resize(kOuterWidth, kOuterHeight);

    Rules = MakeRadioGroup<3>(
        QStringLiteral("ゲームルール"),
        {"三回負けたら最初に戻る", "一回負けたら最初に戻る", "一回負けたら一つ戻る"}, RuleItems,
        QRect(8, 8, 169, 81), &SettingsWindow::PickRule);

    Adult = new QCheckBox(QStringLiteral("X指定"), this);
    Adult->setGeometry(8, 104, 57, 25);
    connect(Adult, &QCheckBox::toggled, this, [this](bool on) { settings_.SetAdult(on); });

    BtnRead = new QPushButton(QStringLiteral("イメージの読み込み"), this);
    BtnRead->setGeometry(72, 96, 105, 17);
    connect(BtnRead, &QPushButton::clicked, this,
            [this] { RunCommand(this, [this] { BtnReadClick(); }); });

    BtnClear = new QPushButton(QStringLiteral("イメージのクリア"), this);
    BtnClear->setGeometry(72, 120, 105, 17);
    connect(BtnClear, &QPushButton::clicked, this,
            [this] { RunCommand(this, [this] { BtnClearClick(); }); });

    Label1 = new QLabel(QStringLiteral("このファイルについてで表示するテキスト"), this);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setGeometry(8, 144, 164, 24);

    AboutText = new Cp932TextEdit(this);
    AboutText->setGeometry(8, 168, 169, 137);
    AboutText->setTabChangesFocus(true);
    connect(AboutText, &QPlainTextEdit::textChanged, this, [this] {
        if (!showing_)
            settings_.SetAboutText(AboutText->Cp932Text());
    });

    Label2 = new QLabel(QStringLiteral("URL"), this);
    Label2->setGeometry(8, 312, 22, 12);

    URL = new Cp932LineEdit(this);
    URL->setGeometry(8, 328, 169, 20);
    connect(URL, &Cp932LineEdit::BytesEdited, this,
            [this](const QByteArray& bytes) { settings_.SetUrl(bytes); });

    Label3 = new QLabel(QStringLiteral("パスワード"), this);
    Label3->setGeometry(8, 360, 54, 12);

    Password = new Cp932LineEdit(this, FileSettings::kMaxPasswordBytes);
    Password->setGeometry(8, 376, 169, 20);
    // A secret: shown masked.
    Password->setEchoMode(QLineEdit::Password);
    connect(Password, &Cp932LineEdit::BytesEdited, this,
            [this](const QByteArray& bytes) { settings_.SetPassword(bytes); });

    AppearTiming =
        MakeRadioGroup<2>(QStringLiteral("「このファイルについて」の表示タイミング"),
                          {"ファイル読み込み時に表示する", "ファイル読み込み時に表示しない"},
                          TimingItems, QRect(184, 16, 233, 49), &SettingsWindow::PickTiming);
    AppearPlace = MakeRadioGroup<2>(QStringLiteral("「このファイルについて」の表示位置"),
                                    {"画面中央に表示", "メインウィンドウの右隣に表示"}, PlaceItems,
                                    QRect(184, 72, 233, 49), &SettingsWindow::PickPlace);

    Label4 = new QLabel(QStringLiteral("このファイルについてで表示するイメージ"), this);
    Label4->setGeometry(184, 128, 206, 12);

    AboutRoom = new QScrollArea(this);
    AboutRoom->setFrameShape(QFrame::NoFrame);
    AboutRoom->setWidgetResizable(false);
    AboutRoom->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    AboutRoom->setBackgroundRole(QPalette::Window);
    AboutImage = new QLabel;
    AboutImage->setScaledContents(false);
    AboutRoom->setWidget(AboutImage);
    LayOutAboutRoom();

    // Tab order of the layout: Rules, Adult, AboutText, URL, Password, BtnRead, BtnClear,
    // AppearTiming, AppearPlace.
    QList<QWidget*> chain;
    for (QRadioButton* b : RuleItems)
        chain << b;
    chain << Adult << AboutText << URL << Password << BtnRead << BtnClear;
    for (QRadioButton* b : TimingItems)
        chain << b;
    for (QRadioButton* b : PlaceItems)
        chain << b;
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain[i], chain[i + 1]);

    ShowSettings();
}

SettingsWindow::~SettingsWindow() = default;

template <size_t N>
QGroupBox* SettingsWindow::MakeRadioGroup(const QString& caption, const std::array<const char*, N>& items,
                                  std::array<QRadioButton*, N>& buttons, QRect geometry,
                                  void (SettingsWindow::*onPick)(int)) {
    auto* group = new QGroupBox(caption, this);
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
        buttons[i] = new QRadioButton(QString::fromUtf8(items[i]), group);
        buttons[i]->setGeometry(8, kTop + int(i) * itemHeight, geometry.width() - 12, itemHeight);
        connect(buttons[i], &QRadioButton::toggled, this, [this, onPick, i](bool on) {
            if (on)
                (this->*onPick)(int(i));
        });
    }
    return group;
}

void SettingsWindow::PickRule(int index) {
    settings_.SetRule(index);
}
void SettingsWindow::PickTiming(int index) {
    settings_.SetAppearTiming(index);
}
void SettingsWindow::PickPlace(int index) {
    settings_.SetAppearPlace(index);
}

void SettingsWindow::ShowSettings() {
    showing_ = true;
    RuleItems[size_t(settings_.Rules())]->setChecked(true);
    Adult->setChecked(settings_.Adult());
    AboutText->SetCp932Text(settings_.AboutText());
    URL->SetBytes(settings_.URL());
    Password->SetBytes(settings_.Password());
    TimingItems[size_t(settings_.AppearTiming())]->setChecked(true);
    PlaceItems[size_t(settings_.AppearPlace())]->setChecked(true);
    ShowAboutImage();
    showing_ = false;
}

void SettingsWindow::ShowAboutImage() {
    const QImage& image = settings_.AboutImage();
    AboutImage->setPixmap(QPixmap::fromImage(image));
    AboutImage->resize(image.size());
}

void SettingsWindow::LoadAboutPictureFile(const QString& fileName) {
    QByteArray bytes;
    switch (WholeFile::Read(fileName, bytes)) {
    case WholeFile::Result::CannotOpen:
        Dialogs::Instance().Message(this, QStringLiteral("そのファイルは開けません。"),
                                    kStagewright);
        return;
    case WholeFile::Result::NoMemory:
        Dialogs::Instance().Message(
            this, QStringLiteral("画像読み込みに必要なメモリが確保できません。"), kSWright);
        return;
    case WholeFile::Result::ShortRead:
        Dialogs::Instance().Message(this, QStringLiteral("画像読み込み時に矛盾が発生しました。"),
                                    kSWright);
        return;
    case WholeFile::Result::Ok:
        break;
    }
    // The appearance choices stay as the user set them.
    if (!settings_.LoadAboutPicture(bytes.constData(), bytes.size(), settings_.AppearFlags())) {
        Dialogs::Instance().Message(this, QStringLiteral("JPEGファイルではありません。"), kSWright);
        return;
    }
    ShowAboutImage();
}

void SettingsWindow::BtnReadClick() {
    const QString path =
        Dialogs::Instance().OpenFile(this, QStringLiteral("JPEG-Image File(*.jpg)|*.jpg;*.JPG"));
    if (path.isEmpty())
        return;
    LoadAboutPictureFile(path);
}

void SettingsWindow::BtnClearClick() {
    settings_.ClearAboutPicture();
    ShowAboutImage();
}

void SettingsWindow::LayOutAboutRoom() {
    // The room reaches from the view's place to the window's edges (at least the created size).
    const int w = std::max(0, width() - kAboutImageCreated.left() - 8);
    const int h = std::max(0, height() - kAboutImageCreated.top() - 8);
    AboutRoom->setGeometry(kAboutImageCreated.left(), kAboutImageCreated.top(), w, h);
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
