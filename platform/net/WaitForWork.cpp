#include "platform/net/WaitForWork.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <exception>
#include <thread>

namespace sup::net {

void runWaitingForWork(const std::function<void()>& work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) {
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
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  // The loop can end before the work (the application is quitting and stops every loop); the
  // work uses what lives in this frame, so then wait for it without the loop.
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace sup::net
