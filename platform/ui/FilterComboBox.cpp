#include "platform/ui/FilterComboBox.h"

#include <QProxyStyle>
#include <QStyleOptionComboBox>

namespace sup {
namespace {

/// The style of the box with its text field running up to the arrow: the style's own field
/// stops a button's width short of the edge, which cuts a description that the narrow boxes
/// of a form were sized to show whole.
class WideTextFieldStyle : public QProxyStyle {
 public:
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                       const QWidget* widget) const override {
    QRect rect = QProxyStyle::subControlRect(control, option, sub, widget);
    if (control == CC_ComboBox && sub == SC_ComboBoxEditField) {
      const QRect arrow = QProxyStyle::subControlRect(control, option, SC_ComboBoxArrow, widget);
      // The arrow itself is drawn in the middle of its button; the field may take the
      // button's left part.
      rect.setRight(std::max(rect.right(), arrow.center().x() - kArrowHalfWidth - 1));
    }
    return rect;
  }

 private:
  static constexpr int kArrowHalfWidth = 5;
};

}  // namespace

TFilterComboBox::TFilterComboBox(QWidget* parent) : QComboBox(parent) {
  auto* wide = new WideTextFieldStyle;
  wide->setParent(this);
  setStyle(wide);
}

void TFilterComboBox::setFilter(const QString& filter) {
  clear();
  const QStringList parts = filter.split(u'|');
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) addItem(parts[i], parts[i + 1]);
  setCurrentIndex(count() > 0 ? 0 : -1);
}

QString TFilterComboBox::Mask() const { return currentData().toString(); }

}  // namespace sup
