/*
 * Escapes item text on its way to the screen, and measures that same escaped text to decide
 * whether a hover needs a tooltip; the model's data is left alone.
 */
#include "platform/ui/ShownTextDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

#include "platform/text/ShownText.h"

namespace sup {

QString ShownTextDelegate::displayText(const QVariant& value, const QLocale& locale) const {
  // The text itself: the base would turn a line break into a line separator first.
  if (value.userType() == QMetaType::QString) return shownText(value.toString());
  return shownText(QStyledItemDelegate::displayText(value, locale));
}

bool ShownTextDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip || !view || index.data(Qt::ToolTipRole).isValid()) {
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }
  QStyleOptionViewItem opt = option;
  // Fills opt.text through displayText(), so the width test and the tooltip both use the escaped
  // text that is drawn.
  initStyleOption(&opt, index);
  const QStyle* style = view->style();
  // Only the part inside the viewport counts: 200 pixels of text in a 300-pixel cell still get a
  // tooltip when scrolling leaves 120 in sight.
  const QRect textRect =
      style->subElementRect(QStyle::SE_ItemViewItemText, &opt, view).intersected(view->viewport()->rect());
  // The style's margins on both sides of the text.
  const int margin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
  if (opt.text.isEmpty() || opt.fontMetrics.horizontalAdvance(opt.text) + margin <= textRect.width()) {
    QToolTip::hideText();
    event->ignore();
    return false;
  }
  QToolTip::showText(event->globalPos(), opt.text, view->viewport(), view->visualRect(index));
  return true;
}

}  // namespace sup
