// The quotation map's service over HTTP on SQLite and PostgreSQL: what it answers for the
// three quotations of region 012, which quotations and items it leaves out, and how it
// answers requests it cannot serve.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/server/support/MapQuotations.h"
#include "tests/server/support/QuotationText.h"
#include "tests/server/support/TestServer.h"

namespace appserver::test {
namespace {

using nlohmann::json;

// Answers with headers, notes and terms in one dataset, while the method below answers with the
// items. Both take region, buyer and date in that order.
const char* const kMethod = "Sup03310.rdmMapaCotacao.MapaCotacao";
const char* const kItems = "Sup03310.rdmMapaCotacao.ItensMapaCotacao";

class QuotationMapService : public ::testing::TestWithParam<Engine> {
 protected:
  // Runs for each test, so a test may import more quotations without disturbing the others. The
  // order matters: the register is in place before the quotations that refer to it, and the server
  // is up before the import, which goes through its URL.
  void SetUp() override {
    database_ = std::make_unique<TestDatabase>(GetParam());
    addMapRegister(*database_);
    server_ = std::make_unique<InProcessServer>(testSettings(database_->location()));
    importMapQuotations(server_->url());
    client_ = std::make_unique<RpcClient>(server_->url());
  }
  // An empty buyer means every buyer; the date is in the form yyyy-mm-dd.
  json call(const std::string& region, const std::string& buyer, const std::string& date) {
    return client_->call(kMethod, {region, buyer, date});
  }
  json items(const std::string& region, const std::string& buyer, const std::string& date) {
    return client_->call(kItems, {region, buyer, date});
  }
  // The rows of an answer as maps from field name to cell.
  static std::vector<std::map<std::string, json>> rowsOf(const json& answer) {
    // at() throws when the answer is an error, so a test that expects rows fails here instead of
    // going on with an empty list.
    const json& dataset = answer.at("result").at("value").at("dataset");
    std::vector<std::map<std::string, json>> rows;
    for (const json& row : dataset["rows"]) {
      std::map<std::string, json> named;
      // Cells carry no names of their own; the cell at position i belongs to the field at position
      // i. A row must not have more cells than the dataset has fields.
      for (size_t i = 0; i < row.size(); ++i) named[dataset["fields"][i]["name"].get<std::string>()] = row[i];
      rows.push_back(std::move(named));
    }
    return rows;
  }
  // Reduces an answer to the letters that tell its rows apart: C for a quotation's header, O for a
  // note, P for a payment term.
  static std::vector<std::string> kindsOf(const json& answer) {
    std::vector<std::string> kinds;
    for (auto& row : rowsOf(answer)) kinds.push_back(row["IDLINHA"].get<std::string>());
    return kinds;
  }

  // Members are destroyed in reverse order, so the client goes first, then the server, and the
  // database last. Keep this order when adding members.
  std::unique_ptr<TestDatabase> database_;
  std::unique_ptr<InProcessServer> server_;
  std::unique_ptr<RpcClient> client_;
};

TEST_P(QuotationMapService, AnswersEveryQuotationOfTheRegionWithItsItemsTermsAndNotes) {
  const json answer = call("012", "", "2024-03-15");
  ASSERT_TRUE(answer.contains("result")) << answer.dump();
  EXPECT_EQ(answer["result"]["params"], json::array({nullptr, nullptr, nullptr}));

  // Quotation by quotation: its header, its notes, its terms.
  EXPECT_EQ(kindsOf(answer), (std::vector<std::string>{"C", "O", "P", "P", "C", "O", "O", "C", "P"}));

  const auto rows = rowsOf(answer);
  struct Header {
    const char* supplier;
    const char* tradeName;
    const char* freight;
    const char* kind;
  };
  const std::vector<Header> headers{
      {"000123", "EXEMPLO", "C", "V"}, {"000124", "OUTRA", "F", "A"}, {"000125", "TERCEIRA", "C", "V"}};
  size_t header = 0;
  for (const auto& row : rows) {
    if (row.at("IDLINHA") != "C") continue;
    SCOPED_TRACE(headers[header].supplier);
    EXPECT_EQ(row.at("CDFORNECED"), headers[header].supplier);
    EXPECT_EQ(row.at("NMFANTFORN"), headers[header].tradeName);
    EXPECT_EQ(row.at("IDTPFRETCOT"), headers[header].freight);
    EXPECT_EQ(row.at("IDTPFORPGTCOT"), headers[header].kind);
    EXPECT_EQ(row.at("CDOPERADOR"), "COMPRAS01");
    EXPECT_EQ(row.at("CDFILIAL"), "0001");
    EXPECT_EQ(row.at("DTINIVALCOT"), "2024-03-01");
    EXPECT_EQ(row.at("DTFINVALCOT"), "2024-03-31");
    EXPECT_TRUE(row.at("NRITENS").is_number_integer());
    EXPECT_EQ(row.at("NMFORMPGTO"), "BOLETO");
    EXPECT_EQ(row.at("DSHASHTEXTO").get<std::string>().size(), 64u);
    EXPECT_FALSE(row.at("DTIMPORTACAO").get<std::string>().empty());
    EXPECT_TRUE(row.at("DSOBSCOT").is_null());
    ++header;
  }
  EXPECT_EQ(header, 3u);

  // Items: product, brand, names from the register, exact prices, the item's validity.
  const json itemAnswer = items("012", "", "2024-03-15");
  ASSERT_TRUE(itemAnswer.contains("result")) << itemAnswer.dump();
  EXPECT_EQ(itemAnswer["result"]["params"], json::array({nullptr, nullptr, nullptr}));
  const auto itemRows = rowsOf(itemAnswer);
  std::vector<std::pair<std::string, double>> prices;
  std::vector<long> numbers;
  for (const auto& row : itemRows) {
    numbers.push_back(row.at("NRCOTACAO").get<long>());
    EXPECT_EQ(row.at("DTINIVALITEM"), "2024-03-01");
    EXPECT_EQ(row.at("DTFINVALITEM"), "2024-03-31");
    prices.emplace_back(row.at("CDARVPROD").get<std::string>(), std::stod(row.at("VRUNITARIO").get<std::string>()));
    EXPECT_EQ(row.at("CDMARCA"), "00012");
    EXPECT_EQ(row.at("NMMARCA"), "FIXAFORTE");
    EXPECT_DOUBLE_EQ(std::stod(row.at("QTITEM").get<std::string>()), 1.0);
    EXPECT_TRUE(row.at("NRITEM").is_number_integer());
  }
  // Each item names its quotation, in the order of the quotations' rows.
  std::vector<long> headerNumbers;
  for (const auto& row : rows)
    if (row.at("IDLINHA") == "C") headerNumbers.push_back(row.at("NRCOTACAO").get<long>());
  EXPECT_EQ(numbers, (std::vector<long>{headerNumbers[0], headerNumbers[0], headerNumbers[1], headerNumbers[1],
                                        headerNumbers[2], headerNumbers[2], headerNumbers[2]}));
  EXPECT_EQ(prices, (std::vector<std::pair<std::string, double>>{{"1001234", 12.5},
                                                                 {"1001250", 0.35},
                                                                 {"1001234", 12.2},
                                                                 {"1001250", 0.36},
                                                                 {"1001234", 12.4},
                                                                 {"1001250", 0.34825},
                                                                 {"1001300", 0.8}}));
  EXPECT_EQ(itemRows[0].at("NMPRODUTO"), "PARAFUSO SEXTAVADO 1/4");

  // Terms in the file's order, notes as written.
  std::vector<std::pair<long, double>> terms;
  std::vector<std::string> notes;
  std::vector<long> noteNumbers;  // numbered within their quotation
  for (const auto& row : rows) {
    if (row.at("IDLINHA") == "P")
      terms.emplace_back(row.at("NRDIASPGTO").get<long>(), std::stod(row.at("VRPERCPGTO").get<std::string>()));
    if (row.at("IDLINHA") == "O") {
      notes.push_back(row.at("DSOBSCOT").get<std::string>());
      noteNumbers.push_back(row.at("NRSEQ").get<long>());
    }
  }
  EXPECT_EQ(noteNumbers, (std::vector<long>{1, 1, 2}));
  EXPECT_EQ(terms, (std::vector<std::pair<long, double>>{{30, 50}, {60, 50}, {30, 100}}));
  EXPECT_EQ(notes, (std::vector<std::string>{"PRAZO DE ENTREGA 10 DIAS", "FRETE POR CONTA DO COMPRADOR",
                                             "ENTREGA EM 5 DIAS"}));
}

// A row per note in the database, as in the map; the numbers as decimal texts with the
// column's decimals, exactly as they were sent, on both engines.
TEST_P(QuotationMapService, ShowsEachNoteAndEachNumberAsStored) {
  TestQuotation q = mapQuotations()[0];
  q.region = "013";
  q.notes = {"PRAZO DE ENTREGA 10 DIAS", "FRETE CIF", "PRE\xc7O V\xc1LIDO AT\xc9 O FIM DO M\xcaS"};
  q.items[0].price = "999.999.999.999,99000";
  q.items[1].price = "0,00001";
  ASSERT_TRUE(client_->importQuotation("0001", q.wire())["value"]["dataset"]["rows"].empty());
  const std::string number =
      std::to_string(database_->number("SELECT NRCOTACAO FROM COTACAOFORN WHERE CDREGIAO = '013'"));
  EXPECT_EQ(database_->connect()->query("SELECT NRSEQ, DSOBSCOT FROM OBSCOTACAO WHERE NRCOTACAO = ? ORDER BY NRSEQ",
                                        {number}),
            (db::Rows{{"1", "PRAZO DE ENTREGA 10 DIAS"}, {"2", "FRETE CIF"}, {"3", "PREÇO VÁLIDO ATÉ O FIM DO MÊS"}}));

  std::vector<std::pair<long, std::string>> notes;
  for (const auto& row : rowsOf(call("013", "", "2024-03-15")))
    if (row.at("IDLINHA") == "O")
      notes.emplace_back(row.at("NRSEQ").get<long>(), row.at("DSOBSCOT").get<std::string>());
  EXPECT_EQ(notes, (std::vector<std::pair<long, std::string>>{
                       {1, "PRAZO DE ENTREGA 10 DIAS"}, {2, "FRETE CIF"}, {3, "PREÇO VÁLIDO ATÉ O FIM DO MÊS"}}));
  std::vector<std::string> numbers;
  for (const auto& row : rowsOf(items("013", "", "2024-03-15"))) {
    numbers.push_back(row.at("QTITEM").get<std::string>());
    numbers.push_back(row.at("VRUNITARIO").get<std::string>());
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"1.000", "999999999999.99000", "1.000", "0.00001"}));
  std::vector<std::string> percentages;
  for (const auto& row : rowsOf(call("013", "", "2024-03-15")))
    if (row.at("IDLINHA") == "P") percentages.push_back(row.at("VRPERCPGTO").get<std::string>());
  EXPECT_EQ(percentages, (std::vector<std::string>{"50.00", "50.00"}));
}

TEST_P(QuotationMapService, LeavesOutWhatIsNotValidForTheRegionBuyerAndDate) {
  // A fourth quotation: another buyer, one item whose own validity ends on the 10th.
  TestQuotation other = mapQuotations()[0];
  other.buyer = "COMPRAS02";
  other.buyerName = "JOAO PEREIRA";
  // Only the item is shortened; the quotation itself stays valid to the end of the month.
  // Quotations are imported with dates as dd/mm/yyyy, while the service is asked with yyyy-mm-dd.
  other.items[1].validTo = "10/03/2024";
  // An empty dataset means the import had nothing to report. If it failed, all the counts below
  // would be off, so the test stops.
  ASSERT_TRUE(client_->importQuotation("0001", other.wire())["value"]["dataset"]["rows"].empty());

  // Kind "I" asks the items method and counts all its rows; any other kind asks the map and counts
  // only the rows with that letter. Both ways return a long, because a lambda with a deduced
  // return type allows only one.
  auto count = [&](const std::string& region, const std::string& buyer, const std::string& date, const char* kind) {
    const json answer = std::string(kind) == "I" ? items(region, buyer, date) : call(region, buyer, date);
    EXPECT_TRUE(answer.contains("result")) << answer.dump();
    if (std::string(kind) == "I") return static_cast<long>(answer["result"]["value"]["dataset"]["rows"].size());
    long n = 0;
    for (const std::string& k : kindsOf(answer)) n += k == kind;
    return n;
  };
  struct Case {
    const char* name;
    std::string region, buyer, date;
    long quotations, items;
  };
  // On the 15th the region has 3 + 1 quotations and 7 + 2 items, less the one that ended on the
  // 10th, which makes 8. Both ends of a validity count: on the 10th that item is still there, as
  // are the quotations on the 1st and the 31st. The arguments with SQL in them must be compared as
  // plain text and find nothing, without an error.
  const std::vector<Case> cases{
      {"every buyer", "012", "", "2024-03-15", 4, 8},
      {"one buyer", "012", "COMPRAS01", "2024-03-15", 3, 7},
      {"the other buyer, its item out of date", "012", "COMPRAS02", "2024-03-15", 1, 1},
      {"the other buyer while both items hold", "012", "COMPRAS02", "2024-03-10", 1, 2},
      {"first day of validity", "012", "COMPRAS01", "2024-03-01", 3, 7},
      {"last day of validity", "012", "COMPRAS01", "2024-03-31", 3, 7},
      {"the day before", "012", "", "2024-02-29", 0, 0},
      {"the day after", "012", "", "2024-04-01", 0, 0},
      {"another region", "013", "", "2024-03-15", 0, 0},
      {"an unknown buyer", "012", "NINGUEM", "2024-03-15", 0, 0},
      {"a region that is SQL", "012' OR '1'='1", "", "2024-03-15", 0, 0},
      {"a buyer that is SQL", "012", "' OR ''='", "2024-03-15", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(count(c.region, c.buyer, c.date, "C"), c.quotations);
    // Items are counted apart from quotations because an item can run out while its quotation
    // still holds.
    EXPECT_EQ(count(c.region, c.buyer, c.date, "I"), c.items);
  }
}

TEST_P(QuotationMapService, RefusesWhatItCannotAnswer) {
  struct Case {
    const char* name;
    json params;
    int code;
    std::string message;
  };
  const std::vector<Case> cases{
      {"no region", {"", "", "2024-03-15"}, -32000, "Informe a região do mapa de cotação."},
      {"no date", {"012", "", ""}, -32000, "Data do mapa de cotação inválida: use aaaa-mm-dd."},
      {"a date of the screen's format",
       {"012", "", "15/03/2024"},
       -32000,
       "Data do mapa de cotação inválida: use aaaa-mm-dd."},
      {"a day that does not exist",
       {"012", "", "2024-02-30"},
       -32000,
       "Data do mapa de cotação inválida: use aaaa-mm-dd."},
      {"a NUL in the region",
       {std::string("01\0", 3), "", "2024-03-15"},
       -32000,
       "Região ou comprador do mapa de cotação com um caractere nulo."},
      {"a NUL in the buyer",
       {"012", std::string("A\0B", 3), "2024-03-15"},
       -32000,
       "Região ou comprador do mapa de cotação com um caractere nulo."},
      {"two arguments", {"012", ""}, -32602, ""},
  };
  for (const char* method : {kMethod, kItems}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(method) + ": " + c.name);
      const json answer = client_->call(method, c.params);
      ASSERT_TRUE(answer.contains("error")) << answer.dump();
      EXPECT_EQ(answer["error"]["code"], c.code);
      if (!c.message.empty()) {
        EXPECT_EQ(answer["error"]["message"], c.message);
      }
    }
  }
  // The server hosts the map beside the other objects.
  const json objects = client_->call("system.objects", json::array());
  EXPECT_EQ(objects["result"]["value"], json::array({"Sup03300.rdmImportPedCol", "Sup03310.rdmMapaCotacao",
                                                     "Sup03310.rdmPedidoCompra", "Sup03320.rdmPedidoCotacao"}));
}

// The map's answers are held against the answer budget while they are written and sent: one
// that cannot fit is refused with a text the buyer can act on, and answers at once that do not
// fit together wait for each other's room, each answered whole.
class MapAnswerBudget : public ::testing::TestWithParam<Engine> {};

TEST_P(MapAnswerBudget, RefusesAnAnswerPastItAndLetsAnswersWaitForRoom) {
  constexpr int kItemRows = 12000;
  TestDatabase database(GetParam(), kItemRows);
  // What the map answers without a bound worth the name.
  json reference;
  size_t answerBytes = 0;
  {
    InProcessServer server(testSettings(database.location()));
    TestQuotation quotation = generatedQuotation(kItemRows, 60);  // valid from 1 March 2024
    ASSERT_TRUE(marksOf(RpcClient(server.url()).importQuotation("0001", quotation.wire())).empty());
    RpcClient client(server.url());
    const HttpAnswer answer = client.post(
        json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", kItems}, {"params", {"012", "", "2024-03-15"}}}.dump());
    reference = answer.json();
    answerBytes = answer.body.size();
    ASSERT_EQ(reference["result"]["value"]["dataset"]["rows"].size(), size_t{kItemRows});
  }
  ASSERT_GT(answerBytes, size_t{1} << 20);  // past the smallest budget

  {
    SCOPED_TRACE("an answer larger than the budget");
    Settings settings = testSettings(database.location());
    settings.answerBudgetBytes = size_t{1} << 20;
    InProcessServer server(settings);
    RpcClient client(server.url());
    const json refused = client.call(kItems, {"012", "", "2024-03-15"});
    ASSERT_TRUE(refused.contains("error")) << refused.dump().substr(0, 200);
    EXPECT_EQ(refused["error"]["code"], -32000);
    EXPECT_EQ(refused["error"]["message"],
              "O mapa de cotação passa do tamanho que o servidor de aplicação responde de uma vez (0,5 MB). Peça ao "
              "administrador do servidor para aumentar o limite das respostas (answer_budget_bytes).");
    // What it held went back: the small answer beside it is answered.
    EXPECT_TRUE(client.call(kMethod, {"012", "", "2024-03-15"}).contains("result"));
  }
  {
    SCOPED_TRACE("more answers at once than the budget holds");
    Settings settings = testSettings(database.location(), 8);
    settings.answerBudgetBytes = 4 * answerBytes;
    InProcessServer server(settings);
    constexpr int kAtOnce = 8;
    std::vector<json> answers(kAtOnce);
    std::vector<std::thread> clients;
    for (int k = 0; k < kAtOnce; ++k) {
      clients.emplace_back([&, k] {
        RpcClient client(server.url());
        answers[k] = client.call(kItems, {"012", "", "2024-03-15"});
      });
    }
    for (auto& c : clients) c.join();
    for (const json& answer : answers) EXPECT_EQ(answer.value("result", json()), reference["result"]);
    // Every hold went back with its answer.
    const json again = RpcClient(server.url()).call(kItems, {"012", "", "2024-03-15"});
    EXPECT_EQ(again.value("result", json()), reference["result"]);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, MapAnswerBudget, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName());

// Runs each test above once on each engine.
INSTANTIATE_TEST_SUITE_P(Engines, QuotationMapService, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineName());

}  // namespace
}  // namespace appserver::test
