/*
 * Turns SIGINT, SIGTERM and SIGUSR1 into calls from the Qt event loop by the self-pipe method. A
 * handler only writes one byte to a socket pair, and a QSocketNotifier on the read end runs the
 * callback. Each signal group has its own pair, created on first use and kept for the process.
 */
#include "cli/StopSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace zelvane::cli {

namespace {

// The signals reach the event loop through a socket pair each.
int g_signalPipe[2] = {-1, -1};
int g_pausePipe[2] = {-1, -1};

// Only write() is called here, which a signal handler may call; its result is ignored since
// nothing can be done about a failure inside the handler.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

void onPause(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pausePipe[1], &byte, 1);
}

} // namespace

bool onStopSignal(QObject *context, std::function<void()> onStop)
{
    // The pair is made once; a later call reuses it but adds another notifier.
    if (g_signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return false;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [onStop = std::move(onStop)] {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
        onStop();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls the signal interrupts instead of making them fail.
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

bool onPauseSignal(QObject *context, std::function<void()> onToggle)
{
    if (g_pausePipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pausePipe) != 0)
        return false;
    auto *notifier = new QSocketNotifier(g_pausePipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [onToggle = std::move(onToggle)] {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(g_pausePipe[0], &byte, 1);
        onToggle();
    });
    struct sigaction action = {};
    action.sa_handler = onPause;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGUSR1, &action, nullptr) == 0;
}

} // namespace zelvane::cli
