// The map kept to a request: only the answering quotations, the request's lines as rows (one
// that nobody quotes among them), the marks among the kept quotations alone, and what a
// missing offer says; and the note that tells where a converted quotation's terms came from.

#include <gtest/gtest.h>

#include "map/model/MapColumns.h"
#include "map/model/MapRequest.h"
#include "platform/core/TermsSourceNote.h"

namespace quotationmap {
namespace {

// Checks two pieces of plain logic without a server or a screen. The first test prices a small map
// and then narrows it to a request, so marks given among three quotations have to be given anew
// among two. The second writes a note about the source of the terms and reads it back. The
// builders here make cash quotations, whose equivalent equals the price, so the expected marks can
// be read straight from the prices.
QuotationColumn cashQuotation(qint64 number, const char* supplier) {
  QuotationColumn column;
  column.number = number;
  column.supplier = QLatin1String(supplier);
  column.tradeName = QLatin1String(supplier);
  column.conditions.kind = QStringLiteral("A");
  return column;
}

// Offers are matched to columns by position, so a missing price still takes its place as an empty
// offer. {nullopt, nullopt, 0.30} means that only the third quotation offers the product.
MapRow row(const char* product, const std::vector<std::optional<double>>& prices) {
  MapRow r;
  r.product = QLatin1String(product);
  r.brand = QStringLiteral("00012");
  for (const std::optional<double>& price : prices) {
    if (!price) {
      r.offers.emplace_back();
      continue;
    }
    Offer offer;
    offer.price = *price;
    offer.quantity = 1;
    r.offers.emplace_back(offer);
  }
  return r;
}

TEST(MapOnRequest, KeepsTheAnswersAndTheRequestsLinesAndMarksAmongThem) {
  QuotationMap map;
  map.date = QDate(2024, 3, 1);
  // 000999 did not answer the request but is cheapest: it must not take the mark.
  map.columns = {cashQuotation(1, "000123"), cashQuotation(2, "000127"), cashQuotation(9, "000999")};
  // The three rows cover three cases: a product with answers, a product offered only by the
  // quotation that will be dropped, and a product the request doesn't contain.
  map.rows = {row("1001234", {12.5, 12.9, 10.0}), row("1001250", {std::nullopt, std::nullopt, 0.30}),
              row("7777777", {std::nullopt, std::nullopt, 1.0})};
  // Pricing before the restriction puts the first product's mark on 10.0 from 000999. The check on
  // 12.5 further down therefore passes only if restrictToRequest marks again.
  reprice(map, 1.0);

  MapRequest request;
  request.number = 4;
  // Given in the opposite order to the map's columns, so that the check on column order can tell
  // the two apart.
  request.quotations = {2, 1};
  // The last line, 1003005, has no row in the map, so its name, quantity and empty offers can only
  // come from the request.
  request.rows = {
      {QStringLiteral("1001234"),
       QStringLiteral("00012"),
       QString(),
       QString(),
       QStringLiteral("150 UN"),
       QStringLiteral("2 cotações: abaixo do mínimo de 3"),
       {}},
      {QStringLiteral("1001250"),
       QStringLiteral("00012"),
       QStringLiteral("ARRUELA"),
       QString(),
       QStringLiteral("2,5 KG"),
       QString(),
       {{QStringLiteral("000123"), QStringLiteral("não cotado")}, {QStringLiteral("000127"), QStringLiteral("—")}}},
      {QStringLiteral("1003005"),
       QStringLiteral("00020"),
       QStringLiteral("FITA"),
       QString(),
       QStringLiteral("10 RL"),
       QString(),
       {}}};
  restrictToRequest(map, request);

  EXPECT_EQ(map.request, 4);
  ASSERT_EQ(map.columns.size(), 2u);
  EXPECT_EQ(map.columns[0].number, 1) << "the map's order, not the request's";
  EXPECT_EQ(map.columns[1].number, 2);
  ASSERT_EQ(map.rows.size(), 3u) << "the product outside the request is gone, the one nobody quotes is there";
  EXPECT_EQ(map.rows[0].product, u"1001234");
  ASSERT_TRUE(map.rows[0].offers[0]);
  EXPECT_TRUE(map.rows[0].offers[0]->best) << "12,50 is the best among the answers";
  EXPECT_EQ(map.rows[0].shortfall, u"2 cotações: abaixo do mínimo de 3");
  EXPECT_EQ(map.rows[2].productName, u"FITA") << "a line nobody quotes named as the request names it";
  // The only price for this product was 0.30 from 000999, which left with its column.
  EXPECT_FALSE(map.rows[1].offers[0] || map.rows[1].offers[1]);
  const sup::FormatSettings settings = sup::FormatSettings::ptBR();
  // With no offer in the cell, the text comes from the request's entry for that supplier: column 0
  // is 000123 and column 1 is 000127. Only the price cell carries it, and the equivalent stays
  // blank.
  EXPECT_EQ(cellText(map, map.rows[1], {MapColumn::Price, 0}, settings, CellStyle::File), u"não cotado");
  EXPECT_EQ(cellText(map, map.rows[1], {MapColumn::Price, 1}, settings, CellStyle::File), u"—");
  EXPECT_EQ(cellText(map, map.rows[1], {MapColumn::Equivalent, 0}, settings, CellStyle::File), QString());
  EXPECT_EQ(map.rows[2].product, u"1003005");
  // A row added from the request still needs one place for each kept column, or indexing offers by
  // column would run past the end.
  EXPECT_EQ(map.rows[2].offers.size(), 2u);
  EXPECT_EQ(map.rows[2].requested, u"10 RL");
}

TEST(TermsSourceNote, ReadsBackWhatItWritesAndNothingElse) {
  // Two flags give four notes, and each must survive the round trip with neither flag swapped for
  // the other.
  for (const bool freight : {false, true}) {
    for (const bool condition : {false, true}) {
      const QString note = sup::termsSourceNote({freight, condition});
      const std::optional<sup::TermsSource> read = sup::readTermsSourceNote(note);
      ASSERT_TRUE(read) << note.toStdString();
      EXPECT_EQ(read->freightOffered, freight);
      EXPECT_EQ(read->conditionOffered, condition);
    }
  }
  EXPECT_EQ(sup::termsSourceNote({true, false}), u"TERMOS: FRETE DA RESPOSTA, CONDICAO DO CADASTRO");
  // Near misses, so that a supplier's own remark isn't taken for the note: free text, a note cut
  // after its first half, the right words in lower case, and a complete note with more text after
  // it.
  for (const char* other : {"PRAZO DE ENTREGA 10 DIAS", "TERMOS: FRETE DA RESPOSTA",
                            "termos: frete da resposta, "
                            "condicao da resposta",
                            "TERMOS: FRETE DA RESPOSTA, CONDICAO DA RESPOSTA E MAIS"})
    EXPECT_FALSE(sup::readTermsSourceNote(QString::fromUtf8(other))) << other;
}

}  // namespace
}  // namespace quotationmap
