// The equivalent cash price: a table of conditions with figures worked out by hand
// (docs/quotation-map.md), and the schedules behind them.

#include <gtest/gtest.h>

#include "map/model/CashEquivalent.h"

namespace quotationmap {
namespace {

// Turns payment conditions into a schedule with paymentSchedule, then discounts a price over it
// with equivalentCashPrice, and compares both with tables of cases. The first test checks the
// basis chosen and the resulting price, the second the days and shares inside fixed-day schedules.
// The two builders here fill the conditions by position, so they depend on the field order kind,
// terms, day, instalments, indicator.
PaymentConditions terms(std::vector<PaymentTerm> list) { return {QStringLiteral("V"), std::move(list), {}, {}, {}}; }

// Kind F leaves the term list empty and gives a day of the month and a number of instalments
// instead.
PaymentConditions fixedDay(int day, int instalments, const char* indicator = "") {
  return {QStringLiteral("F"), {}, day, instalments, QString::fromLatin1(indicator)};
}

// The rate is a percentage per 30 days and compounds by days / 30, so 28 days at 2 % divide by
// 1.02^(28/30). Where the basis is NotGiven or Cash, the price comes back unchanged.
TEST(CashEquivalent, HandComputedCases) {
  struct Case {
    const char* name;
    PaymentConditions conditions;
    QDate date;
    double rate;
    double price;
    double equivalent;
    ScheduleBasis basis;
  };
  const QDate march15(2024, 3, 15);
  // Percentages are scaled to their own sum: a lone 40 becomes 40 / 40 = 1, the whole price. Fixed
  // days move off a weekend just with the indicator "U": 5 May 2024 is a Sunday, yet without it
  // the second instalment of "fixed day 5" stays at 16 + 30 + 5 = 51 days.
  const std::vector<Case> cases{
      // 12.5 x (0.5 / 1.01 + 0.5 / 1.01^2) = 12.5 x 0.98519753 = 12.31497
      {"30 and 60 days, half each, 1 %", terms({{30, 50}, {60, 50}}), march15, 1.0, 12.5, 12.3150,
       ScheduleBasis::Terms},
      // 0.35 x 0.98519753 = 0.344819
      {"the same terms, a small price", terms({{30, 50}, {60, 50}}), march15, 1.0, 0.35, 0.3448, ScheduleBasis::Terms},
      // 0.34825 / 1.01 = 0.344802: equal to the one above at four decimals
      {"30 days whole, the tie", terms({{30, 100}}), march15, 1.0, 0.34825, 0.3448, ScheduleBasis::Terms},
      // 12.4 / 1.01 = 12.277228
      {"30 days whole", terms({{30, 100}}), march15, 1.0, 12.4, 12.2772, ScheduleBasis::Terms},
      // 100 / 1.02^(28/30) = 98.16873
      {"28 days at 2 %", terms({{28, 100}}), march15, 2.0, 100, 98.1687, ScheduleBasis::Terms},
      // 12.5 x (0.5 / 1.05 + 0.5 / 1.05^2) = 11.62132
      {"30 and 60 days at 5 %", terms({{30, 50}, {60, 50}}), march15, 5.0, 12.5, 11.6213, ScheduleBasis::Terms},
      // 90 x (0.3334 + 0.3333 / 1.01 + 0.3333 / 1.01^2) = 89.11194
      {"0, 30 and 60 days in thirds", terms({{0, 33.34}, {30, 33.33}, {60, 33.33}}), march15, 1.0, 90, 89.1119,
       ScheduleBasis::Terms},
      {"terms at a rate of zero", terms({{30, 50}, {60, 50}}), march15, 0.0, 12.5, 12.5, ScheduleBasis::Terms},
      {"all due at once", terms({{0, 100}}), march15, 1.0, 7.25, 7.25, ScheduleBasis::Cash},
      // 40 % at 30 days stands for the whole price: 100 / 1.01
      {"percentages that do not add up to 100", terms({{30, 40}}), march15, 1.0, 100, 99.0099, ScheduleBasis::Rescaled},
      {"kind V without terms", terms({}), march15, 1.0, 12.5, 12.5, ScheduleBasis::NotGiven},
      {"a negative day", terms({{-5, 100}}), march15, 1.0, 12.5, 12.5, ScheduleBasis::NotGiven},
      {"cash", {QStringLiteral("A"), {}, {}, {}, {}}, march15, 1.0, 12.2, 12.2, ScheduleBasis::Cash},
      {"no kind", {}, march15, 1.0, 12.2, 12.2, ScheduleBasis::NotGiven},
      {"an unknown kind", {QStringLiteral("x"), {}, {}, {}, {}}, march15, 1.0, 12.2, 12.2, ScheduleBasis::NotGiven},
      // Day 5 after 15 March: 5 April (21 days) and 5 May (51 days), half each: 98.81428
      {"fixed day 5, two instalments", fixedDay(5, 2), march15, 1.0, 100, 98.8143, ScheduleBasis::FixedDay},
      // Day 31 after 31 January: 29 February (29 days, the month's last) and 31 March (60 days)
      {"fixed day past the month's end", fixedDay(31, 2), QDate(2024, 1, 31), 1.0, 100, 98.5362,
       ScheduleBasis::FixedDay},
      // 15 June 2024 is a Saturday: a working day means Monday the 17th, 16 days: 100 / 1.01^(16/30)
      {"fixed day on a weekend, working day", fixedDay(15, 1, "U"), QDate(2024, 6, 1), 1.0, 100, 99.4707,
       ScheduleBasis::FixedDay},
      {"fixed day without a day", fixedDay(0, 2), march15, 1.0, 100, 100, ScheduleBasis::NotGiven},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Schedule schedule = paymentSchedule(c.conditions, c.date);
    EXPECT_EQ(schedule.basis, c.basis);
    // This comparison allows a few units in the last place of a double, so it passes because the
    // function itself rounds to four decimals: 12.31497 has to come back as 12.3150.
    EXPECT_DOUBLE_EQ(equivalentCashPrice(c.price, schedule, c.rate), c.equivalent);
  }
}

// A day later in the month falls in the same month, 20 - 15 = 5. The map's own day goes to the
// next month, 15 March to 15 April being 31 days. Day 10 three times gives 10 April, 10 May and 10
// June: 26, 26 + 30 = 56 and 56 + 31 = 87.
TEST(CashEquivalent, FixedDaySchedulesCountFromTheMapsDate) {
  struct Case {
    const char* name;
    PaymentConditions conditions;
    QDate date;
    std::vector<int> days;
  };
  const std::vector<Case> cases{
      {"day still to come this month", fixedDay(20, 1), QDate(2024, 3, 15), {5}},
      {"the day itself counts as gone", fixedDay(15, 1), QDate(2024, 3, 15), {31}},
      {"three instalments", fixedDay(10, 3), QDate(2024, 3, 15), {26, 56, 87}},
      {"no instalment count is one", {QStringLiteral("F"), {}, 10, std::nullopt, {}}, QDate(2024, 3, 15), {26}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> days;
    // The shares have to add up to the whole price whatever the number of instalments. Three
    // thirds may miss 1.0 by a rounding error, which the comparison below tolerates.
    double shares = 0;
    for (const Payment& p : paymentSchedule(c.conditions, c.date).payments) {
      days.push_back(p.days);
      shares += p.share;
    }
    EXPECT_EQ(days, c.days);
    EXPECT_DOUBLE_EQ(shares, 1.0);
  }
}

}  // namespace
}  // namespace quotationmap
