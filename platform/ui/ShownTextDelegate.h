#pragma once
// A list's lines drawn with their outside characters escaped (platform/text/ShownText.h): a
// file name or a service message with a line break, an escape or a direction override reads
// as what it is. The items keep their own text; only what is drawn changes. A line that does
// not fit in sight has the whole of it as its tooltip, unless the item has a tooltip of its own.

#include <QStyledItemDelegate>

namespace sup {

class ShownTextDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QString displayText(const QVariant& value, const QLocale& locale) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
};

}  // namespace sup
