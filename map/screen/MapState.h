#pragma once
// What the buyer chose on the quotation map, kept for the next session: the region, the buyer,
// the date (when one other than the screen's own choice was picked), the order of the suppliers
// and the monthly rate. One small JSON file per user of the workstation, by default
// mapa-cotacao.json in the user's data folder (key "stateFile" of [quotationMap] moves it),
// written whole or not at all.

#include <QDate>
#include <QString>
#include <optional>

namespace quotationmap {

struct MapState {
  QString region;                            ///< its code; empty: the screen's own choice
  QString buyer;                             ///< its code; empty: every buyer
  QDate date;                                ///< invalid: the screen's own choice of date
  std::optional<int> supplierOrder;          ///< a SupplierOrder
  std::optional<double> monthlyRatePercent;  ///< the rate last taken in "Taxa mensal"
  bool operator==(const MapState&) const = default;
};

/// The state file of the settings in force; empty when the settings come from no file (a
/// front end or a test that sets them in memory keeps nothing).
QString mapStatePath();

/// The state kept at path; what cannot be read (no file, a damaged or foreign one, a value
/// out of its range) is left out.
MapState readMapState(const QString& path);

/// Writes the state to path (its folder made when missing), in place of the one there; empty
/// when written, else the sentence that says why.
QString writeMapState(const QString& path, const MapState& state);

}  // namespace quotationmap
