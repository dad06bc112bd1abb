#pragma once
// The map service asked for one choice of region, buyer and date: its two calls through the
// client's connection ("MapaCotacao", then "ItensMapaCotacao", docs/protocol.md) and the map
// built from their packets.

#include <QDate>
#include <QString>

#include "map/model/QuotationMap.h"
#include "platform/net/NetConnection.h"

namespace quotationmap {

struct MapChoice {
  QString region, regionName;
  QString buyer, buyerName;  // buyer empty: every buyer
  QDate date;
};

/// The map of the choice at the monthly rate; empty when no quotation is valid. Raises what the
/// calls raise (the server's error, a connection that fails) and what buildMap raises.
QuotationMap fetchMap(sup::TNetConnection& connection, const MapChoice& choice, double monthlyRatePercent);

}  // namespace quotationmap
