// A quotation replaced by a later text, on SQLite and PostgreSQL through the server: the
// answer says what was stored (the packet's properties), the text replaced is kept whole as a
// version that the map names and RestaurarCotacao puts back, and a client that reads only the
// rows (every client before the properties) reads the same answer as before.

#include <gtest/gtest.h>

#include <map>

#include "tests/server/support/ClientImport.h"
#include "tests/server/support/QuotationText.h"
#include "tests/server/support/TestServer.h"

namespace appserver::test {
namespace {

using nlohmann::json;

const char* const kRestore = "Sup03310.rdmMapaCotacao.RestaurarCotacao";

class ReplacedQuotation : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    database_ = std::make_unique<TestDatabase>(GetParam());
    server_ = std::make_unique<InProcessServer>(testSettings(database_->location()));
    client_ = std::make_unique<ClientImport>(server_->port());
    rpc_ = std::make_unique<RpcClient>(server_->url());
  }
  std::map<std::string, std::string> imported(const TestQuotation& q) {
    const ClientReply reply = client_->import("0001", q.wire(), "N");
    EXPECT_TRUE(reply.marks.empty());
    return reply.properties;
  }
  std::string text(const std::string& sql) const { return *database_->connect()->query(sql).at(0).at(0); }
  // The "C" row of the map of region 012 on 15/03/2024, by field name.
  std::map<std::string, json> mapRow() {
    const json answer = rpc_->call("Sup03310.rdmMapaCotacao.MapaCotacao", {"012", "", "2024-03-15"});
    const json& dataset = answer.at("result").at("value").at("dataset");
    std::map<std::string, json> named;
    for (const json& row : dataset["rows"]) {
      if (row[0] != "C") continue;
      EXPECT_TRUE(named.empty()) << "one quotation in force, whatever its versions";
      for (size_t i = 0; i < row.size(); ++i) named[dataset["fields"][i]["name"].get<std::string>()] = row[i];
    }
    return named;
  }
  json restore(const std::string& number, const std::string& version) {
    return rpc_->call(kRestore, {number, version});
  }

  std::unique_ptr<TestDatabase> database_;
  std::unique_ptr<InProcessServer> server_;
  std::unique_ptr<ClientImport> client_;
  std::unique_ptr<RpcClient> rpc_;
};

TEST_P(ReplacedQuotation, ReimportSaysWhatItReplacedAndKeepsIt) {
  const TestQuotation first;
  const auto stored = imported(first);
  EXPECT_EQ(stored.at("IDIMPORTACAO"), "N");
  const std::string number = stored.at("NRCOTACAO");
  const std::string firstTime = text("SELECT DTIMPORTACAO FROM COTACAOFORN");
  EXPECT_EQ(stored.at("DTIMPORTACAO"), firstTime);
  EXPECT_EQ(stored.count("NRSUBST"), 0u);

  // The very same text: nothing stored, and the time it was stored says when.
  const auto again = imported(first);
  EXPECT_EQ(again.at("IDIMPORTACAO"), "I");
  EXPECT_EQ(again.at("NRCOTACAO"), number);
  EXPECT_EQ(again.at("DTIMPORTACAO"), firstTime);
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM COTACAOSUBST"), 0);

  // A revised text: the quotation keeps its number, the earlier text is kept whole.
  TestQuotation revised;
  revised.items.pop_back();
  revised.items[0].price = "9,00000";
  revised.notes.clear();
  const auto replaced = imported(revised);
  EXPECT_EQ(replaced.at("IDIMPORTACAO"), "S");
  EXPECT_EQ(replaced.at("NRCOTACAO"), number);
  EXPECT_EQ(replaced.at("DTIMPORTACAO"), firstTime);
  const std::string version = replaced.at("NRSUBST");
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM COTACAOFORN"), 1);
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM ITCOTACAOFORN"), 1);
  EXPECT_EQ(database_->number("SELECT NRCOTACAO FROM COTACAOSUBST WHERE NRSUBST = " + version), std::stol(number));
  EXPECT_EQ(text("SELECT DTIMPORTACAO FROM COTACAOSUBST"), firstTime);
  EXPECT_EQ(database_->number("SELECT NRITENS FROM COTACAOSUBST"), 2);
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM ITCOTACAOSUBST"), 2);
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM PRAZOCOTACAOSUBST"), 2);
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM OBSCOTACAOSUBST"), 1);
  EXPECT_EQ(database_->strayRows(), 0);

  // The map shows the text in force once, and names the version it replaced.
  std::map<std::string, json> row = mapRow();
  EXPECT_EQ(row["NRCOTACAO"].dump(), number);
  EXPECT_EQ(row["NRITENS"], 1);
  EXPECT_EQ(row["NRSUBST"].dump(), version);
  EXPECT_EQ(row["DTIMPORTACAOSUBST"], firstTime);
}

TEST_P(ReplacedQuotation, RestoreTakesBackTheReplacedTextAndKeepsTheOneItReplaces) {
  const TestQuotation first;
  const std::string number = imported(first).at("NRCOTACAO");
  const std::string firstHash = text("SELECT DSHASHTEXTO FROM COTACAOFORN");
  const std::string firstTime = text("SELECT DTIMPORTACAO FROM COTACAOFORN");
  TestQuotation revised;
  revised.items.pop_back();
  revised.items[0].price = "9,00000";
  revised.terms.clear();
  revised.paymentKind = "A";
  const std::string version = imported(revised).at("NRSUBST");
  const std::string revisedHash = text("SELECT DSHASHTEXTO FROM COTACAOFORN");

  const json answer = restore(number, version);
  ASSERT_TRUE(answer.contains("result")) << answer.dump();
  const std::string kept = answer["result"]["value"].dump();
  EXPECT_NE(kept, version);
  EXPECT_EQ(answer["result"]["params"], (json{nullptr, nullptr}));
  // The first text in force again, as it was imported, under its number.
  EXPECT_EQ(text("SELECT DSHASHTEXTO FROM COTACAOFORN WHERE NRCOTACAO = " + number), firstHash);
  EXPECT_EQ(text("SELECT DTIMPORTACAO FROM COTACAOFORN"), firstTime);
  EXPECT_EQ(text("SELECT IDTPFORPGTCOT FROM COTACAOFORN"), "V");
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM ITCOTACAOFORN"), 2);
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM PRAZOCOTACAO"), 2);
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM OBSCOTACAO"), 1);
  // The revised text is the one kept now; the version restored is gone from the versions.
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM COTACAOSUBST"), 1);
  EXPECT_EQ(text("SELECT DSHASHTEXTO FROM COTACAOSUBST WHERE NRSUBST = " + kept), revisedHash);
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM ITCOTACAOSUBST WHERE NRSUBST = " + kept), 1);
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM PRAZOCOTACAOSUBST"), 0);
  EXPECT_EQ(database_->strayRows(), 0);
  EXPECT_EQ(mapRow()["NRSUBST"].dump(), kept);

  // The first file imported again is the text in force: already stored, as it was imported.
  const auto again = imported(first);
  EXPECT_EQ(again.at("IDIMPORTACAO"), "I");
  EXPECT_EQ(again.at("DTIMPORTACAO"), firstTime);

  // What cannot be restored changes nothing and says why.
  struct Refusal {
    const char* name;
    std::string number, version;
  };
  for (const Refusal& r :
       {Refusal{"a version restored already", number, version}, Refusal{"a version of no such quotation", "999", kept},
        Refusal{"a number that does not read", number, "1 OR 1=1"}, Refusal{"an empty version", number, ""}}) {
    SCOPED_TRACE(r.name);
    const json refused = restore(r.number, r.version);
    ASSERT_TRUE(refused.contains("error")) << refused.dump();
    EXPECT_EQ(refused["error"]["code"], -32000);
    EXPECT_FALSE(refused["error"]["message"].get<std::string>().empty());
    EXPECT_EQ(text("SELECT DSHASHTEXTO FROM COTACAOFORN"), firstHash);
    EXPECT_EQ(database_->number("SELECT COUNT(*) FROM COTACAOSUBST"), 1);
  }

  // And back again: a restore is undone by restoring the text it replaced.
  ASSERT_TRUE(restore(number, kept).contains("result"));
  EXPECT_EQ(text("SELECT DSHASHTEXTO FROM COTACAOFORN"), revisedHash);
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM ITCOTACAOFORN"), 1);
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM COTACAOSUBST"), 1);
  EXPECT_EQ(database_->strayRows(), 0);
}

// A client that knows nothing of the properties reads the answer of a replacement as every
// answer before them: a value that is one data packet of the nine fields, no row, the flag.
TEST_P(ReplacedQuotation, AClientThatReadsOnlyTheRowsSeesAnImport) {
  TestQuotation q;
  ASSERT_TRUE(rpc_->importQuotation("0001", q.wire(), "S").contains("value"));
  q.items[0].price = "2,00000";
  const json result = rpc_->importQuotation("0001", q.wire(), "S");
  ASSERT_TRUE(result.contains("value")) << result.dump();
  EXPECT_EQ(result["params"], (json{nullptr, nullptr, "S"}));
  ASSERT_EQ(result["value"].size(), 1u) << "the value is the data packet alone";
  const json& dataset = result["value"]["dataset"];
  EXPECT_EQ(dataset["rows"], json::array());
  std::vector<std::string> names;
  for (const json& field : dataset["fields"]) names.push_back(field["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"CDARVPROD", "NMPRODUTO", "CDMARCA", "NMMARCA", "NRINSJURFORN",
                                             "NMFANTFORN", "DSERRO", "CDREGIAO", "DSMOTIVO"}));
  EXPECT_EQ(dataset["properties"]["IDIMPORTACAO"], "S");
  // The client library of the screen, reading the rows alone, sees an import.
  q.items[0].price = "3,00000";
  const ClientReply reply = client_->import("0001", q.wire(), "N");
  EXPECT_TRUE(reply.marks.empty());
  EXPECT_EQ(reply.flag, "N");
  // A refused text carries no properties: nothing was stored.
  q.items[0].price = "0,00000";
  const json refused = rpc_->importQuotation("0001", q.wire(), "N");
  EXPECT_FALSE(refused["value"]["dataset"].contains("properties"));
}

// The versions' rows keep their keys as the quotations' do: on SQLite also on a connection
// that leaves foreign keys off (its triggers), on PostgreSQL by the keys.
TEST_P(ReplacedQuotation, TheVersionsKeepTheirKeys) {
  TestQuotation q;
  imported(q);
  q.items.pop_back();  // the version alone keeps 1001250 then
  imported(q);
  auto c = database_->connect();
  if (GetParam() == Engine::Sqlite) c->script("PRAGMA foreign_keys = OFF");
  for (const char* refused : {"DELETE FROM PRODUTO WHERE CDARVPROD = '1001250'", "DELETE FROM COTACAOFORN",
                              "INSERT INTO ITCOTACAOSUBST VALUES (999, 1, '1001234', '00012', 1, '2024-03-01', "
                              "'2024-03-31', 1)",
                              "INSERT INTO COTACAOSUBST (NRSUBST, NRCOTACAO, IDPLANILHA, DSHASHTEXTO, DTIMPORTACAO, "
                              "DTSUBSTITUICAO, NRITENS) VALUES (998, 999, 'N', 'x', 'x', 'x', 0)",
                              "DELETE FROM COTACAOSUBST"}) {
    SCOPED_TRACE(refused);
    EXPECT_THROW(c->script(refused), db::Error);
  }
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM ITCOTACAOSUBST WHERE CDARVPROD = '1001250'"), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, ReplacedQuotation, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName());

}  // namespace
}  // namespace appserver::test
