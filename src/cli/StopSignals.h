#pragma once

#include <QObject>

#include <functional>

namespace zelvane::cli {

// SIGINT and SIGTERM end a running session as its Stop does: `onStop` runs
// from the event loop (a signal handler itself may do hardly anything), with
// `context` as the owner of the connection. False when the signals cannot
// be caught.
bool onStopSignal(QObject *context, std::function<void()> onStop);

// SIGUSR1 presses Pause, and the next one releases it, as the window's Pause
// button does: `onToggle` runs from the event loop.
bool onPauseSignal(QObject *context, std::function<void()> onToggle);

} // namespace zelvane::cli
