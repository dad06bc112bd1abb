#include "shell/ImportGlyph.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace sup03300 {
namespace {

// Colours of the sixteen-colour palette that the glyph uses.
const QColor kNavy(0, 0, 128);
const QColor kTeal(0, 128, 128);
const QColor kGreen(0, 128, 0);
const QColor kLime(0, 255, 0);
const QColor kWhite(255, 255, 255);
const QColor kSilver(192, 192, 192);
const QColor kGray(128, 128, 128);

QPixmap draw(int size, bool enabled) {
  QPixmap pixmap(size, size);
  // A new pixmap has undefined content, so it is cleared before the first stroke.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Shapes and pen widths below are in grid units. At size 24 the factor is 1.5, so the point
  // (1.5, 10.5) lands on pixel (2.25, 15.75). Dividing by 16.0 keeps the fraction; whole-number
  // division would give 1.
  p.scale(size / 16.0, size / 16.0);
  const QColor outline = enabled ? kNavy : kGray;

  // The tray.
  p.setPen(QPen(outline, 0.8));
  p.setBrush(enabled ? kTeal : kSilver);
  QPainterPath tray;
  tray.moveTo(1.5, 10.5);
  tray.lineTo(4.5, 10.5);
  tray.lineTo(5.5, 12.0);
  tray.lineTo(10.5, 12.0);
  tray.lineTo(11.5, 10.5);
  tray.lineTo(14.5, 10.5);
  tray.lineTo(14.5, 14.5);
  tray.lineTo(1.5, 14.5);
  tray.closeSubpath();
  p.drawPath(tray);

  // The sheet, with two lines of text.
  p.setBrush(kWhite);
  // Still outlined with the tray's pen. The arrow comes last because it has to cover parts of both
  // sheet and tray.
  p.drawRect(QRectF(4.5, 1.5, 7, 8));
  p.setPen(QPen(enabled ? kGray : kSilver, 0.8));
  p.drawLine(QPointF(6, 3.5), QPointF(10, 3.5));
  p.drawLine(QPointF(6, 5.2), QPointF(10, 5.2));

  // The arrow into the tray.
  p.setPen(QPen(enabled ? kGreen : kGray, 0.8));
  p.setBrush(enabled ? kLime : kSilver);
  QPainterPath arrow;
  arrow.moveTo(7, 5.5);
  arrow.lineTo(9, 5.5);
  arrow.lineTo(9, 8.5);
  arrow.lineTo(10.8, 8.5);
  arrow.lineTo(8, 11.5);
  arrow.lineTo(5.2, 8.5);
  arrow.lineTo(7, 8.5);
  arrow.closeSubpath();
  p.drawPath(arrow);
  return pixmap;
}

}  // namespace

QIcon importGlyph() {
  QIcon icon;
  // Up to twice the largest size shown, so that a screen at scale 2 draws it sharp.
  for (int size : {16, 24, 32, 48, 64}) {
    icon.addPixmap(draw(size, true), QIcon::Normal);
    icon.addPixmap(draw(size, false), QIcon::Disabled);
  }
  return icon;
}

}  // namespace sup03300
