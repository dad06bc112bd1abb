#include "platform/ui/BusyIndicator.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/text/UserTexts.h"

namespace sup {
namespace {

QString busyText(int kind) {
  return kind == saServiceRunning ? sup::userText("tela.importandoCotacaoServidor")
                                  : sup::userText("tela.conectandoServidorAplicacao");
}

/// Twelve spokes, the leading one darkest, turning one step per tick.
class Spinner : public QWidget {
 public:
  explicit Spinner(QWidget* parent) : QWidget(parent) {
    setFixedSize(36, 36);
    timer_.setInterval(80);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      step_ = (step_ + 1) % kSpokes;
      update();
    });
    timer_.start();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const QColor base = palette().color(QPalette::Highlight);
    for (int i = 0; i < kSpokes; ++i) {
      QColor c = base;
      c.setAlphaF(static_cast<float>(((i - step_ + kSpokes) % kSpokes) + 1) / kSpokes);
      p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(0, -8), QPointF(0, -15));
      p.rotate(360.0 / kSpokes);
    }
  }

 private:
  static constexpr int kSpokes = 12;
  QTimer timer_;
  int step_ = 0;
};

class BusyWindow : public QWidget {
 public:
  explicit BusyWindow(QWidget* over) : QWidget(over, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("busyIndicator"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    auto* spinner = new Spinner(this);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("busyText"));
    layout->addWidget(label_, 0, Qt::AlignHCenter);
  }

  /// Says what is awaited and centres the window over what it belongs to.
  void present(int kind) {
    label_->setText(busyText(kind));
    adjustSize();
    QWidget* over = parentWidget();
    const QRect area = over ? over->frameGeometry()
                            : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                                : QRect(0, 0, 800, 600));
    move(area.center() - rect().center());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }

 private:
  QLabel* label_;
};

// The one indicator window of the process, made once and shown again for every long step: a
// run over many files shows and hides it once per file, and a window made anew each time would
// stay alive until the run ends (a deferred delete waits for the event loop the run came from).
QPointer<BusyWindow>& indicator() {
  static QPointer<BusyWindow> window;
  return window;
}

// A window without a main window to belong to would outlive the application object.
void deleteParentlessIndicator() {
  if (BusyWindow* window = indicator(); window && !window->parentWidget()) delete window;
}

BusyWindow& indicatorOver(QWidget* form) {
  BusyWindow* window = indicator();
  if (window && window->parentWidget() != form) {
    delete window;  // belongs to another main window; nothing of it is running now
    window = nullptr;
  }
  if (!window) {
    window = new BusyWindow(form);
    indicator() = window;
    if (!form) {
      static const bool registered = (qAddPostRoutine(&deleteParentlessIndicator), true);
      (void)registered;
    }
  }
  return *window;
}

}  // namespace

void ActiveShowAvi(QWidget* form, int kind) {
  BusyWindow& window = indicatorOver(form);
  window.present(kind);
  window.show();
  window.repaint();
}

void DeactiveShowAvi() {
  if (BusyWindow* window = indicator()) window->hide();
}

QWidget* activeBusyIndicator() {
  BusyWindow* window = indicator();
  return window && window->isVisible() ? window : nullptr;
}

}  // namespace sup
