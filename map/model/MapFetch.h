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

/// Puts the kept text `version` of quotation `number` back in force ("RestaurarCotacao"), all
/// or nothing; answers the version that the text it takes the place of is kept as. Raises the
/// server's error (a version restored already, say) and what the call raises.
qint64 restoreQuotation(sup::TNetConnection& connection, qint64 number, qint64 version);

}  // namespace quotationmap
