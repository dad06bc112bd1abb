/*
 * Resizes the offscreen screen, opens a maximised host window on it as the application's main
 * form, and finds controls that lie outside a given rectangle. The constructor saves the old
 * screen size, main form and MDI area before replacing them, and the destructor puts them back.
 * controlsOutside needs no Desk: it compares global rectangles, with scrollsInside and shownPart
 * sorting out the children that do not count.
 */
#include "tests/support/qt/Desk.h"

#include <qpa/qplatformnativeinterface.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMdiArea>
#include <QScreen>
#include <QWidget>

#include "host/MainWindow.h"
#include "platform/ui/Application.h"

namespace sup::test {
namespace {

// The offscreen platform's own hook to change its screens while the application runs: a
// function of the new configuration and of the native interface that handed it out.
void setOffscreenScreen(QSize size) {
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  void* hook = native ? native->nativeResourceForIntegration("setConfiguration") : nullptr;
  // A platform without this resource gives a null hook, and the screen then keeps its size.
  if (!hook) return;
  const auto set = reinterpret_cast<void (*)(const QJsonObject&, QPlatformNativeInterface*)>(hook);
  const QJsonObject screen{{"name", "desk"},
                           {"x", 0},
                           {"y", 0},
                           {"width", size.width()},
                           {"height", size.height()},
                           {"logicalDpi", 96},
                           {"logicalBaseDpi", 96},
                           {"dpr", 1.0}};
  set(
      QJsonObject{
          {"synchronousWindowSystemEvents", false}, {"windowFrameMargins", true}, {"screens", QJsonArray{screen}}},
      native);
}

// Climbs the parents up to window, looking for one that is the viewport of a scroll area. Scroll
// areas around window itself, such as an MDI area holding it, are not reached.
bool scrollsInside(const QWidget& widget, const QWidget& window) {
  for (const QWidget* w = widget.parentWidget(); w && w != &window; w = w->parentWidget()) {
    const auto* view = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
    if (view && view->viewport() == w) return true;
  }
  return false;
}

// The part of the widget its parents up to the window leave in sight, in global coordinates.
QRect shownPart(const QWidget& widget, const QWidget& window) {
  QRect part(widget.mapToGlobal(QPoint(0, 0)), widget.size());
  for (const QWidget* w = widget.parentWidget(); w; w = w->parentWidget()) {
    // A widget at y 700, 100 high, in a parent that ends at 760 keeps a part 60 high.
    part &= QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    if (w == &window) break;
  }
  return part;
}

}  // namespace

Desk::Desk(QSize size) : previousSize_(QGuiApplication::primaryScreen()->size()) {
  setOffscreenScreen(size);
  QApplication::processEvents();
  if (TApplication* application = Application()) {
    previousMain_ = application->MainForm();
    previousArea_ = application->MdiArea();
  }
  host_ = std::make_unique<host::MainWindow>();
  host_->setGeometry(screen());
  host_->showMaximized();
  if (TApplication* application = Application()) application->setMainForm(host_.get(), host_->mdiArea());
  QApplication::processEvents();
}

Desk::~Desk() {
  // Done before host_ is destroyed, so the application does not keep a pointer to a deleted main
  // form.
  if (TApplication* application = Application()) application->setMainForm(previousMain_, previousArea_);
  host_.reset();
  setOffscreenScreen(previousSize_);
  QApplication::processEvents();
}

QRect Desk::screen() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

QRect Desk::area() const {
  const QWidget* viewport = host_->mdiArea()->viewport();
  return QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
}

QStringList controlsOutside(const QWidget& window, const QRect& room) {
  QList<const QWidget*> controls{&window};
  for (const QWidget* child : window.findChildren<QWidget*>()) controls << child;
  QStringList outside;
  for (const QWidget* control : controls) {
    if (!control->isVisible() || (control != &window && control->isWindow())) continue;
    if (control != &window && (shownPart(*control, window).isEmpty() || scrollsInside(*control, window))) continue;
    // Takes the full rectangle and not the shown part, so a control partly cut off by its parent
    // is still reported when its hidden end leaves the room.
    const QRect rect(control->mapToGlobal(QPoint(0, 0)), control->size());
    if (room.contains(rect)) continue;
    outside << QStringLiteral("%1 (%2) %3,%4 %5x%6")
                   .arg(control->objectName(), QString::fromLatin1(control->metaObject()->className()))
                   .arg(rect.x())
                   .arg(rect.y())
                   .arg(rect.width())
                   .arg(rect.height());
  }
  return outside;
}

}  // namespace sup::test
