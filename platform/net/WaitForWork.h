#pragma once
// Runs a piece of blocking work (a remote call) so that the screen stays painted meanwhile.

#include <functional>

namespace sup::net {

/// Runs work to its end and rethrows what it raised. On the thread of a running Qt application
/// the work runs on a worker thread while this thread waits in a local event loop that drops
/// user input: windows repaint, timers fire and a busy indicator moves, but a click or a key
/// made meanwhile is discarded (not kept to be replayed once the work is done, when it would act
/// on a screen that has moved on). Anywhere else (no application object, another thread) the
/// work simply runs on the calling thread.
void runWaitingForWork(const std::function<void()>& work);

/// Whether runWaitingForWork is waiting on this thread now: code that runs from the local loop
/// (a timer, a close from the window system) must not destroy what the work is using.
bool isWaitingForWork();

/// Delivers the events already queued, dropping every user input among them: the end of a run
/// calls it so that clicks and keys made while it worked (without any event loop) are not
/// replayed after it. Does nothing off the application's thread.
void discardPendingUserInput();

}  // namespace sup::net
