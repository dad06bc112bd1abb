/*
 * Narrows a map in place to the quotations and lines of one request. New columns and rows are
 * built by moving parts out of the old ones, then replace them, and the result is repriced.
 */
#include "map/model/MapRequest.h"

#include <algorithm>
#include <utility>

namespace quotationmap {

void restrictToRequest(QuotationMap& map, const MapRequest& request) {
  // Old column indexes in the map's order: columns 7, 9, 12 with a request naming 12 and 7 keep
  // indexes 0 and 2.
  std::vector<size_t> kept;
  for (size_t c = 0; c < map.columns.size(); ++c) {
    if (std::find(request.quotations.begin(), request.quotations.end(), map.columns[c].number) !=
        request.quotations.end())
      kept.push_back(c);
  }
  std::vector<QuotationColumn> columns;
  columns.reserve(kept.size());
  for (size_t c : kept) columns.push_back(std::move(map.columns[c]));

  std::vector<MapRow> rows;
  rows.reserve(request.rows.size());
  for (const RequestedRow& line : request.rows) {
    MapRow row;
    row.product = line.product;
    row.productName = line.productName;
    row.brand = line.brand;
    row.brandName = line.brandName;
    // One slot per kept column even when no map row matches, so offers stay parallel to columns.
    row.offers.resize(kept.size());
    const auto found = std::find_if(map.rows.begin(), map.rows.end(), [&line](const MapRow& r) {
      return r.product == line.product && r.brand == line.brand;
    });
    if (found != map.rows.end()) {
      // The register's names as the map's service gave them.
      row.productName = found->productName;
      row.brandName = found->brandName;
      for (size_t k = 0; k < kept.size(); ++k) row.offers[k] = std::move(found->offers[kept[k]]);
    }
    row.firstOfProduct = rows.empty() || rows.back().product != row.product;
    row.absentBySupplier = line.absentBySupplier;
    row.requested = line.requested;
    row.shortfall = line.shortfall;
    rows.push_back(std::move(row));
  }
  map.columns = std::move(columns);
  map.rows = std::move(rows);
  map.request = request.number;
  // Must come last, since prices and marks depend on the columns and rows just put in place.
  reprice(map, map.monthlyRatePercent);
}

}  // namespace quotationmap
