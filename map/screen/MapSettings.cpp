/*
 * Resolves the monthly rate afresh on each call, falling back to the default constant when the
 * file gives none.
 */
#include "map/screen/MapSettings.h"

#include <QSettings>

#include "map/model/CashEquivalent.h"
#include "platform/settings/ClientSettings.h"

namespace quotationmap {

RateSetting configuredMonthlyRate() {
  const QString file = sup::clientSettings().sourceFile;
  if (file.isEmpty()) return {kDefaultMonthlyRatePercent, {}};
  QSettings ini(file, QSettings::IniFormat);
  const QString text = ini.value(QStringLiteral("quotationMap/monthlyRatePercent")).toString().trimmed();
  if (text.isEmpty()) return {kDefaultMonthlyRatePercent, {}};
  bool ok = false;
  QString normal = text;
  // The comma is replaced in a copy, so `text` keeps the spelling found for `problem`.
  const double value = normal.replace(u',', u'.').toDouble(&ok);
  if (!ok || value < 0 || value > 100) return {kDefaultMonthlyRatePercent, text};
  return {value, {}};
}

}  // namespace quotationmap
