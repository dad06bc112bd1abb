#pragma once
// The award of a quotation map: for each product, the offer the buyer will order (or none
// yet), and what that award costs against the other ways of buying the same lines.
//
// The proposal awards each product to its best equivalent cash price; a tie, or a product
// without an offer that can still be ordered, is left open for the buyer. Choosing any other
// offer needs a reason, which goes with the order. An offer whose quotation or item is no
// longer valid on the order's date cannot be awarded.
//
// Money is counted in cents: a line is worth its quantity times its price, rounded half away
// from zero to cents; every total is a sum of such lines, as a purchase order adds them up.

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "map/model/QuotationMap.h"

namespace quotationmap {

/// One offer of the map: its row and its column.
struct OfferRef {
  size_t row = 0;
  size_t column = 0;
  friend bool operator==(const OfferRef&, const OfferRef&) = default;
};

/// One product of the map to award.
struct AwardLine {
  QString product;
  size_t firstRow = 0, endRow = 0;   // the map's rows of the product: [firstRow, endRow)
  std::optional<OfferRef> proposed;  // the single best offer that can be ordered, if there is one
  std::optional<OfferRef> chosen;    // what the buyer awards; empty: the line stays open
  QString reason;                    // why, when `chosen` is not `proposed`
  /// The quantity to order: the request's when the map has one, else the quantity the
  /// proposed offer quotes (1 when none); the buyer may change it.
  double quantity = 1;

  bool overridden() const { return chosen && chosen != proposed; }
};

struct Award {
  QDate orderDate;
  std::vector<AwardLine> lines;  // in the map's product order

  int awardedCount() const;
  int openCount() const;
};

/// Why an offer cannot be awarded, or nullopt when it can.
enum class AwardRefusal { NoOffer, OtherProduct, QuotationExpired, ItemExpired, NotYetValid, ReasonMissing };

/// Whether `offer` of `map` can be ordered on `orderDate`: its quotation and its item are
/// valid on that date.
std::optional<AwardRefusal> orderable(const QuotationMap& map, OfferRef offer, QDate orderDate);

/// The proposal: every product awarded to its best equivalent price when exactly one offer
/// holds it and can be ordered on `orderDate`; ties and products without such an offer open.
Award proposeAward(const QuotationMap& map, QDate orderDate);

/// Awards line `line` of `award` to `offer` (nullopt leaves it open). An offer other than the
/// proposed one needs a non-blank reason. Refuses, leaving the line as it was, an offer of
/// another product, one that cannot be ordered, or a missing reason.
std::optional<AwardRefusal> choose(Award& award, const QuotationMap& map, size_t line, std::optional<OfferRef> offer,
                                   const QString& reason = {});

/// An amount of money in cents.
using Cents = long long;

/// Quantity (3 decimals) times price (5 decimals), rounded half away from zero to cents.
Cents lineValue(double quantity, double price);

/// What one supplier's quotation gets of the award.
struct SupplierTotal {
  size_t column = 0;
  int lines = 0;
  Cents quoted = 0;      // at the quoted prices
  Cents equivalent = 0;  // at the equivalent cash prices
  bool freightPaidByBuyer = false;
};

/// The supplier whose offers would cost least if every awarded line went to it alone.
struct SingleSupplier {
  size_t column = 0;
  Cents equivalent = 0;
};

struct AwardTotals {
  std::vector<SupplierTotal> suppliers;  // in column order, only those awarded something
  int awardedLines = 0, openLines = 0;
  Cents quoted = 0, equivalent = 0;  // the award
  Cents average = 0;                 // the awarded lines at the average equivalent price of their offers
  Cents highest = 0;                 // ... at the highest equivalent price of their offers
  /// The cheapest single supplier that can be ordered every awarded line; none when no
  /// quotation offers them all.
  std::optional<SingleSupplier> single;
  /// The quoted value of the lines whose freight the buyer pays ("F"): freight is still to be
  /// added to them, and is not in any figure above.
  Cents freightByBuyerQuoted = 0;

  Cents savingAgainstAverage() const { return average - equivalent; }
  Cents savingAgainstHighest() const { return highest - equivalent; }
  std::optional<Cents> savingAgainstSingle() const {
    return single ? std::optional<Cents>(single->equivalent - equivalent) : std::nullopt;
  }
};

/// The totals of `award` on `map`. Every offer of a line is valued at the line's quantity,
/// counting only offers that can be ordered on the award's date.
AwardTotals awardTotals(const QuotationMap& map, const Award& award);

}  // namespace quotationmap
