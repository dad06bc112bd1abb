/*
 * Picks an offer to order for each product of a quotation map, lets that pick be changed, and
 * totals the outcome. proposeAward builds the lines, choose alters one line's chosen offer but not
 * its proposal, and awardTotals reads what is chosen at that moment. All three judge offers
 * through orderable with the award's order date. An award refers to offers by row and column, so
 * it must be used with the map it was made from, with rows and columns unmoved.
 */
#include "map/model/Award.h"

#include <cmath>
#include <limits>

#include "platform/core/Cents.h"

namespace quotationmap {

namespace {

// Null for a position outside the map as well as for an empty cell. The column is checked against
// map.columns only, so each row must hold a cell for every column. The pointer leads into the map
// and lasts only as long as its cells stay put.
const Offer* offerAt(const QuotationMap& map, OfferRef ref) {
  if (ref.row >= map.rows.size() || ref.column >= map.columns.size()) return nullptr;
  const auto& cell = map.rows[ref.row].offers[ref.column];
  return cell ? &*cell : nullptr;
}

// Both ends count as valid, and an unset date leaves its side open. For the 10th to the 20th, the
// 9th is early, the 20th is valid, and the 21st fails with early false, which callers read as
// expired.
bool validOn(QDate from, QDate to, QDate date, bool& early) {
  early = from.isValid() && date < from;
  return !early && (!to.isValid() || date <= to);
}

// Every orderable offer of a line, in row then column order.
template <typename Visit>
void forEachOrderable(const QuotationMap& map, const AwardLine& line, QDate date, Visit visit) {
  for (size_t r = line.firstRow; r < line.endRow; ++r) {
    for (size_t c = 0; c < map.columns.size(); ++c) {
      const OfferRef ref{r, c};
      // orderable returns the refusal, so an empty result means the offer can be ordered.
      if (const Offer* offer = offerAt(map, ref); offer && !orderable(map, ref, date)) visit(ref, *offer);
    }
  }
}

// Rounds because a product of doubles can fall just short: 1.005 * 1000 gives 1004.999..., which
// truncation would turn into 1004.
long long scaled(double value, double scale) { return std::llround(value * scale); }

}  // namespace

int Award::awardedCount() const {
  int count = 0;
  for (const AwardLine& line : lines) count += line.chosen ? 1 : 0;
  return count;
}

int Award::openCount() const { return static_cast<int>(lines.size()) - awardedCount(); }

// The quotation's dates are tested before the item's, so when both have run out the answer is
// QuotationExpired.
std::optional<AwardRefusal> orderable(const QuotationMap& map, OfferRef ref, QDate orderDate) {
  const Offer* offer = offerAt(map, ref);
  if (!offer) return AwardRefusal::NoOffer;
  const QuotationColumn& column = map.columns[ref.column];
  bool early = false;
  if (!validOn(column.validFrom, column.validTo, orderDate, early))
    return early ? AwardRefusal::NotYetValid : AwardRefusal::QuotationExpired;
  if (!validOn(offer->validFrom, offer->validTo, orderDate, early))
    return early ? AwardRefusal::NotYetValid : AwardRefusal::ItemExpired;
  return std::nullopt;
}

Award proposeAward(const QuotationMap& map, QDate orderDate) {
  Award award;
  award.orderDate = orderDate;
  size_t first = 0;
  // Only neighbouring rows are joined. Products A, A, B, A give three lines, with rows 0 to 1, 2
  // and 3, so the map should keep equal products together.
  while (first < map.rows.size()) {
    size_t end = first + 1;
    while (end < map.rows.size() && map.rows[end].product == map.rows[first].product) ++end;
    AwardLine line;
    line.product = map.rows[first].product;
    line.firstRow = first;
    line.endRow = end;
    // The lowest equivalent price among the offers that can be ordered; a tie stays open.
    std::optional<long long> lowest;
    int atLowest = 0;
    forEachOrderable(map, line, orderDate, [&](OfferRef ref, const Offer& offer) {
      // Compared as whole units, so that a tie does not hang on the last bits of a double.
      const long long units = equivalentUnits(offer.equivalent);
      if (!lowest || units < *lowest) {
        lowest = units;
        atLowest = 1;
        line.proposed = ref;
      } else if (units == *lowest) {
        ++atLowest;
      }
    });
    // Prices 5, 4, 4 end with two offers at the lowest, so none is proposed; 4, 4, 3 restart the
    // count at the 3, which is. The count is 0 when nothing can be ordered.
    if (atLowest != 1) line.proposed.reset();
    line.chosen = line.proposed;
    if (line.proposed) {
      const double quoted = offerAt(map, *line.proposed)->quantity;
      // Without a positive quoted quantity the line keeps its default quantity.
      if (quoted > 0) line.quantity = quoted;
    }
    award.lines.push_back(std::move(line));
    first = end;
  }
  return award;
}

std::optional<AwardRefusal> choose(Award& award, const QuotationMap& map, size_t index, std::optional<OfferRef> offer,
                                   const QString& reason) {
  // An index past the last line throws. Every refusal below returns before the line is written to,
  // so a refused choice leaves the earlier one standing.
  AwardLine& line = award.lines.at(index);
  if (!offer) {
    line.chosen.reset();
    line.reason.clear();
    return std::nullopt;
  }
  if (offer->row < line.firstRow || offer->row >= line.endRow) return AwardRefusal::OtherProduct;
  if (auto refusal = orderable(map, *offer, award.orderDate)) return refusal;
  // After a tie there is no proposal, so any offer differs from it and needs a reason. Going back
  // to the proposal clears the reason.
  const bool other = offer != line.proposed;
  if (other && reason.trimmed().isEmpty()) return AwardRefusal::ReasonMissing;
  line.chosen = offer;
  line.reason = other ? reason.trimmed() : QString();
  return std::nullopt;
}

Cents lineValue(double quantity, double price) { return sup::lineCents(scaled(quantity, 1e3), scaled(price, 1e5)); }

AwardTotals awardTotals(const QuotationMap& map, const Award& award) {
  AwardTotals totals;
  std::vector<SupplierTotal> byColumn(map.columns.size());
  // For the single supplier: each column's cost of every awarded line, or none when it cannot
  // be ordered one of them.
  std::vector<std::optional<Cents>> single(map.columns.size(), Cents{0});
  for (const AwardLine& line : award.lines) {
    // A chosen position without an offer in the map counts as an open line.
    const Offer* chosen = line.chosen ? offerAt(map, *line.chosen) : nullptr;
    if (!chosen) {
      ++totals.openLines;
      continue;
    }
    ++totals.awardedLines;
    const double quantity = line.quantity;
    const Cents quoted = lineValue(quantity, chosen->price);
    const Cents equivalent = lineValue(quantity, chosen->equivalent);
    SupplierTotal& supplier = byColumn[line.chosen->column];
    ++supplier.lines;
    supplier.quoted += quoted;
    supplier.equivalent += equivalent;
    totals.quoted += quoted;
    totals.equivalent += equivalent;
    if (map.columns[line.chosen->column].freightPaidByBuyer()) totals.freightByBuyerQuoted += quoted;

    // Starts at the most negative double, so the first offer always replaces it; min() would be
    // the smallest positive one.
    double sum = 0, highest = std::numeric_limits<double>::lowest();
    int count = 0;
    std::vector<std::optional<double>> lowestOfColumn(map.columns.size());
    forEachOrderable(map, line, award.orderDate, [&](OfferRef ref, const Offer& offer) {
      sum += offer.equivalent;
      highest = std::max(highest, offer.equivalent);
      ++count;
      auto& lowest = lowestOfColumn[ref.column];
      if (!lowest || offer.equivalent < *lowest) lowest = offer.equivalent;
    });
    // The chosen offer can be ordered, so count >= 1.
    totals.average += lineValue(quantity, sum / count);
    totals.highest += lineValue(quantity, highest);
    // A column that lacks an orderable offer for one awarded line is out for good, however cheap
    // its other lines are. Where it has several, its cheapest counts.
    for (size_t c = 0; c < single.size(); ++c) {
      if (!single[c]) continue;
      if (lowestOfColumn[c])
        *single[c] += lineValue(quantity, *lowestOfColumn[c]);
      else
        single[c].reset();
    }
  }
  for (size_t c = 0; c < byColumn.size(); ++c) {
    if (byColumn[c].lines == 0) continue;
    // Columns without a line are skipped, so a supplier's place in the list no longer tells its
    // column.
    byColumn[c].column = c;
    byColumn[c].freightPaidByBuyer = map.columns[c].freightPaidByBuyer();
    totals.suppliers.push_back(byColumn[c]);
  }
  // With no awarded line each column would still stand at zero cost, and the first would pass for
  // the cheapest single supplier.
  if (totals.awardedLines > 0) {
    for (size_t c = 0; c < single.size(); ++c) {
      // The strict comparison keeps the leftmost column when costs are equal.
      if (single[c] && (!totals.single || *single[c] < totals.single->equivalent))
        totals.single = SingleSupplier{c, *single[c]};
    }
  }
  return totals;
}

}  // namespace quotationmap
