#include "platform/net/WaitForWork.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <exception>
#include <thread>

namespace sup::net {
namespace {

int waitDepth = 0;  // the application's thread only
std::atomic<bool> workRunsInPlace{false};
InputDuringWork* liveInput = nullptr;  // the application's thread only

bool onApplicationThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

/// Swallows every input event (mouse, keys, wheel, touch, tablet, context menu) of the
/// application while it lives, but what the live input lets through; everything else passes.
class UserInputDropped : public QObject {
 public:
  UserInputDropped() { QCoreApplication::instance()->installEventFilter(this); }
  ~UserInputDropped() override { QCoreApplication::instance()->removeEventFilter(this); }
  UserInputDropped(const UserInputDropped&) = delete;
  UserInputDropped& operator=(const UserInputDropped&) = delete;

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (!event->isInputEvent()) return false;
    if (!liveInput) return true;
    // The window system hands input to a window first, which passes it on to the widget under
    // the pointer or with the focus; that delivery comes through here again with the widget as
    // its target, and the live input decides there. Dropped at the window, a real click or key
    // would never reach the live input at all.
    if (target->isWindowType()) return false;
    return !liveInput->lets(target, event);
  }
};

}  // namespace

InputDuringWork::InputDuringWork(std::function<bool(QObject*, QEvent*)> lets)
    : lets_(std::move(lets)), previous_(liveInput) {
  liveInput = this;
}

InputDuringWork::~InputDuringWork() { liveInput = previous_; }

bool isWaitingForWork() { return onApplicationThread() && waitDepth > 0; }

void discardPendingUserInput() {
  if (!onApplicationThread()) return;
  UserInputDropped dropped;
  QCoreApplication::processEvents();
}

void setWorkRunsInPlace(bool inPlace) { workRunsInPlace = inPlace; }

void runWaitingForWork(const std::function<void()>& work) {
  if (workRunsInPlace || !onApplicationThread()) {
    work();
    return;
  }

  QEventLoop loop;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    // Queued: the loop may not be running yet; the call waits for it.
    QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
  });
  {
    ++waitDepth;
    UserInputDropped dropped;
    loop.exec();
    --waitDepth;
  }
  // The loop can end before the work (the application is quitting and stops every loop); the
  // work uses what lives in this frame, so then wait for it without the loop.
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace sup::net
