#pragma once
// The map opened on a request for quotations: the quotations that answer it side by side, and
// the request's lines as its rows, a line that no answer quotes among them. Who answered and
// what a missing offer means are the request's own rule (roundtrip/RequestAnswers.h): the
// screen hands their texts over in a MapRequest, and the map only lays them out.

#include <QString>
#include <map>
#include <vector>

#include "map/model/QuotationMap.h"

namespace quotationmap {

/// A line of the request as the map shows it.
struct RequestedRow {
  QString product, brand, productName, brandName;
  QString requested;  ///< the quantity asked and its unit, as shown ("150 UN")
  QString shortfall;  ///< the warning when the line has fewer quotations than the minimum
  /// What stands where an answering supplier makes no offer for the line, by supplier.
  std::map<QString, QString> absentBySupplier;
};

struct MapRequest {
  long number = 0;
  std::vector<qint64> quotations;  ///< the quotations that answer the request
  std::vector<RequestedRow> rows;  ///< in the request's order
};

/// Keeps the map's columns of the request's quotations (in the map's order) and makes its rows
/// the request's lines, each with the offers those quotations make for it; marks and the
/// equivalent prices are then those among the kept quotations.
void restrictToRequest(QuotationMap& map, const MapRequest& request);

}  // namespace quotationmap
