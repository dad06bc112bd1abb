#include "platform/ui/BusyIndicator.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace sup {
namespace {

QString busyText(int kind) {
  return kind == saServiceRunning ? QStringLiteral("Importando a cotação no servidor…")
                                  : QStringLiteral("Conectando ao servidor de aplicação…");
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
  BusyWindow(QWidget* over, int kind)
      : QWidget(over, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("busyIndicator"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    auto* spinner = new Spinner(this);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* label = new QLabel(busyText(kind), this);
    label->setObjectName(QStringLiteral("busyText"));
    layout->addWidget(label, 0, Qt::AlignHCenter);
    adjustSize();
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
};

QPointer<QWidget>& current() {
  static QPointer<QWidget> window;
  return window;
}

}  // namespace

void ActiveShowAvi(QWidget* form, int kind) {
  DeactiveShowAvi();
  auto* window = new BusyWindow(form, kind);
  current() = window;
  window->show();
  window->repaint();
}

void DeactiveShowAvi() {
  if (QWidget* window = current()) {
    current() = nullptr;
    window->hide();
    window->deleteLater();
  }
}

QWidget* activeBusyIndicator() { return current(); }

}  // namespace sup
