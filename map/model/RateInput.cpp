/*
 * Converts the monthly rate between typed text and a number, refusing doubtful input instead of
 * guessing at it.
 */
#include "map/model/RateInput.h"

#include <cmath>

namespace quotationmap {

std::optional<double> rateAsTyped(const QString& typed, const sup::FormatSettings& settings) {
  QString text = typed.trimmed();
  // The order matters: "2,5% a.m." loses "a.m." first, which leaves the "%" at the end for the
  // second turn.
  for (const QString& suffix : {QStringLiteral("a.m."), QStringLiteral("%")}) {
    if (text.endsWith(suffix, Qt::CaseInsensitive)) text = text.chopped(suffix.size()).trimmed();
  }
  // Digits, then one decimal mark and up to two decimals; nothing else (no sign, no grouping).
  qsizetype integerDigits = 0, decimals = 0;
  bool marked = false;
  for (const QChar c : text) {
    // isDigit also accepts digits of other scripts, hence the ASCII limit.
    if (c.isDigit() && c.unicode() < 128) {
      ++(marked ? decimals : integerDigits);
    } else if (!marked && (c == u'.' || c == settings.decimalSeparator)) {
      marked = true;
    } else {
      return std::nullopt;
    }
  }
  // Refuses empty text and a lone ",", which have no digit at all.
  if (integerDigits + decimals == 0 || decimals > kRateDecimals || integerDigits > 3) return std::nullopt;
  QString plain = text;
  if (marked) plain.replace(settings.decimalSeparator, u'.');
  bool ok = false;
  const double value = plain.toDouble(&ok);
  if (!ok || !std::isfinite(value) || value < 0 || value > kHighestRatePercent) return std::nullopt;
  return value;
}

QString rateForTyping(double percent, const sup::FormatSettings& settings) {
  return sup::FormatFloat(u"0.00", percent, settings);
}

}  // namespace quotationmap
