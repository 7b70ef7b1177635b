#include "stage/StageWindow.h"

#include "Dialogs.h"
#include "stage/Cp932TextEdit.h"
#include "stage/Stage.h"
#include "stage/StageImage.h"
#include "stage/ActionTextDialog.h"
#include "stage/TrackDrag.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

namespace {

constexpr QRgb kInvert = 0x00FFFFFF;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

Rect Normalised(const Rect& r) {
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}

QRect ToQRect(const Rect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

} // namespace

StageWindow::StageWindow(Stage& stage, QWidget* owner) : QWidget(owner, Qt::Window), stage_(stage) {
    resize(679, 455);
    BuildLayout();
    BuildPopup();

    frameFont_ = QFont();
    const QFontMetrics metrics(frameFont_);
    int digit = 0;
    for (char c = '0'; c <= '9'; ++c)
        digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(c)));
    numberWidth_ = 5 * digit;
    numberHeight_ = metrics.height();

    EnsureRasters();
}

StageWindow::~StageWindow() = default;

void StageWindow::SetStageNumber(int number) {
    setWindowTitle(QStringLiteral("Stage %1").arg(number));
}

void StageWindow::BuildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    panel1_ = new QFrame(this);
    panel1_->setObjectName(QStringLiteral("Panel1"));
    panel1_->setFrameShape(QFrame::Panel);
    panel1_->setFrameShadow(QFrame::Raised);
    panel1_->setFixedHeight(145);
    layout->addWidget(panel1_);

    modeSelector_ = new QGroupBox(QStringLiteral("編集モード"), panel1_);
    modeSelector_->setObjectName(QStringLiteral("ModeSelector"));
    modeSelector_->setGeometry(8, 8, 169, 65);
    auto* modeLayout = new QVBoxLayout(modeSelector_);
    modeLayout->setContentsMargins(6, 2, 2, 2);
    modeLayout->setSpacing(0);
    modeButtons_ = new QButtonGroup(this);
    const QString items[] = {QStringLiteral("アクションテキストの追加"),
                             QStringLiteral("アクションテキストの編集"),
                             QStringLiteral("モザイクの編集")};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(items[i], modeSelector_);
        modeLayout->addWidget(button);
        modeButtons_->addButton(button, i);
    }
    modeButtons_->button(0)->setChecked(true);
    connect(modeButtons_, &QButtonGroup::idClicked, this, &StageWindow::OnModeSelect);

    mosCheckBox_ = new QCheckBox(QStringLiteral("モザイクだけ表示"), panel1_);
    mosCheckBox_->setObjectName(QStringLiteral("MosCheckBox"));
    mosCheckBox_->setGeometry(16, 80, 161, 17);
    connect(mosCheckBox_, &QCheckBox::clicked, this, &StageWindow::OnCkeckMos);

    penLabel_ = new QLabel(QStringLiteral("モザイクペンの太さ:"), panel1_);
    penLabel_->setObjectName(QStringLiteral("PenLabel"));
    penLabel_->move(16, 104);
    penLabel_->setMinimumWidth(160);
    penLabel_->adjustSize();

    penSize_ = new QSlider(Qt::Horizontal, panel1_);
    penSize_->setObjectName(QStringLiteral("PenSize"));
    penSize_->setGeometry(8, 120, 169, 17);
    penSize_->setRange(1, 50);
    penSize_->setValue(10);
    penSize_->setTickInterval(1);
    penSize_->setSingleStep(1);
    penSize_->setTickPosition(QSlider::TicksBelow);
    connect(penSize_, &QSlider::valueChanged, this, &StageWindow::OnChangePenSize);

    label1_ = new QLabel(QStringLiteral("このステージで表示するテキスト"), panel1_);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->move(184, 5);
    label1_->adjustSize();

    stageText_ = new Cp932TextEdit(panel1_);
    stageText_->setObjectName(QStringLiteral("StageText"));
    stageText_->setGeometry(185, 24, 353, 105);
    stageText_->setLineWrapMode(QPlainTextEdit::NoWrap);
    stageText_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    stageText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    stageText_->SetCp932Text(stage_.StageText());
    connect(stageText_, &QPlainTextEdit::textChanged, this,
            [this] { stage_.SetStageText(stageText_->Cp932Text()); });

    scrollBox1_ = new QScrollArea(this);
    scrollBox1_->setObjectName(QStringLiteral("ScrollBox1"));
    scrollBox1_->setWidgetResizable(false);
    scrollBox1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    stageImage_ = new ::StageImage;
    stageImage_->setObjectName(QStringLiteral("StageImage"));
    scrollBox1_->setWidget(stageImage_);
    layout->addWidget(scrollBox1_, 1);

    stageImage_->onMouseDown = [this](Qt::MouseButton b, int x, int y) { OnMouseDown(b, x, y); };
    stageImage_->onMouseMove = [this](int x, int y) { OnMouseMove(x, y); };
    stageImage_->onMouseUp = [this](Qt::MouseButton b, int x, int y) { OnMouseUp(b, x, y); };
}

void StageWindow::BuildPopup() {
    editPopup_ = new QMenu(this);
    editPopup_->setObjectName(QStringLiteral("EditPopup"));
    auto add = [this](const char* name, const QString& caption) {
        QAction* action = editPopup_->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    auto separator = [this](const char* name) {
        QAction* action = editPopup_->addSeparator();
        action->setObjectName(QLatin1String(name));
    };
    editTxt_ = add("EditTxt", QStringLiteral("テキストの編集"));
    separator("N2");
    moveBefore_ = add("MoveBefore", QStringLiteral("一つ前に移動"));
    moveFront_ = add("MoveFront", QStringLiteral("最前面に移動"));
    separator("N1");
    moveAfter_ = add("MoveAfter", QStringLiteral("一つ後ろに移動"));
    moveBack_ = add("MoveBack", QStringLiteral("最背面に移動"));
    separator("N3");
    deleteAction_ = add("DeleteAction", QStringLiteral("削除"));
}

void StageWindow::EnsureRasters() {
    const QImage& source = stage_.ImageBuffer();
    if (source.isNull()) {
        // No picture yet: the layout's size, plain white.
        if (offScreen_.isNull()) {
            picture_ = QImage(513, 281, QImage::Format_RGB32);
            picture_.fill(Qt::white);
        }
    } else if (source.cacheKey() != picture_.cacheKey() || picture_.isNull()) {
        picture_ = source.format() == QImage::Format_RGB32
                       ? source
                       : source.convertToFormat(QImage::Format_RGB32);
    }
    if (offScreen_.size() != picture_.size()) {
        offScreen_ = QImage(picture_.size(), QImage::Format_RGB32);
        offScreen_.fill(Qt::white);
        stageImage_->SetRaster(&offScreen_);
    }
}

Rect StageWindow::WholePicture() const {
    return {0, 0, offScreen_.width(), offScreen_.height()};
}

void StageWindow::RedrawRect(const Rect& rect) {
    const Rect clip = rect.Intersected(WholePicture());
    if (clip.IsEmpty())
        return;
    if (editMode_ == 2) {
        // The overlay reads the picture and writes OffScreen in one pass.
        DrawMosaicOverlay(clip);
    } else {
        const size_t bytes = size_t(clip.Width()) * sizeof(QRgb);
        for (int y = clip.top; y < clip.bottom; ++y)
            std::memcpy(offScreen_.scanLine(y) + clip.left * 4,
                        picture_.constScanLine(y) + clip.left * 4, bytes);
        DrawActionFrames(clip);
    }
    // StageImage shows OffScreen: repainting the area copies it to the screen.
    stageImage_->update(ToQRect(clip));
}

Rect StageWindow::NumberBox(const Rect& frame, int index) const {
    // Wide enough for five digits whatever the number, so that a renumbering that shortens a
    // label still wipes the old one when the action text's area is redrawn.
    const int digits = int(QString::number(index).size());
    const int width = std::max(numberWidth_, numberWidth_ / 5 * digits);
    const int x = frame.left + 5;
    const int y = frame.top + 5;
    return {x - 1, y - 1, x + width + 2, y + numberHeight_ + 1};
}

Rect StageWindow::ActionArea(int index) const {
    const auto& actions = stage_.ActionTexts();
    if (index < 0 || index >= int(actions.size()))
        return {};
    const Rect& r = actions[size_t(index)]->GetRect();
    return Normalised(r).Inflated(2).United(NumberBox(r, index));
}

void StageWindow::InvertOutline(const Rect& frame, const Rect& clip) {
    uchar* base = offScreen_.bits();
    const qsizetype stride = offScreen_.bytesPerLine();
    auto invertSpan = [&](QRgb* row, int from, int to) {
        from = std::max(from, clip.left);
        to = std::min(to, clip.right);
        for (int x = from; x < to; ++x)
            row[x] ^= kInvert;
    };
    const int l = frame.left, t = frame.top, r = frame.right, b = frame.bottom;
    const int y0 = std::max(t - 1, clip.top);
    const int y1 = std::min(b + 2, clip.bottom);
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<QRgb*>(base + y * stride);
        if (y <= t + 1 || y >= b - 1) {
            invertSpan(row, l - 1, r + 2);
        } else if (l + 2 >= r - 1) {
            invertSpan(row, l - 1, r + 2); // the side bands meet
        } else {
            invertSpan(row, l - 1, l + 2);
            invertSpan(row, r - 1, r + 2);
        }
    }
}

void StageWindow::DrawActionFrames(const Rect& clip) {
    std::unique_ptr<QPainter> painter;
    const auto& actions = stage_.ActionTexts();
    for (size_t i = 0; i < actions.size(); ++i) {
        const Rect& r = actions[i]->GetRect();
        const Rect frame = Normalised(r);
        // The whole drawn frame decides, not the rectangle alone: a redraw that touches only the
        // outer line of an outline or a label must draw it again.
        const Rect band{frame.left - 1, frame.top - 1, frame.right + 2, frame.bottom + 2};
        const Rect number = NumberBox(r, int(i));
        const bool bandHit = !band.Intersected(clip).IsEmpty();
        const bool numberHit = !number.Intersected(clip).IsEmpty();
        if (bandHit)
            InvertOutline(frame, clip);
        if (numberHit) {
            if (!painter) {
                painter = std::make_unique<QPainter>(&offScreen_);
                painter->setClipRect(ToQRect(clip));
                painter->setFont(frameFont_);
                painter->setPen(Qt::black);
                painter->setBrush(Qt::NoBrush);
            }
            painter->drawText(QRect(r.left + 5, r.top + 5, numberWidth_ * 4, numberHeight_ * 2),
                              Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, QString::number(i));
        }
    }
}

void StageWindow::DrawMosaicOverlay(const Rect& clip) {
    // Composes picture and mask straight into OffScreen: the picture's pixel inverted where the
    // bit is 1, or white/black alone in the mosaic-only view. Each row is laid down whole first
    // (a plain copy, or black) and then changed where the mask has bits; empty stretches of the
    // mask are skipped eight bytes at a time.
    const MosaicMask& mask = stage_.Mask();
    const bool haveMask = !mask.IsNull() && mask.Width() == offScreen_.width() &&
                          mask.Height() == offScreen_.height();
    const int c0 = clip.left >> 3;
    const int c1 = (clip.right - 1) >> 3; // inclusive
    for (int y = clip.top; y < clip.bottom; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(picture_.constScanLine(y));
        auto* off = reinterpret_cast<QRgb*>(offScreen_.scanLine(y));
        if (mosaicOnly_)
            std::fill(off + clip.left, off + clip.right, kBlack);
        else
            std::memcpy(off + clip.left, src + clip.left, size_t(clip.Width()) * sizeof(QRgb));
        if (!haveMask)
            continue;
        const uint8_t* bits = mask.Bits() + qsizetype(mask.Height() - 1 - y) * mask.Stride();
        for (int c = c0; c <= c1; ++c) {
            if (c + 8 <= c1 + 1) {
                uint64_t word;
                std::memcpy(&word, bits + c, sizeof word);
                if (word == 0) {
                    c += 7;
                    continue;
                }
            }
            const uint8_t byte = bits[c];
            if (byte == 0)
                continue;
            const int from = std::max(c * 8, clip.left);
            const int to = std::min(c * 8 + 8, clip.right);
            QRgb* p = off + c * 8;
            if (byte == 0xFF && to - from == 8) {
                if (mosaicOnly_)
                    std::fill(p, p + 8, kWhite);
                else
                    for (int i = 0; i < 8; ++i)
                        p[i] ^= kInvert;
                continue;
            }
            for (int x = from; x < to; ++x) {
                if (!(byte & (0x80u >> (x & 7))))
                    continue;
                off[x] = mosaicOnly_ ? kWhite : (off[x] ^ kInvert);
            }
        }
    }
}

void StageWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    EnsureRasters();
    RedrawRect(WholePicture());
}

// A hidden window never sees the release of a press made on it: end that press here, as a
// release would, but without opening the text dialog.
void StageWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!buttonHeld_)
        return;
    buttonHeld_ = false;
    if (actionPress_)
        EndDrag();
}

void StageWindow::OnModeSelect(int index) {
    if (index == editMode_)
        return;
    const bool overlayChanges = index == 2 || editMode_ == 2;
    editMode_ = index;
    if (overlayChanges)
        RedrawRect(WholePicture());
}

void StageWindow::OnCkeckMos() {
    const bool ticked = mosCheckBox_->isChecked();
    if (ticked == mosaicOnly_)
        return;
    mosaicOnly_ = ticked;
    if (editMode_ == 2)
        RedrawRect(WholePicture());
}

void StageWindow::OnChangePenSize() {
    penLabel_->setText(QStringLiteral("モザイクペンの太さ:") + QString::number(penSize_->value()));
    penLabel_->adjustSize();
}

void StageWindow::PaintMosaicDisc(int x, int y) {
    const int r = penSize_->value();
    stage_.Mask().PaintDisc({x - r, y - r, x + r, y + r}, heldButton_ == 0);
    RedrawRect({x - r, y - r, x + r + 1, y + r + 1});
}

void StageWindow::RefreshAllActions() {
    for (int i = 0; i < int(stage_.ActionTexts().size()); ++i)
        RedrawRect(ActionArea(i));
}

void StageWindow::OnMouseDown(Qt::MouseButton button, int x, int y) {
    if (buttonHeld_ || (button != Qt::LeftButton && button != Qt::RightButton))
        return;
    heldButton_ = button == Qt::LeftButton ? 0 : 1;
    auto& actions = stage_.ActionTexts();
    switch (editMode_) {
    case 0: {
        if (heldButton_ == 1)
            return;
        buttonHeld_ = true;
        lastX_ = x;
        lastY_ = y;
        dragKind_ = BottomRight;
        currentAction_ = 0;
        dragged_ = false;
        actionPress_ = true;
        auto action = std::make_unique<ActionText>();
        action->SetRect({x, y, x, y});
        actions.insert(actions.begin(), std::move(action));
        RefreshAllActions();
        return;
    }
    case 1: {
        int picked = -1;
        int zone = Outside;
        for (size_t i = 0; i < actions.size(); ++i) {
            zone = actions[i]->HitTest(x, y);
            if (zone != Outside) {
                picked = int(i);
                break;
            }
        }
        if (picked < 0) {
            buttonHeld_ = false;
            return;
        }
        currentAction_ = picked;
        if (heldButton_ == 1) {
            buttonHeld_ = false;
            QAction* chosen =
                Dialogs::Instance().Popup(*editPopup_, stageImage_->mapToGlobal(QPoint(x, y)));
            if (chosen == editTxt_)
                EditTxtClick();
            else if (chosen == moveBefore_)
                MoveBeforeClick();
            else if (chosen == moveFront_)
                MoveFrontClick();
            else if (chosen == moveAfter_)
                MoveAfterClick();
            else if (chosen == moveBack_)
                MoveBackClick();
            else if (chosen == deleteAction_)
                DeleteActionClick();
            return;
        }
        buttonHeld_ = true;
        lastX_ = x;
        lastY_ = y;
        dragKind_ = zone;
        dragged_ = false;
        actionPress_ = true;
        return;
    }
    case 2:
        buttonHeld_ = true;
        actionPress_ = false;
        PaintMosaicDisc(x, y);
        return;
    default:
        return;
    }
}

void StageWindow::OnMouseMove(int x, int y) {
    switch (editMode_) {
    case 0:
    case 1:
        if (buttonHeld_) {
            auto& actions = stage_.ActionTexts();
            // A stroke begun in the mosaic mode may go on in this one: it picked no action text,
            // and CurrentAction may name one from an earlier press.
            if (!actionPress_ || currentAction_ < 0 || currentAction_ >= int(actions.size()))
                return;
            ActionText& action = *actions[size_t(currentAction_)];
            const Rect before = action.GetRect();
            const Rect oldArea = ActionArea(currentAction_);
            const DragStep step = TrackDrag(before, dragKind_, lastX_, lastY_, x, y,
                                            offScreen_.width(), offScreen_.height());
            action.SetRect(step.rect);
            dragKind_ = step.dragKind;
            if (!(step.rect == before))
                dragged_ = true;
            RedrawRect(oldArea.United(ActionArea(currentAction_)));
            lastX_ = x;
            lastY_ = y;
        } else if (editMode_ == 1) {
            Qt::CursorShape shape = Qt::ArrowCursor;
            for (const auto& action : stage_.ActionTexts()) {
                const int zone = action->HitTest(x, y);
                if (zone == TopLeft || zone == BottomRight)
                    shape = Qt::SizeFDiagCursor;
                else if (zone == TopRight || zone == BottomLeft)
                    shape = Qt::SizeBDiagCursor;
                else if (zone == TopEdge || zone == BottomEdge)
                    shape = Qt::SizeVerCursor;
                else if (zone == LeftEdge || zone == RightEdge)
                    shape = Qt::SizeHorCursor;
                else
                    continue;
                break;
            }
            stageImage_->SetPointerShape(shape);
        }
        return;
    case 2:
        if (buttonHeld_)
            PaintMosaicDisc(x, y);
        return;
    default:
        return;
    }
}

void StageWindow::EndDrag() {
    // A step that flipped a corner past the picture edge leaves the far edge outside until the
    // next step; the file cannot hold such coordinates, so the release brings them back in.
    auto& actions = stage_.ActionTexts();
    if (!dragged_ || currentAction_ < 0 || currentAction_ >= int(actions.size()))
        return;
    dragged_ = false;
    ActionText& action = *actions[size_t(currentAction_)];
    const Rect settled = SettleInside(action.GetRect(), offScreen_.width(), offScreen_.height());
    if (settled == action.GetRect())
        return;
    const Rect oldArea = ActionArea(currentAction_);
    action.SetRect(settled);
    RedrawRect(oldArea.United(ActionArea(currentAction_)));
}

void StageWindow::OnMouseUp(Qt::MouseButton button, int, int) {
    const int released = button == Qt::LeftButton ? 0 : button == Qt::RightButton ? 1 : -1;
    if (!buttonHeld_ || released != heldButton_)
        return;
    buttonHeld_ = false;
    switch (editMode_) {
    case 0:
        if (!actionPress_)
            return;
        EndDrag();
        EditTxtClick();
        return;
    case 1:
        EndDrag();
        return;
    default:
        // The mosaic mode chosen in the middle of an action text's drag: the drag ends here.
        if (actionPress_)
            EndDrag();
        return;
    }
}

void StageWindow::EditTxtClick() {
    auto& actions = stage_.ActionTexts();
    if (currentAction_ < 0 || currentAction_ >= int(actions.size()))
        return;
    ActionText* action = actions[size_t(currentAction_)].get();
    ActionTextDialog dialog(this);
    dialog.TextArea()->SetCp932Text(action->GetText());
    Dialogs::Instance().ExecModal(dialog);
    // However the dialog was closed, its text is taken.
    action->SetText(dialog.TextArea()->Cp932Text());
}

void StageWindow::DeleteActionClick() {
    auto& actions = stage_.ActionTexts();
    if (currentAction_ < 0 || currentAction_ >= int(actions.size()))
        return;
    const Rect area = ActionArea(currentAction_);
    std::unique_ptr<ActionText> removed = std::move(actions[size_t(currentAction_)]);
    actions.erase(actions.begin() + currentAction_);
    currentAction_ = -1;
    RedrawRect(area);
    removed.reset();
    RefreshAllActions();
}

void StageWindow::Restack(int to) {
    if (stage_.RestackAction(currentAction_, to))
        RefreshAllActions();
}

void StageWindow::MoveBeforeClick() {
    Restack(currentAction_ - 1);
}
void StageWindow::MoveFrontClick() {
    Restack(0);
}
void StageWindow::MoveAfterClick() {
    Restack(currentAction_ + 1);
}
void StageWindow::MoveBackClick() {
    Restack(int(stage_.ActionTexts().size()) - 1);
}
