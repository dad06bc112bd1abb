#include "platform/ui/ShownTextDelegate.h"

#include "platform/text/ShownText.h"

namespace sup {

QString ShownTextDelegate::displayText(const QVariant& value, const QLocale& locale) const {
  // The text itself: the base would turn a line break into a line separator first.
  if (value.userType() == QMetaType::QString) return shownText(value.toString());
  return shownText(QStyledItemDelegate::displayText(value, locale));
}

}  // namespace sup
