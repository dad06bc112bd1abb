#include "map/screen/RateBox.h"

#include "map/model/RateInput.h"

namespace quotationmap {

RateBox::RateBox(QWidget* parent) : QDoubleSpinBox(parent) {
  setRange(0, kHighestRatePercent);
  setDecimals(kRateDecimals);
  setSingleStep(0.25);
  setSuffix(QStringLiteral("% a.m."));
  // The map is priced again when the typing ends, not at every key.
  setKeyboardTracking(false);
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  connect(this, &QAbstractSpinBox::editingFinished, this, &RateBox::sayWhatWasRefused);
}

std::optional<double> RateBox::rateOf(const QString& text) const {
  // The box keeps its suffix after what is typed.
  const QString typed = text.endsWith(suffix()) ? text.chopped(suffix().size()) : text;
  return rateAsTyped(typed, sup::formatSettings());
}

bool RateBox::takeTyped(const QString& text) {
  const std::optional<double> rate = rateOf(text);
  if (!rate) return false;
  setValue(*rate);
  return true;
}

QValidator::State RateBox::validate(QString& text, int&) const {
  // Never Invalid: what the buyer types stays in the box until the typing ends.
  return rateOf(text) ? QValidator::Acceptable : QValidator::Intermediate;
}

void RateBox::fixup(QString& text) const {
  // Called when the typing ends on a text that is not a rate: the box then keeps its value.
  refusedText_ = text;
  refusing_ = true;
}

double RateBox::valueFromText(const QString& text) const { return rateOf(text).value_or(value()); }

QString RateBox::textFromValue(double value) const { return rateForTyping(value, sup::formatSettings()); }

void RateBox::sayWhatWasRefused() {
  if (!refusing_) return;
  refusing_ = false;
  QString typed = refusedText_;
  if (typed.endsWith(suffix())) typed.chop(suffix().size());
  emit refused(typed.trimmed());
}

}  // namespace quotationmap
