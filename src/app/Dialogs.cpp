/*
 * Puts messages, questions and file choices behind one replaceable object. The public file calls
 * wrap the Ask functions: they pass in the folder last used for that kind of file and afterwards
 * remember the folder of the result, so an implementation only has to ask. The Qt implementation
 * widens the message boxes it builds itself before running them, and turns the button clicked into
 * a plain bool or index for the caller.
 */
#include "app/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include <algorithm>

namespace {
// Returns the pointer itself by reference, so that Install can swap it; the Qt implementation is
// made on the first call.
std::unique_ptr<Dialogs>& Current() {
    static std::unique_ptr<Dialogs> current = std::make_unique<QtDialogs>();
    return current;
}
} // namespace

Dialogs& Dialogs::Instance() { return *Current(); }

// The caller owns the returned object and can install it again to restore it. A reference taken
// from Instance() earlier is valid only as long as that object lives. dialogs must not be null,
// because Instance() dereferences it unchecked.
std::unique_ptr<Dialogs> Dialogs::Install(std::unique_ptr<Dialogs> dialogs) {
    auto previous = std::move(Current());
    Current() = std::move(dialogs);
    return previous;
}

QString Dialogs::OpenFile(QWidget* owner, const QString& filter, Folder folder) {
    QString chosen = AskOpenFile(owner, filter, FolderOf(folder));
    Remember(folder, chosen);
    return chosen;
}

QStringList Dialogs::OpenFiles(QWidget* owner, const QString& filter, Folder folder) {
    QStringList chosen = AskOpenFiles(owner, filter, FolderOf(folder));
    // One folder is kept for the whole selection, that of its first file. value(0) of an empty
    // list is an empty string, which Remember ignores.
    Remember(folder, chosen.value(0));
    return chosen;
}

// Shares its folder with the opening of projects: after a save, the next project dialog starts
// where that file went.
QString Dialogs::SaveFile(QWidget* owner, const QString& filter, const QString& proposedName,
                          const QString& defaultSuffix) {
    QString chosen =
        AskSaveFile(owner, filter, proposedName, defaultSuffix, FolderOf(Folder::Projects));
    Remember(Folder::Projects, chosen);
    return chosen;
}

void Dialogs::Remember(Folder folder, const QString& chosen) {
    // A cancelled dialog leaves the remembered folder alone. "/a/b.zmk" is kept as "/a". The enum
    // value is the index, so folders_ needs one slot for each Folder.
    if (!chosen.isEmpty())
        folders_[int(folder)] = QFileInfo(chosen).absolutePath();
}

QString ToQtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Takes the parts in pairs; a last description without patterns is dropped. "A|*.a;*.b|B|*.c"
    // becomes "A (*.a *.b);;B (*.c)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

int CaptionRoom(const QString& caption) {
    // Window managers draw captions in a larger, often bold font than our 12-pixel one, beside
    // an icon and up to three buttons; Qt's own allowance (50 pixels) loses the caption's end.
    QFont font = QApplication::font();
    font.setBold(true);
    // pixelSize() is -1 for a font set in points, so 12 is the least taken: that gives 18 pixels,
    // and a 14-pixel font gives 21.
    font.setPixelSize(std::max(font.pixelSize(), 12) * 3 / 2);
    return QFontMetrics(font).horizontalAdvance(caption) + 160;
}

void WidenForCaption(QMessageBox& box) {
    // QMessageBox fixes its width from its layout's minimum when shown: a spacer as wide as the
    // caption needs raises that minimum.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(CaptionRoom(box.windowTitle()), 0, QSizePolicy::Minimum,
                                  QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

bool QtDialogs::Message(QWidget* owner, const QString& text, const QString& caption,
                        Buttons buttons) {
    QMessageBox box(QMessageBox::NoIcon, caption, text,
                    buttons == Buttons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                                 : QMessageBox::Ok,
                    owner);
    WidenForCaption(box);
    // With OK as the only button, Escape counts as OK too; with both buttons it means Cancel.
    return box.exec() == QMessageBox::Ok;
}

int QtDialogs::Choose(QWidget* owner, const QString& text, const QString& caption,
                      const QStringList& choices) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::NoButton, owner);
    QList<QAbstractButton*> buttons;
    for (qsizetype i = 0; i < choices.size(); ++i) {
        // The first test wins, so a single choice gets AcceptRole. Roles let the platform order
        // the buttons its own way, which is why the answer is looked up in the list and not taken
        // from a position on screen.
        const auto role = i == 0                    ? QMessageBox::AcceptRole
                          : i == choices.size() - 1 ? QMessageBox::RejectRole
                                                    : QMessageBox::DestructiveRole;
        buttons << box.addButton(choices[i], role);
    }
    if (!buttons.isEmpty()) {
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.constFirst()));
        box.setEscapeButton(buttons.constLast());
    }
    WidenForCaption(box);
    box.exec();
    // The return value of exec() is no use for custom buttons. A button not in the list gives -1,
    // which becomes the last choice; with no choices at all the result is -1.
    const qsizetype chosen = buttons.indexOf(box.clickedButton());
    return int(chosen >= 0 ? chosen : choices.size() - 1);
}

void QtDialogs::ErrorBox(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, owner);
    WidenForCaption(box);
    box.exec();
}

void QtDialogs::AboutQt(QWidget* owner, const QString& caption) {
    QMessageBox::aboutQt(owner, caption);
}

QString QtDialogs::AskOpenFile(QWidget* owner, const QString& filter, const QString& folder) {
    // The typed name need not exist: opening a missing file is reported by the command.
    QFileDialog dialog(owner, QString(), folder, ToQtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QStringList QtDialogs::AskOpenFiles(QWidget* owner, const QString& filter,
                                    const QString& folder) {
    QFileDialog dialog(owner, QString(), folder, ToQtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString QtDialogs::AskSaveFile(QWidget* owner, const QString& filter, const QString& proposedName,
                               const QString& defaultSuffix, const QString& folder) {
    QFileDialog dialog(owner, QString(), folder, ToQtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added to a name typed without a suffix: with "zmk", "stage" comes back as "stage.zmk".
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

int QtDialogs::ExecModal(QDialog& dialog) { return dialog.exec(); }

QAction* QtDialogs::Popup(QMenu& menu, const QPoint& globalPos) { return menu.exec(globalPos); }
