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
    // filter in the "description|patterns" form; an empty result means cancelled.
    virtual QString OpenFile(QWidget* owner, const QString& filter) = 0;
    // Asks before a chosen file is replaced.
    virtual QString SaveFile(QWidget* owner, const QString& filter, const QString& proposedName,
                             const QString& defaultSuffix) = 0;
    // Shows a dialog modally; returns its result code.
    virtual int ExecModal(QDialog& dialog) = 0;
    // Opens a popup menu at a screen position; the chosen action, or null.
    virtual QAction* Popup(QMenu& menu, const QPoint& globalPos) = 0;

    static Dialogs& Instance();
    // Returns the previous one. The Qt implementation is installed by default.
    static std::unique_ptr<Dialogs> Install(std::unique_ptr<Dialogs> dialogs);
};

class QtDialogs : public Dialogs {
public:
    bool Message(QWidget* owner, const QString& text, const QString& caption,
                 Buttons buttons) override;
    int Choose(QWidget* owner, const QString& text, const QString& caption,
               const QStringList& choices) override;
    void ErrorBox(QWidget* owner, const QString& text) override;
    QString OpenFile(QWidget* owner, const QString& filter) override;
    QString SaveFile(QWidget* owner, const QString& filter, const QString& proposedName,
                     const QString& defaultSuffix) override;
    int ExecModal(QDialog& dialog) override;
    QAction* Popup(QMenu& menu, const QPoint& globalPos) override;
};

// The width a message box needs so that a window manager's title bar shows all of caption.
int CaptionRoom(const QString& caption);
void WidenForCaption(QMessageBox& box);

// "Zanmoku File(*.zmk)|*.ZMK;*.zmk" -> "Zanmoku File(*.zmk) (*.ZMK *.zmk)"
QString ToQtFilter(const QString& filter);
