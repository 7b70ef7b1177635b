#pragma once

#include "app/Dialogs.h"

#include <QString>
#include <QStringList>
#include <functional>

// Answers every modal exchange as a user clicking at random would, asking the monkey for the
// choices that need to know its files: which project or picture to open, where to save.
class MonkeyDialogs : public Dialogs {
public:
    struct Answers {
        // An index below count, from the monkey's seeded generator.
        std::function<int(int count)> pick;
        std::function<QString()> projectToOpen;
        std::function<QString()> pictureToOpen;
        std::function<QStringList()> picturesToOpen;
        std::function<QString()> projectToSave;
        // Fills the modal dialog (the action text's) and says whether it is accepted.
        std::function<int(QDialog&)> modal;
        std::function<QAction*(QMenu&)> popup;
        std::function<void(const QString&)> log;
    };

    explicit MonkeyDialogs(Answers answers) : answers_(std::move(answers)) {}

    bool Message(QWidget*, const QString& text, const QString& caption, Buttons buttons) override {
        Log(QStringLiteral("message \"%1\" (%2)").arg(Short(text), caption));
        // A box with one button needs no choice, and takes no number from the generator.
        return buttons == Buttons::Ok || answers_.pick(4) != 0;
    }
    int Choose(QWidget*, const QString& text, const QString&, const QStringList& offered) override {
        const int chosen = answers_.pick(int(offered.size()));
        Log(QStringLiteral("question \"%1\" -> %2").arg(Short(text), offered.value(chosen)));
        return chosen;
    }
    void ErrorBox(QWidget*, const QString& text) override {
        // What a corrupt picture's data raises ends in this box, as the editor always did.
        Log(QStringLiteral("error box \"%1\"").arg(Short(text)));
    }
    void AboutQt(QWidget*, const QString&) override { Log(QStringLiteral("about Qt")); }
    int ExecModal(QDialog& dialog) override { return answers_.modal(dialog); }
    QAction* Popup(QMenu& menu, const QPoint&) override { return answers_.popup(menu); }

protected:
    QString AskOpenFile(QWidget*, const QString& filter, const QString&) override {
        const QString chosen = filter.contains(QLatin1String("zmk"), Qt::CaseInsensitive)
                                   ? answers_.projectToOpen()
                                   : answers_.pictureToOpen();
        Log(QStringLiteral("open dialog -> %1").arg(chosen));
        return chosen;
    }
    QStringList AskOpenFiles(QWidget*, const QString&, const QString&) override {
        const QStringList chosen = answers_.picturesToOpen();
        Log(QStringLiteral("open dialog -> %1").arg(chosen.join(QStringLiteral(", "))));
        return chosen;
    }
    QString AskSaveFile(QWidget*, const QString&, const QString&, const QString&,
                        const QString&) override {
        const QString chosen = answers_.projectToSave();
        Log(QStringLiteral("save dialog -> %1").arg(chosen));
        return chosen;
    }

private:
    void Log(const QString& line) const { answers_.log(line); }
    static QString Short(const QString& text) {
        QString line = text.left(60);
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return line;
    }

    Answers answers_;
};
