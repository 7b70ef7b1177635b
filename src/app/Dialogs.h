#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <memory>

class QAction;
class QDialog;
class QMenu;
class QMessageBox;
class QWidget;

// Every modal exchange with the user goes through here, so tests can script it.
class Dialogs {
public:
    enum class Buttons { Ok, OkCancel };
    // What a file dialog looks for: each kind opens where a file of it was last chosen, for as
    // long as the editor runs.
    enum class Folder { Pictures, Projects };

    virtual ~Dialogs() = default;

    // Message box without icon. True when the user chose OK.
    virtual bool Message(QWidget* owner, const QString& text, const QString& caption,
                         Buttons buttons = Buttons::Ok) = 0;
    // A question without icon and with buttons captioned choices: the first is the default, the
    // last the one Escape stands for. The index of the chosen one; the last when the box is
    // closed without a choice.
    virtual int Choose(QWidget* owner, const QString& text, const QString& caption,
                       const QStringList& choices) = 0;
    // The standard error box: error icon, OK, the application title as caption. The text is shown
    // as given (see ShowStandardError for the "." rule).
    virtual void ErrorBox(QWidget* owner, const QString& text) = 0;
    // Qt's own about box, with caption.
    virtual void AboutQt(QWidget* owner, const QString& caption) = 0;
    // filter in the "description|patterns" form; an empty result means cancelled.
    QString OpenFile(QWidget* owner, const QString& filter, Folder folder);
    // Any number of files; none when cancelled.
    QStringList OpenFiles(QWidget* owner, const QString& filter, Folder folder);
    // Asks before a chosen file is replaced. Only projects are saved.
    QString SaveFile(QWidget* owner, const QString& filter, const QString& proposedName,
                     const QString& defaultSuffix);
    // Shows a dialog modally; returns its result code.
    virtual int ExecModal(QDialog& dialog) = 0;
    // Opens a popup menu at a screen position; the chosen action, or null.
    virtual QAction* Popup(QMenu& menu, const QPoint& globalPos) = 0;

    static Dialogs& Instance();
    // Returns the previous one. The Qt implementation is installed by default.
    static std::unique_ptr<Dialogs> Install(std::unique_ptr<Dialogs> dialogs);

    // The folder the kind's dialog opens in; empty before a file of it was chosen.
    const QString& FolderOf(Folder folder) const { return folders_[int(folder)]; }

protected:
    // The file dialogs themselves, opening in folder (empty: wherever the toolkit likes).
    virtual QString AskOpenFile(QWidget* owner, const QString& filter, const QString& folder) = 0;
    virtual QStringList AskOpenFiles(QWidget* owner, const QString& filter,
                                     const QString& folder) = 0;
    virtual QString AskSaveFile(QWidget* owner, const QString& filter,
                                const QString& proposedName, const QString& defaultSuffix,
                                const QString& folder) = 0;

private:
    void Remember(Folder folder, const QString& chosen);

    QString folders_[2];
};

class QtDialogs : public Dialogs {
public:
    bool Message(QWidget* owner, const QString& text, const QString& caption,
                 Buttons buttons) override;
    int Choose(QWidget* owner, const QString& text, const QString& caption,
               const QStringList& choices) override;
    void ErrorBox(QWidget* owner, const QString& text) override;
    void AboutQt(QWidget* owner, const QString& caption) override;
    int ExecModal(QDialog& dialog) override;
    QAction* Popup(QMenu& menu, const QPoint& globalPos) override;

protected:
    QString AskOpenFile(QWidget* owner, const QString& filter, const QString& folder) override;
    QStringList AskOpenFiles(QWidget* owner, const QString& filter,
                             const QString& folder) override;
    QString AskSaveFile(QWidget* owner, const QString& filter, const QString& proposedName,
                        const QString& defaultSuffix, const QString& folder) override;
};

// The width a message box needs so that a window manager's title bar shows all of caption.
int CaptionRoom(const QString& caption);
void WidenForCaption(QMessageBox& box);

// "Zanmoku File(*.zmk)|*.ZMK;*.zmk" -> "Zanmoku File(*.zmk) (*.ZMK *.zmk)"
QString ToQtFilter(const QString& filter);
