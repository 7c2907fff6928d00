#pragma once

#include <QObject>

#include <functional>

namespace zelvane::cli {

// SIGINT and SIGTERM end a running session as its Stop does: `onStop` runs
// from the event loop (a signal handler itself may do hardly anything), with
// `context` as the owner of the connection. False when the signals cannot
// be caught.
bool onStopSignal(QObject *context, std::function<void()> onStop);

} // namespace zelvane::cli
