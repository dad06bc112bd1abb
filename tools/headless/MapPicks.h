#pragma once
// What the map's commands (compare, award) share: the picks of the map as options
// (--region, --buyer, --date, --rate) and the query of the map screen on them, as a buyer
// picks and presses Consultar.

#include <QString>
#include <QStringList>
#include <optional>

#include "map/screen/MapScreen.h"
#include "tools/headless/HeadlessSession.h"

namespace headless {

struct MapPicks {
  QString region, buyer, date, rate;
  bool regionGiven = false, buyerGiven = false, rateGiven = false;

  /// Takes the option at arguments[i] and its value when it is one of the picks, moving i to
  /// the value; false when it is not a pick (or its value is missing).
  bool take(const QStringList& arguments, qsizetype& i);
};

/// Picks the map on the screen and queries it. nullopt when the map was answered (found or
/// not), else the command's exit code, its message printed.
std::optional<int> queryMap(HeadlessSession& session, const MapPicks& picks);

}  // namespace headless
