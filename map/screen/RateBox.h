#pragma once
// "Taxa mensal": a spin box that reads the rate as the buyer types it (map/model/RateInput.h)
// on the workstation's regional settings. Anything may be typed; when the typing ends (Enter,
// leaving the box) a text that is not a rate is refused: the box goes back to the last good
// rate and says what it refused through `refused`.

#include <QDoubleSpinBox>
#include <optional>

namespace quotationmap {

class RateBox : public QDoubleSpinBox {
  Q_OBJECT
 public:
  explicit RateBox(QWidget* parent = nullptr);

  /// Takes a rate as typed: true when it was a rate (now the value), false when it was
  /// refused (the value stays and `refused` is not emitted: the caller says why).
  bool takeTyped(const QString& text);

 signals:
  void refused(const QString& typed);

 protected:
  QValidator::State validate(QString& text, int& pos) const override;
  void fixup(QString& text) const override;
  double valueFromText(const QString& text) const override;
  QString textFromValue(double value) const override;

 private:
  std::optional<double> rateOf(const QString& text) const;
  void sayWhatWasRefused();

  // Set while the box turns back an unreadable text, said once the typing has ended.
  mutable QString refusedText_;
  mutable bool refusing_ = false;
};

}  // namespace quotationmap
