// The bounds of one quotation (server/QuotationReading.h): item, term and note lines at, just
// below and just past each bound, on SQLite and PostgreSQL. Up to a bound the quotation is
// stored whole; past it the answer is one "E" row whose DSMOTIVO gives the count and the bound,
// and nothing is stored.

#include <gtest/gtest.h>

#include <functional>

#include "server/QuotationReading.h"
#include "tests/server/support/QuotationText.h"
#include "tests/server/support/TestServer.h"

namespace appserver::test {
namespace {

using nlohmann::json;

class Bounds : public ::testing::TestWithParam<Engine> {};

TEST_P(Bounds, AQuotationIsStoredUpToEachBoundAndRefusedPastIt) {
  TestDatabase database(GetParam());
  Settings settings = testSettings(database.location());
  // Room for the largest of these quotations (200,001 item lines, some 35 MB as JSON).
  settings.maxRequestBytes = 64u << 20;
  settings.bodyBudgetBytes = 128u << 20;
  InProcessServer server(settings);
  RpcClient client(server.url());
  client.setTimeoutSeconds(600);

  struct Shape {
    const char* name;
    size_t bound;
    std::function<void(TestQuotation&, size_t)> fill;
    const char* table;  // where the lines are stored, one row each
    const char* buyerWords;
  };
  const std::vector<Shape> shapes{
      {"items", kMaxItems, [](TestQuotation& q, size_t n) { q.items.assign(n, TestItem{}); }, "ITCOTACAOFORN",
       "linhas de item (PR)"},
      {"terms", kMaxTermLines,
       [](TestQuotation& q, size_t n) {
         q.terms.clear();
         for (size_t i = 0; i < n; ++i) q.terms.push_back({std::to_string(i + 1), "0,10"});
       },
       "PRAZOCOTACAO", "linhas de prazo de pagamento (DFV)"},
      {"notes", kMaxNoteLines, [](TestQuotation& q, size_t n) { q.notes.assign(n, "ENTREGA EM 10 DIAS"); },
       "OBSCOTACAO", "linhas de observação (OBS)"},
  };
  int validity = 0;
  for (const Shape& shape : shapes) {
    for (const size_t lines : {shape.bound - 1, shape.bound, shape.bound + 1}) {
      SCOPED_TRACE(std::string(shape.name) + " " + std::to_string(lines));
      TestQuotation q = generatedQuotation(0, ++validity);  // a quotation of its own each time
      q.items.assign(1, TestItem{});
      q.items[0].validFrom = "01/01/2024";
      q.items[0].validTo = "31/12/2024";
      shape.fill(q, lines);
      const long before = database.number("SELECT COUNT(*) FROM COTACAOFORN");
      const json answer = client.importQuotation("0001", q.wire());
      const json rows = answer["value"]["dataset"]["rows"];
      if (lines <= shape.bound) {
        ASSERT_TRUE(rows.empty()) << rows.dump().substr(0, 400);
        const long number = database.number("SELECT MAX(NRCOTACAO) FROM COTACAOFORN");
        EXPECT_EQ(database.number(std::string("SELECT COUNT(*) FROM ") + shape.table + " WHERE NRCOTACAO = ?",
                                  {std::to_string(number)}),
                  static_cast<long>(lines));
      } else {
        ASSERT_EQ(rows.size(), 1u) << rows.dump().substr(0, 400);
        EXPECT_EQ(rows[0][6], "E");
        EXPECT_EQ(rows[0][8], "a cotação tem " + std::to_string(lines) + " " + shape.buyerWords + "; o limite é " +
                                  std::to_string(shape.bound) + ".");
        EXPECT_EQ(database.number("SELECT COUNT(*) FROM COTACAOFORN"), before);
      }
    }
  }
  EXPECT_EQ(database.strayRows(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, Bounds, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName());

}  // namespace
}  // namespace appserver::test
