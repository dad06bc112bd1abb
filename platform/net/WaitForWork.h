#pragma once
// Runs a piece of blocking work (a remote call) so that the screen stays painted meanwhile.

#include <functional>

class QEvent;
class QObject;

namespace sup::net {

/// Runs work to its end and rethrows what it raised. On the thread of a running Qt application
/// the work runs on a worker thread while this thread waits in a local event loop that drops
/// user input: windows repaint, timers fire and a busy indicator moves, but a click or a key
/// made meanwhile is discarded (not kept to be replayed once the work is done, when it would act
/// on a screen that has moved on). Anywhere else (no application object, another thread) the
/// work simply runs on the calling thread.
void runWaitingForWork(const std::function<void()>& work);

/// Whether the work runs on the calling thread, without the local loop: for a front end that
/// nobody watches (the headless front end), where nothing is to be painted and no input comes,
/// so that a remote call costs no thread of its own and no wake-ups. Off by default.
void setWorkRunsInPlace(bool inPlace);

/// Whether runWaitingForWork is waiting on this thread now: code that runs from the local loop
/// (a timer, a close from the window system) must not destroy what the work is using.
bool isWaitingForWork();

/// The input that stays live while work is waited for, for the object's lifetime: an input
/// event that lets(target, event) is true for reaches its target (a run's "Cancelar" button);
/// every other one is dropped as above. lets is asked about the widget an input reaches (the
/// window the window system hands it to passes it on). One at a time per thread; a later one
/// stands in for an earlier one until it ends.
class InputDuringWork {
 public:
  explicit InputDuringWork(std::function<bool(QObject* target, QEvent* event)> lets);
  ~InputDuringWork();
  InputDuringWork(const InputDuringWork&) = delete;
  InputDuringWork& operator=(const InputDuringWork&) = delete;

  bool lets(QObject* target, QEvent* event) const { return lets_(target, event); }

 private:
  std::function<bool(QObject*, QEvent*)> lets_;
  InputDuringWork* previous_;
};

/// Delivers the events already queued, dropping every user input among them: the end of a run
/// calls it so that clicks and keys made while it worked (without any event loop) are not
/// replayed after it. Does nothing off the application's thread.
void discardPendingUserInput();

}  // namespace sup::net
