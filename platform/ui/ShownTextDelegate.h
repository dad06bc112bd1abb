#pragma once
// A list's lines drawn with their outside characters escaped (platform/text/ShownText.h): a
// file name or a service message with a line break, an escape or a direction override reads
// as what it is. The items keep their own text; only what is drawn changes.

#include <QStyledItemDelegate>

namespace sup {

class ShownTextDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QString displayText(const QVariant& value, const QLocale& locale) const override;
};

}  // namespace sup
