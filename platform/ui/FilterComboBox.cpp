#include "platform/ui/FilterComboBox.h"

namespace sup {

TFilterComboBox::TFilterComboBox(QWidget* parent) : QComboBox(parent) {}

void TFilterComboBox::setFilter(const QString& filter) {
  clear();
  const QStringList parts = filter.split(u'|');
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) addItem(parts[i], parts[i + 1]);
  setCurrentIndex(count() > 0 ? 0 : -1);
}

QString TFilterComboBox::Mask() const { return currentData().toString(); }

}  // namespace sup
