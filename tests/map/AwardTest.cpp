// The award of a map: the proposal, the buyer's choices and the totals, on a small map whose
// figures are worked out by hand in the comments.

#include <gtest/gtest.h>

#include "map/model/Award.h"

namespace quotationmap {
namespace {

const QDate kMapDate(2024, 3, 15);

QuotationColumn column(const char* name, const char* freight, PaymentConditions conditions, QDate validTo) {
  QuotationColumn c;
  c.tradeName = QString::fromLatin1(name);
  c.supplier = c.tradeName;
  c.freight = QString::fromLatin1(freight);
  c.conditions = std::move(conditions);
  c.validFrom = QDate(2024, 3, 1);
  c.validTo = validTo;
  return c;
}

const PaymentConditions kCash{QStringLiteral("A"), {}, {}, {}, {}};
const PaymentConditions kThirtyDays{QStringLiteral("V"), {{30, 100}}, {}, {}, {}};

std::optional<Offer> at(double price, double quantity = 1) {
  Offer offer;
  offer.price = price;
  offer.quantity = quantity;
  return offer;
}

MapRow row(const char* product, std::vector<std::optional<Offer>> offers) {
  MapRow r;
  r.product = QString::fromLatin1(product);
  r.brand = QStringLiteral("1");
  r.offers = std::move(offers);
  return r;
}

// ALFA pays cash, freight by the supplier; BETA 30 days at 1 % (a price of 10.10 is worth
// 10.0000), freight by the buyer; GAMA cash, but its quotation ends on 20 March.
QuotationMap smallMap() {
  QuotationMap map;
  map.date = kMapDate;
  map.columns = {column("ALFA", "C", kCash, QDate(2024, 12, 31)), column("BETA", "F", kThirtyDays, QDate(2024, 12, 31)),
                 column("GAMA", "C", kCash, QDate(2024, 3, 20))};
  map.rows = {
      // P1, 10 units: ALFA 10.00, BETA 12.12 (12.0000), GAMA 11.00: ALFA is best.
      row("P1", {at(10.00, 10), at(12.12, 10), at(11.00, 10)}),
      // P2, 5 units: ALFA 4.00, BETA 3.03 (3.0000), GAMA quotes nothing: BETA is best.
      row("P2", {at(4.00, 5), at(3.03, 5), std::nullopt}),
      // P3: ALFA 10.00 and BETA 10.10 (10.0000) tie.
      row("P3", {at(10.00), at(10.10), std::nullopt}),
      // P4: GAMA 1.00 is the lowest, but its quotation ends before an order of 25 March.
      row("P4", {at(2.00), std::nullopt, at(1.00)}),
  };
  reprice(map, 1.0);
  return map;
}

TEST(Award, LineValueRoundsHalfAwayFromZeroToCents) {
  struct Case {
    double quantity, price;
    Cents cents;
  };
  for (const Case& c : std::vector<Case>{{3, 0.33335, 100},  // 1.00005
                                         {1, 0.005, 1},      // half a cent goes up
                                         {0.333, 3, 100},    // 0.999
                                         {1.5, 2.675, 401},  // 4.0125; 2.675 is not exact in binary
                                         {1000000, 99999.99999, 9999999999000},
                                         {1, 0, 0}}) {
    EXPECT_EQ(lineValue(c.quantity, c.price), c.cents) << c.quantity << " x " << c.price;
  }
}

TEST(Award, TheProposalTakesTheSingleBestOfferThatCanBeOrdered) {
  const QuotationMap map = smallMap();
  const Award award = proposeAward(map, QDate(2024, 3, 25));
  ASSERT_EQ(award.lines.size(), 4u);
  EXPECT_EQ(award.lines[0].chosen, (OfferRef{0, 0}));  // ALFA
  EXPECT_EQ(award.lines[1].chosen, (OfferRef{1, 1}));  // BETA
  EXPECT_FALSE(award.lines[2].chosen) << "a tie is the buyer's to settle";
  EXPECT_EQ(award.lines[3].chosen, (OfferRef{3, 0})) << "GAMA's quotation has ended";
  EXPECT_EQ(award.lines[0].quantity, 10);
  EXPECT_EQ(award.lines[2].quantity, 1);
  EXPECT_EQ(award.awardedCount(), 3);
  EXPECT_EQ(award.openCount(), 1);

  // On 18 March GAMA can still be ordered, and is the best of P4.
  EXPECT_EQ(proposeAward(map, QDate(2024, 3, 18)).lines[3].chosen, (OfferRef{3, 2}));
}

TEST(Award, ChoosingAnotherOfferNeedsAReasonAndAnOfferThatCanBeOrdered) {
  const QuotationMap map = smallMap();
  Award award = proposeAward(map, QDate(2024, 3, 25));
  struct Case {
    const char* name;
    size_t line;
    std::optional<OfferRef> offer;
    QString reason;
    std::optional<AwardRefusal> refusal;
  };
  const std::vector<Case> cases{
      {"another offer without a reason", 0, OfferRef{0, 1}, QStringLiteral("  "), AwardRefusal::ReasonMissing},
      {"an expired quotation", 3, OfferRef{3, 2}, QStringLiteral("preço"), AwardRefusal::QuotationExpired},
      {"an offer of another product", 0, OfferRef{1, 0}, QStringLiteral("x"), AwardRefusal::OtherProduct},
      {"a cell without an offer", 1, OfferRef{1, 2}, QStringLiteral("x"), AwardRefusal::NoOffer},
      {"one side of a tie, with its reason", 2, OfferRef{2, 1}, QStringLiteral("entrega em 2 dias"), std::nullopt},
      {"another offer with a reason", 0, OfferRef{0, 1}, QStringLiteral(" entrega imediata "), std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<OfferRef> before = award.lines[c.line].chosen;
    EXPECT_EQ(choose(award, map, c.line, c.offer, c.reason), c.refusal) << c.name;
    EXPECT_EQ(award.lines[c.line].chosen, c.refusal ? before : c.offer) << c.name;
  }
  EXPECT_EQ(award.lines[0].reason, QStringLiteral("entrega imediata"));
  EXPECT_TRUE(award.lines[0].overridden());
  // Back to the proposal: no reason needed, none kept.
  EXPECT_EQ(choose(award, map, 0, OfferRef{0, 0}), std::nullopt);
  EXPECT_TRUE(award.lines[0].reason.isEmpty());
  EXPECT_FALSE(award.lines[0].overridden());
  // Left open.
  EXPECT_EQ(choose(award, map, 0, std::nullopt), std::nullopt);
  EXPECT_FALSE(award.lines[0].chosen);
}

TEST(Award, TotalsAgainstTheAverageTheHighestAndASingleSupplier) {
  const QuotationMap map = smallMap();
  // On 18 March every quotation can be ordered; P3's tie and P4 are left open.
  Award award = proposeAward(map, QDate(2024, 3, 18));
  ASSERT_EQ(choose(award, map, 3, std::nullopt), std::nullopt);
  const AwardTotals totals = awardTotals(map, award);

  EXPECT_EQ(totals.awardedLines, 2);
  EXPECT_EQ(totals.openLines, 2);
  // P1 ALFA 10 x 10.00 = 100.00; P2 BETA 5 x 3.03 = 15.15 quoted, 5 x 3.0000 = 15.00 at cash.
  EXPECT_EQ(totals.quoted, 11515);
  EXPECT_EQ(totals.equivalent, 11500);
  // Average: P1 10 x (10 + 12 + 11) / 3 = 110.00; P2 5 x (4 + 3) / 2 = 17.50.
  EXPECT_EQ(totals.average, 12750);
  EXPECT_EQ(totals.savingAgainstAverage(), 1250);
  // Highest: P1 10 x 12 = 120.00; P2 5 x 4 = 20.00.
  EXPECT_EQ(totals.highest, 14000);
  EXPECT_EQ(totals.savingAgainstHighest(), 2500);
  // Everything from ALFA: 100.00 + 20.00; from BETA 120.00 + 15.00; GAMA quotes no P2.
  ASSERT_TRUE(totals.single);
  EXPECT_EQ(totals.single->column, 0u);
  EXPECT_EQ(totals.single->equivalent, 12000);
  EXPECT_EQ(totals.savingAgainstSingle(), 500);
  // BETA's freight is the buyer's: its 15.15 still has freight to add.
  EXPECT_EQ(totals.freightByBuyerQuoted, 1515);
  ASSERT_EQ(totals.suppliers.size(), 2u);
  EXPECT_EQ(totals.suppliers[0].column, 0u);
  EXPECT_EQ(totals.suppliers[0].quoted, 10000);
  EXPECT_FALSE(totals.suppliers[0].freightPaidByBuyer);
  EXPECT_EQ(totals.suppliers[1].column, 1u);
  EXPECT_EQ(totals.suppliers[1].lines, 1);
  EXPECT_EQ(totals.suppliers[1].equivalent, 1500);
  EXPECT_TRUE(totals.suppliers[1].freightPaidByBuyer);
}

TEST(Award, ExpiredOffersAndQuantitiesCountInTheComparison) {
  const QuotationMap map = smallMap();
  // On 25 March GAMA is out of every comparison: P1's average is (10 + 12) / 2.
  Award award = proposeAward(map, QDate(2024, 3, 25));
  ASSERT_EQ(choose(award, map, 1, std::nullopt), std::nullopt);
  ASSERT_EQ(choose(award, map, 3, std::nullopt), std::nullopt);
  award.lines[0].quantity = 2.5;
  const AwardTotals totals = awardTotals(map, award);
  EXPECT_EQ(totals.equivalent, 2500);  // 2.5 x 10.00
  EXPECT_EQ(totals.average, 2750);     // 2.5 x 11.00
  EXPECT_EQ(totals.highest, 3000);     // 2.5 x 12.00
  ASSERT_TRUE(totals.single);
  EXPECT_EQ(totals.single->column, 0u);
  EXPECT_EQ(totals.savingAgainstSingle(), 0) << "ALFA alone is the award itself";
  EXPECT_EQ(totals.freightByBuyerQuoted, 0);
}

TEST(Award, NothingAwardedHasNoSingleSupplier) {
  const QuotationMap map = smallMap();
  Award award = proposeAward(map, QDate(2024, 3, 25));
  for (size_t i = 0; i < award.lines.size(); ++i) ASSERT_EQ(choose(award, map, i, std::nullopt), std::nullopt);
  const AwardTotals totals = awardTotals(map, award);
  EXPECT_EQ(totals.awardedLines, 0);
  EXPECT_EQ(totals.openLines, 4);
  EXPECT_FALSE(totals.single);
  EXPECT_EQ(totals.equivalent, 0);
}

}  // namespace
}  // namespace quotationmap
