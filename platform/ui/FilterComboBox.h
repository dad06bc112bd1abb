#pragma once
// The file-type box: shows the descriptions of a filter of the form
// "description|pattern|description|pattern".

#include <QComboBox>

namespace sup {

class TFilterComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TFilterComboBox(QWidget* parent = nullptr);
  void setFilter(const QString& filter);
  /// The pattern of the shown entry.
  QString Mask() const;
};

}  // namespace sup
