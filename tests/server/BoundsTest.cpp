// The bounds of one quotation (server/QuotationReading.h): item, term and note lines at, just
// below and just past each bound, on SQLite and PostgreSQL, through the import service. Up to
// a bound the quotation is stored whole; past it the answer is one "E" row whose reason
// (DSMOTIVO) and log line give the count and the bound, and nothing is stored.

#include <gtest/gtest.h>

#include <functional>

#include "conversion/layout/QuotationLayout.h"
#include "server/ImportService.h"
#include "server/QuotationReading.h"
#include "tests/server/support/QuotationText.h"
#include "tests/server/support/TestServer.h"

namespace appserver::test {
namespace {

class Bounds : public ::testing::TestWithParam<Engine> {};

TEST_P(Bounds, AQuotationIsStoredUpToEachBoundAndRefusedPastIt) {
  TestDatabase database(GetParam());
  // The service itself: the largest of these quotations (200,001 item lines) is larger than a
  // request may be by default.
  const db::Target target = db::parseTarget(database.location());
  db::ConnectionPool pool([target] { return db::connect(target); }, 1);
  ImportService service(pool);

  // A quotation of one item, its two terms and no note, with `lines` copies of `line` put in after
  // the line that starts with `after`: a text of hundreds of thousands of lines made at once.
  auto quotationWith = [](int validity, const std::string& after, const std::string& line, size_t lines) {
    TestQuotation q = generatedQuotation(0, validity);  // a quotation of its own each time
    q.items.assign(1, TestItem{});
    q.items[0].validFrom = "01/01/2024";
    q.items[0].validTo = "31/12/2024";
    q.notes.clear();
    std::string bytes = q.bytes();
    const size_t at = bytes.find("\r\n", bytes.find("\r\n" + after) + 2) + 2;
    std::string copies;
    copies.reserve(lines * (line.size() + 2));
    for (size_t i = 0; i < lines; ++i) copies += line + "\r\n";
    bytes.insert(at, copies);
    return cp1252Wire(bytes);
  };
  const TestItem item;
  struct Shape {
    const char* name;  // as the log names the lines
    size_t bound;
    std::string after, line;
    size_t own;  // lines of the shape that the quotation holds besides the copies
    const char* table;
    const char* buyerWords;
  };
  const std::vector<Shape> shapes{
      {"item", kMaxItems, "PR",
       quotation::itemLine({item.product, item.productName, item.brand, item.brandName, "1,000", "01/01/2024",
                            "31/12/2024", item.price}),
       1, "ITCOTACAOFORN", "linhas de item (PR)"},
      {"term", kMaxTermLines, "DFF", quotation::termLine("30", "0,10"), 2, "PRAZOCOTACAO",
       "linhas de prazo de pagamento (DFV)"},
      {"note", kMaxNoteLines, "PR", quotation::noteLine("ENTREGA EM 10 DIAS"), 0, "OBSCOTACAO",
       "linhas de observação (OBS)"},
  };
  int validity = 0;
  for (const Shape& shape : shapes) {
    for (const size_t lines : {shape.bound - 1, shape.bound, shape.bound + 1}) {
      SCOPED_TRACE(std::string(shape.name) + " " + std::to_string(lines));
      // Besides the copies: the one item, the two terms.
      const size_t copies = lines - shape.own;
      const long before = database.number("SELECT COUNT(*) FROM COTACAOFORN");
      const ImportOutcome outcome =
          service.importQuotation("0001", quotationWith(++validity, shape.after, shape.line, copies), "N");
      const std::vector<ErrorRow>& rows = outcome.rows;
      if (lines <= shape.bound) {
        ASSERT_TRUE(rows.empty()) << rows[0].marks << " " << outcome.problem;
        const long number = database.number("SELECT MAX(NRCOTACAO) FROM COTACAOFORN");
        EXPECT_EQ(database.number(std::string("SELECT COUNT(*) FROM ") + shape.table + " WHERE NRCOTACAO = ?",
                                  {std::to_string(number)}),
                  static_cast<long>(lines));
      } else {
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].marks, "E");
        EXPECT_EQ(outcome.problem, "the quotation has " + std::to_string(lines) + " " + shape.name +
                                       " lines, more than the " + std::to_string(shape.bound) +
                                       " a quotation may have");
        EXPECT_EQ(rows[0].reason, "a cotação tem " + std::to_string(lines) + " " + shape.buyerWords + "; o limite é " +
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
