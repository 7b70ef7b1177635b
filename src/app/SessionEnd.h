#pragma once

#include <QObject>
#include <functional>
#include <memory>

class FileCommands;
class ProjectDocument;
class QSocketNotifier;
class RecoveryCopy;

// How the editor ends when it is not quit: at SIGTERM, SIGHUP or SIGINT (a session manager, a
// closed terminal, Ctrl+C) and when the desktop session ends. Unsaved work is then left in a
// final recovery copy, kept for the next start, or saved as the user answers where the session
// lets the editor ask.
class SessionEnd : public QObject {
    Q_OBJECT
public:
    SessionEnd(ProjectDocument& document, FileCommands& files, RecoveryCopy& recovery);
    // Lets the signals go back to what they did before.
    ~SessionEnd() override;

    // From now on SIGTERM, SIGHUP and SIGINT end the editor as EndBySignal says. For the
    // program's one main window: a process has one set of signal handlers.
    void CatchSignals();
    // Writes the final copy of unsaved work and ends the process by signal, as that signal
    // would have ended it; nothing of the normal end runs, so the copy stays.
    [[noreturn]] void EndBySignal(int signal);

    // The desktop session is ending. With unsaved work, asks whether to save it where
    // allowsInteraction says the session lets the editor ask, and otherwise writes the final
    // copy. False when the end is to be cancelled: the user cancelled, or the save did not
    // happen.
    bool CommitData(const std::function<bool()>& allowsInteraction);
    // The session's end was answered for: closing the windows now asks nothing more.
    bool Answered() const { return answered_; }

private:
    void SignalArrived();

    ProjectDocument& document_;
    FileCommands& files_;
    RecoveryCopy& recovery_;
    bool answered_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
};
