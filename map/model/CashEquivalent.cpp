/*
 * Turns a quotation's payment conditions into dated shares of the price, then discounts each share
 * to find what the price is worth paid today. Conditions that cannot be used become one payment at
 * day zero marked NotGiven, so their factor is 1 and the price changes only by rounding.
 */
#include "map/model/CashEquivalent.h"

#include <cmath>

namespace quotationmap {
namespace {

// Day `day` of the month of `month`, or its last day when the month is shorter.
QDate dayOfMonth(QDate month, int day) {
  return QDate(month.year(), month.month(), std::min(day, month.daysInMonth()));
}

QDate nextWorkingDay(QDate date) {
  while (date.dayOfWeek() > 5) date = date.addDays(1);
  return date;
}

Schedule cash(ScheduleBasis basis) {
  Schedule schedule;
  schedule.basis = basis;
  schedule.payments = {{0, 1.0}};
  return schedule;
}

Schedule termsSchedule(const std::vector<PaymentTerm>& terms) {
  double sum = 0;
  bool usable = !terms.empty();
  for (const PaymentTerm& term : terms) {
    usable = usable && term.days >= 0 && term.percentage >= 0;
    sum += term.percentage;
  }
  // One negative term rejects the whole set, and a zero sum must stop here because the shares
  // below are divided by it.
  if (!usable || sum <= 0) return cash(ScheduleBasis::NotGiven);
  Schedule schedule;
  schedule.percentageSum = sum;
  // Terms of 33.33, 33.33 and 33.34 count as 100; three terms of 30 add up to 90 and become a
  // third each.
  schedule.basis = std::abs(sum - 100.0) < 0.005 ? ScheduleBasis::Terms : ScheduleBasis::Rescaled;
  bool allAtOnce = true;
  for (const PaymentTerm& term : terms) {
    schedule.payments.push_back({term.days, term.percentage / sum});
    allAtOnce = allAtOnce && term.days == 0;
  }
  if (allAtOnce && schedule.basis == ScheduleBasis::Terms) schedule.basis = ScheduleBasis::Cash;
  return schedule;
}

Schedule fixedDaySchedule(const PaymentConditions& conditions, QDate date) {
  const int day = conditions.fixedDay.value_or(0);
  if (day < 1 || day > 31 || !date.isValid()) return cash(ScheduleBasis::NotGiven);
  const int count = std::max(1, conditions.instalments.value_or(1));
  // The first instalment falls on the first fixed day after the purchase.
  QDate month(date.year(), date.month(), 1);
  // A purchase on the fixed day itself waits a month: day 10, bought on 10 March, first falls due
  // on 10 April.
  if (dayOfMonth(month, day) <= date) month = month.addMonths(1);
  Schedule schedule;
  schedule.basis = ScheduleBasis::FixedDay;
  for (int i = 0; i < count; ++i) {
    // Stepping from the first of the month keeps a short month from shifting later ones: day 31
    // gives 31 January, 28 or 29 February, then 31 March.
    QDate due = dayOfMonth(month.addMonths(i), day);
    if (conditions.dayIndicator == QLatin1String("U")) due = nextWorkingDay(due);
    schedule.payments.push_back({static_cast<int>(date.daysTo(due)), 1.0 / count});
  }
  return schedule;
}

}  // namespace

Schedule paymentSchedule(const PaymentConditions& conditions, QDate date) {
  if (conditions.kind == QLatin1String("A")) return cash(ScheduleBasis::Cash);
  if (conditions.kind == QLatin1String("V")) return termsSchedule(conditions.terms);
  if (conditions.kind == QLatin1String("F")) return fixedDaySchedule(conditions, date);
  return cash(ScheduleBasis::NotGiven);
}

// At 1 % a month, halves due in 30 and 60 days give 0.5 / 1.01 + 0.5 / 1.0201, about 0.9852, so a
// price of 10 becomes 9.8520.
double presentValueFactor(const Schedule& schedule, double monthlyRatePercent) {
  const double rate = monthlyRatePercent / 100.0;
  double factor = 0;
  for (const Payment& payment : schedule.payments) factor += payment.share / std::pow(1.0 + rate, payment.days / 30.0);
  return factor;
}

double equivalentCashPrice(double price, const Schedule& schedule, double monthlyRatePercent) {
  return equivalentCashPrice(price, presentValueFactor(schedule, monthlyRatePercent));
}

double equivalentCashPrice(double price, double presentValueFactor) {
  const double scale = std::pow(10.0, kEquivalentDecimals);
  return std::round(price * presentValueFactor * scale) / scale;
}

long long equivalentUnits(double equivalentPrice) {
  return std::llround(equivalentPrice * std::pow(10.0, kEquivalentDecimals));
}

}  // namespace quotationmap
