#pragma once
// Runs a piece of blocking work (a remote call) so that the screen stays painted meanwhile.

#include <functional>

namespace sup::net {

/// Runs work to its end and rethrows what it raised. On the thread of a running Qt application
/// the work runs on a worker thread while this thread waits in a local event loop that leaves
/// user input aside: windows repaint, timers fire and a busy indicator moves, but a click or a
/// key waits until the work is done. Anywhere else (no application object, another thread) the
/// work simply runs on the calling thread.
void runWaitingForWork(const std::function<void()>& work);

}  // namespace sup::net
