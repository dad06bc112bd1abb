#pragma once
// The equivalent cash price of a quoted unit price: what paying it on the supplier's terms
// is worth paid today, at a monthly rate the buyer sets. docs/quotation-map.md gives the rule
// and a worked example.
//
//   value = price x sum over the payments of share / (1 + rate) ^ (days / 30)
//
// Terms of kind "V" give the payments (days, percentage); kind "F" gives instalments on a
// fixed day of the month counted from the map's date; kind "A" is cash.

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace quotationmap {

struct PaymentTerm {
  int days = 0;
  double percentage = 0;
};

/// A quotation's payment conditions as stored with it.
struct PaymentConditions {
  QString kind;  // "V" terms, "F" fixed day, "A" cash; anything else is not given
  std::vector<PaymentTerm> terms;
  std::optional<int> fixedDay, instalments;
  QString dayIndicator;  // "U": a due day on a weekend moves to the next Monday
};

/// One payment of the schedule: days after the map's date and share of the price (0..1).
struct Payment {
  int days = 0;
  double share = 0;
};

/// How the schedule was found.
enum class ScheduleBasis {
  Cash,      // kind "A", or terms that all fall due at once
  Terms,     // kind "V" with terms whose percentages add up to 100
  Rescaled,  // kind "V" whose percentages do not add up to 100: taken in proportion
  FixedDay,  // kind "F"
  NotGiven,  // no usable condition: taken as cash, and said so
};

struct Schedule {
  ScheduleBasis basis = ScheduleBasis::NotGiven;
  std::vector<Payment> payments;
  double percentageSum = 0;  // the terms' sum, for Rescaled
};

/// The payments of the conditions for a purchase on `date`.
Schedule paymentSchedule(const PaymentConditions& conditions, QDate date);

/// The part of a price that the schedule is worth today at `monthlyRatePercent` (1.0 is
/// 1 % a month): 1 for cash, less for later payments.
double presentValueFactor(const Schedule& schedule, double monthlyRatePercent);

/// Decimals of the equivalent price: what the map shows, compares and exports. Two prices
/// equal to this many decimals are a tie.
inline constexpr int kEquivalentDecimals = 4;

/// The equivalent cash price, rounded half away from zero to kEquivalentDecimals.
double equivalentCashPrice(double price, const Schedule& schedule, double monthlyRatePercent);
/// The same for a schedule's presentValueFactor already computed.
double equivalentCashPrice(double price, double presentValueFactor);

/// The equivalent price in units of the last decimal, for comparisons without rounding noise.
long long equivalentUnits(double equivalentPrice);

/// The monthly rate when the settings give none: 1 % a month, about what money costs a
/// Brazilian company to hold for a month.
inline constexpr double kDefaultMonthlyRatePercent = 1.0;

}  // namespace quotationmap
