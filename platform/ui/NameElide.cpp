#include "platform/ui/NameElide.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <algorithm>

#include "platform/text/ShownText.h"

namespace sup {

SharedEnds sharedEnds(const QStringList& names) {
  if (names.size() < 2) return {};
  const QString& first = names.front();
  qsizetype start = first.size();
  qsizetype end = first.size();
  for (const QString& name : names) {
    qsizetype s = 0;
    while (s < start && s < name.size() && name[s] == first[s]) ++s;
    start = s;
    qsizetype e = 0;
    while (e < end && e < name.size() && name[name.size() - 1 - e] == first[first.size() - 1 - e]) ++e;
    end = e;
  }
  // The shared ends of the shortest name may overlap; its own part is then empty.
  qsizetype shortest = first.size();
  for (const QString& name : names) shortest = std::min(shortest, name.size());
  end = std::min(end, shortest - start);
  return {static_cast<int>(start), static_cast<int>(std::max<qsizetype>(end, 0))};
}

QString elideToOwnPart(const QString& name, SharedEnds shared, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(name) <= width) return name;
  const QString ellipsis(QChar(0x2026));
  const int start = std::min(shared.start, static_cast<int>(name.size()));
  if (start == 0) return metrics.elidedText(name, Qt::ElideMiddle, width);
  if (metrics.horizontalAdvance(ellipsis + name.mid(start)) <= width) {
    // Its own part and the end fit: give back characters of the shared start while they fit.
    int from = start;
    while (from > 1 && metrics.horizontalAdvance(ellipsis + name.mid(from - 1)) <= width) --from;
    return ellipsis + name.mid(from);
  }
  return metrics.elidedText(ellipsis + name.mid(start), Qt::ElideRight, width);
}

void OwnPartDelegate::setNames(const QStringList& names) {
  QStringList shown;
  for (const QString& name : names) shown << shownText(name);
  shared_ = sharedEnds(shown);
}

void OwnPartDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  if (index.parent().isValid()) {
    opt.textElideMode = Qt::ElideRight;
  } else {
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    // The style's text margins: what the rectangle gives less a little, so the style does not
    // cut again what was cut here.
    opt.text = elideToOwnPart(opt.text, shared_, opt.fontMetrics, textRect.width() - 6);
    opt.textElideMode = Qt::ElideNone;
  }
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

}  // namespace sup
