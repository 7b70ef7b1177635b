/*
 * Handles the program being ended from outside, by the session manager or by a signal. A session
 * request runs CommitData, which asks the user or keeps a recovery copy. A signal travels from
 * PassSignalOn through the pipe to SignalArrived in the event loop, and on to EndBySignal. The
 * pipe and the former handlers are global, so one object at a time can catch signals.
 */
#include "app/SessionEnd.h"

#include "ProjectDocument.h"
#include "app/FileCommands.h"
#include "recovery/RecoveryCopy.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kEndSignals{SIGTERM, SIGHUP, SIGINT};

// The handler only passes the signal on to the main thread through this pipe: nothing else is
// safe within a signal handler.
int signalPipe[2] = {-1, -1};
// previous[i] belongs to kEndSignals[i]: filled by CatchSignals, put back by the destructor.
struct sigaction previous[kEndSignals.size()];

extern "C" void PassSignalOn(int signal) {
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
    errno = saved;
}

} // namespace

SessionEnd::SessionEnd(ProjectDocument& document, FileCommands& files, RecoveryCopy& recovery)
    : document_(document), files_(files), recovery_(recovery) {
    // Once the user works on, an earlier answer no longer holds.
    connect(&document_, &ProjectDocument::changed, this, [this] { answered_ = false; });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(
            app, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager& manager) {
                // release() ends an interaction, so it is called only when one was asked for and
                // granted.
                bool asked = false;
                if (!CommitData([&] { return asked = manager.allowsInteraction(); }))
                    manager.cancel();
                if (asked)
                    manager.release();
            },
            Qt::DirectConnection);
}

SessionEnd::~SessionEnd() {
    if (!notifier_)
        return;
    // The handlers go back before the pipe closes, so none of these signals writes to a closed
    // descriptor.
    for (size_t i = 0; i < kEndSignals.size(); ++i)
        ::sigaction(kEndSignals[i], &previous[i], nullptr);
    notifier_.reset();
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void SessionEnd::CatchSignals() {
    // The pipe must exist before the handlers do. It does not block, so a full pipe cannot hang
    // the handler.
    if (notifier_ || signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &SessionEnd::SignalArrived);
    struct sigaction action {};
    action.sa_handler = PassSignalOn;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kEndSignals.size(); ++i)
        ::sigaction(kEndSignals[i], &action, &previous[i]);
}

void SessionEnd::SignalArrived() {
    unsigned char number = 0;
    // One byte is enough, as EndBySignal does not return.
    if (::read(signalPipe[0], &number, 1) == 1)
        EndBySignal(number);
}

void SessionEnd::EndBySignal(int signal) {
    if (document_.IsModified())
        recovery_.KeepFinal();
    // Ended by the signal itself, so whoever waits for the editor sees why it ended.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    // A blocked signal would only stay pending after raise(), so it is unblocked first.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    // Reached only if the signal did not end the process; SIGTERM (15) then gives 143, as shells
    // report it.
    std::_Exit(128 + signal);
}

bool SessionEnd::CommitData(const std::function<bool()>& allowsInteraction) {
    // Cleared first, so a refusal below leaves it false.
    answered_ = false;
    if (document_.IsModified()) {
        if (allowsInteraction()) {
            if (!files_.MayDiscardChanges())
                return false;
        } else {
            recovery_.KeepFinal();
        }
    }
    answered_ = true;
    return true;
}
