// VerificarPedCol over HTTP on SQLite and PostgreSQL: the same rows as ImportarPedCol for
// the same quotation, nothing stored, the flag left alone, a failure of the database a
// service failure.

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "tests/server/support/QuotationText.h"
#include "tests/server/support/TestServer.h"

namespace appserver::test {
namespace {

using nlohmann::json;

// Runs the check and the import against a real in-process server and compares their JSON answers.
// The fixture gives each test a database, a server on it and an RPC client of that server. The
// first test sends each quotation to the check, confirms that the tables are still empty, then
// sends the same text to the import and compares the two. The second covers input refused before
// any comparison makes sense.
const char* const kCheck = "Sup03300.rdmImportPedCol.VerificarPedCol";
const char* const kImport = "Sup03300.rdmImportPedCol.ImportarPedCol";

class CheckMethod : public ::testing::TestWithParam<Engine> {
 protected:
  // The order matters: the server needs the database's location, and the client the server's URL.
  void SetUp() override {
    database_ = std::make_unique<TestDatabase>(GetParam());
    server_ = std::make_unique<InProcessServer>(testSettings(database_->location()));
    rpc_ = std::make_unique<RpcClient>(server_->url());
  }
  // Counts cannot be negative, so a sum of zero proves both tables empty.
  long stored() const {
    return database_->number("SELECT COUNT(*) FROM COTACAOFORN") +
           database_->number("SELECT COUNT(*) FROM ITCOTACAOFORN");
  }

  // Members are destroyed in reverse order: the client goes first, then the server, and the
  // database last.
  std::unique_ptr<TestDatabase> database_;
  std::unique_ptr<InProcessServer> server_;
  std::unique_ptr<RpcClient> rpc_;
};

TEST_P(CheckMethod, AnswersTheImportsRowsAndStoresNothing) {
  struct Case {
    const char* name;
    std::function<void(TestQuotation&)> change;
    // Expected marks in row order; empty means that the quotation is accepted.
    std::vector<std::string> marks;
  };
  const std::vector<Case> cases{
      {"clean", [](TestQuotation&) {}, {}},
      {"price zero and a brand the product lacks",
       [](TestQuotation& q) {
         q.items[1].price = "0,00000";
         q.items[0].brand = "00013";
       },
       {"X0001", "X1000", "E"}},
      {"region not served", [](TestQuotation& q) { q.region = "014"; }, {"X0100"}},
      {"unknown buyer", [](TestQuotation& q) { q.buyer = "NINGUEM"; }, {"E"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestQuotation q;
    c.change(q);
    const json check = rpc_->call(kCheck, {"0001", q.wire(), "S"});
    ASSERT_TRUE(check.contains("result")) << check.dump();
    EXPECT_EQ(marksOf(check["result"]), c.marks);
    EXPECT_EQ(check["result"]["params"], json::parse("[null,null,null]"));  // the flag left alone
    EXPECT_EQ(stored(), 0);
    // The import answers exactly the same rows; it alone says what it stored.
    json imported = rpc_->call(kImport, {"0001", q.wire(), "S"});
    // Only a quotation without marks carries "properties"; they are erased so that the rest can be
    // compared whole.
    EXPECT_EQ(imported["result"]["value"]["dataset"].contains("properties"), c.marks.empty());
    imported["result"]["value"]["dataset"].erase("properties");
    EXPECT_EQ(imported["result"]["value"], check["result"]["value"]);
    // The clean case's import leaves rows behind, which would fail the next case's check for zero.
    database_->number("DELETE FROM ITCOTACAOFORN");
    database_->number("DELETE FROM PRAZOCOTACAO");
    database_->number("DELETE FROM OBSCOTACAO");
    database_->number("DELETE FROM COTACAOFORN");
  }
}

TEST_P(CheckMethod, ATextThatIsNoQuotationAndABadFlag) {
  EXPECT_EQ(marksOf(rpc_->call(kCheck, {"0001", "Prezados, segue a cotacao.\r\n", "N"})["result"]),
            std::vector<std::string>{"E"});
  // A bad flag gives an RPC error, not an "E" row; a missing argument gives JSON-RPC's invalid
  // params, -32602.
  const json bad = rpc_->call(kCheck, {"0001", TestQuotation{}.wire(), "X"});
  EXPECT_EQ(bad["error"]["code"], -32000) << bad.dump();
  const json arity = rpc_->call(kCheck, {"0001", TestQuotation{}.wire()});
  EXPECT_EQ(arity["error"]["code"], -32602) << arity.dump();
  EXPECT_EQ(stored(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, CheckMethod, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName{});

}  // namespace
}  // namespace appserver::test
