#pragma once
// A buyer's desk on the offscreen platform: the screen set to a size (1024 x 768, 1366 x 768),
// the desktop host's main window maximised on it as the application's main form, and the
// check that every control a window shows lies on the desk.

#include <QRect>
#include <QSize>
#include <QStringList>
#include <memory>

class QMainWindow;
class QMdiArea;
class QWidget;

namespace host {
class MainWindow;
}

namespace sup::test {

class Desk {
 public:
  /// Sizes the screen (logical pixels) and opens the host maximised on it; the main form
  /// of the tests is put back when the desk goes.
  explicit Desk(QSize size);
  ~Desk();
  Desk(const Desk&) = delete;
  Desk& operator=(const Desk&) = delete;

  host::MainWindow& hostWindow() const { return *host_; }
  /// The screen's free area, where top-level windows must lie.
  QRect screen() const;
  /// The visible part of the host's multi-document area, in global coordinates: where the
  /// screens' controls must lie.
  QRect area() const;

 private:
  QSize previousSize_;
  QMainWindow* previousMain_ = nullptr;
  QMdiArea* previousArea_ = nullptr;
  std::unique_ptr<host::MainWindow> host_;
};

/// The controls of window (itself included) that show and do not lie wholly inside room
/// (global coordinates), each as "name (class) x,y wxh". A control that shows nothing (cut
/// away whole by its parent, as a panel kept below a screen's height) and what scrolls inside
/// a list or a table are left out.
QStringList controlsOutside(const QWidget& window, const QRect& room);

}  // namespace sup::test
