#include "Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

namespace {
std::unique_ptr<Dialogs>& Current() {
    static std::unique_ptr<Dialogs> current = std::make_unique<QtDialogs>();
    return current;
}
} // namespace

Dialogs& Dialogs::Instance() { return *Current(); }

std::unique_ptr<Dialogs> Dialogs::Install(std::unique_ptr<Dialogs> dialogs) {
    auto previous = std::move(Current());
    Current() = std::move(dialogs);
    return previous;
}

QString ToQtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

bool QtDialogs::Message(QWidget* owner, const QString& text, const QString& caption,
                        Buttons buttons) {
    QMessageBox box(QMessageBox::NoIcon, caption, text,
                    buttons == Buttons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                                 : QMessageBox::Ok,
                    owner);
    return box.exec() == QMessageBox::Ok;
}

void QtDialogs::ErrorBox(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, owner);
    box.exec();
}

QString QtDialogs::OpenFile(QWidget* owner, const QString& filter) {
    // The typed name need not exist: opening a missing file is reported by the command.
    QFileDialog dialog(owner, QString(), QString(), ToQtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtDialogs::SaveFile(QWidget* owner, const QString& filter, const QString& proposedName,
                            const QString& defaultSuffix) {
    QFileDialog dialog(owner, QString(), QString(), ToQtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

int QtDialogs::ExecModal(QDialog& dialog) { return dialog.exec(); }

QAction* QtDialogs::Popup(QMenu& menu, const QPoint& globalPos) { return menu.exec(globalPos); }
