#include "map/model/MapFetch.h"

#include "platform/net/CheckResultServ.h"

namespace quotationmap {

QuotationMap fetchMap(sup::TNetConnection& connection, const MapChoice& choice, double monthlyRatePercent) {
  const std::vector<sup::TRemoteArg> args{sup::ByVal(choice.region), sup::ByVal(choice.buyer),
                                          sup::ByVal(choice.date.toString(Qt::ISODate))};
  // The quotations first, then their items: an import that lands between the two calls adds
  // items of a quotation the map does not hold, which it leaves out until the next query.
  // Each answer is read straight into a compact table and goes as soon as its map is built.
  QuotationMap map;
  {
    const sup::PacketTable quotations = connection.AppServer().CallTable(QStringLiteral("MapaCotacao"), args);
    if (!quotations.empty())
      map = buildMap(quotations, connection.AppServer().CallTable(QStringLiteral("ItensMapaCotacao"), args),
                     choice.date, monthlyRatePercent);
  }
  map.date = choice.date;
  map.monthlyRatePercent = monthlyRatePercent;
  map.region = choice.region;
  map.regionName = choice.regionName;
  map.buyer = choice.buyer;
  map.buyerName = choice.buyerName;
  return map;
}

qint64 restoreQuotation(sup::TNetConnection& connection, qint64 number, qint64 version) {
  const sup::TRemoteValue kept = connection.AppServer().Call(
      QStringLiteral("RestaurarCotacao"), {sup::ByVal(QString::number(number)), sup::ByVal(QString::number(version))});
  sup::CheckResultServ(kept, true, 2);
  return static_cast<qint64>(kept.number());
}

}  // namespace quotationmap
