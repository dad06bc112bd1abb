// The request service over HTTP on SQLite and PostgreSQL: a request stored whole and read
// back, stored once under concurrent retries of one key, the requests it refuses (nothing
// stored), and the sends recorded on it.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "tests/server/support/TestServer.h"

namespace appserver::test {
namespace {

using nlohmann::json;

// Exercises the quotation request service from outside, through JSON-RPC calls to a server running
// in the test process, once per database engine. A test takes the sample request, sends it under a
// key with the fixture's helper, and checks the reply; what was kept is checked by reading the
// request back as a data packet or by counting rows directly in the database. Exact counts and
// lists are expected, so a test relies on starting with no requests stored. Method names are
// formed by appending to this prefix.
const std::string kObject = "Sup03320.rdmPedidoCotacao.";

// A request the register accepts as it stands, so a test can change one thing and know what caused
// a refusal. Quantities are texts, not JSON numbers, and the second is written "2.500" on purpose:
// the tests rely on it being the same quantity as "2.5".
json sampleRequest() {
  return {{"CDFILIAL", "0001"},
          {"CDOPERADOR", "COMPRAS01"},
          {"CDREGIAO", "012"},
          {"DTINIVALCOT", "2024-03-01"},
          {"DTFINVALCOT", "2024-03-31"},
          {"DTLIMRESP", "2024-02-20"},
          {"ITENS",
           {{{"CDARVPROD", "1001234"}, {"CDMARCA", "00012"}, {"QTITEM", "150"}, {"DSUNIDADE", "UN"}},
            {{"CDARVPROD", "1001250"}, {"CDMARCA", "00012"}, {"QTITEM", "2.500"}, {"DSUNIDADE", "KG"}}}},
          {"FORNECEDORES", {"000123", "000124"}}};
}

// GoogleTest builds a new fixture object for each test, so the keys, rows and request numbers of
// one test are not seen by another.
class RequestService : public ::testing::TestWithParam<Engine> {
 protected:
  // The order matters: the server needs the database's location, and the client needs the URL of a
  // server already built.
  void SetUp() override {
    database_ = std::make_unique<TestDatabase>(GetParam());
    server_ = std::make_unique<InProcessServer>(testSettings(database_->location(), 8));
    rpc_ = std::make_unique<RpcClient>(server_->url());
  }
  // The request travels as JSON text inside a string parameter, not as a nested object. The whole
  // answer is returned, so the caller can look for either "result" or "error".
  json store(const std::string& key, const json& request) {
    return rpc_->call(kObject + "GravarPedidoCotacao", {key, request.dump()});
  }
  // Adds up header, line and supplier rows, so a request stored in part shows as well as a whole
  // one: the sample request adds 1 + 2 + 2 = 5. Sends are not counted.
  long storedRows() const {
    return database_->number("SELECT COUNT(*) FROM PEDIDOCOTACAO") +
           database_->number("SELECT COUNT(*) FROM ITPEDIDOCOTACAO") +
           database_->number("SELECT COUNT(*) FROM FORNPEDIDOCOTACAO");
  }
  // The rows of a packet as maps from field name to cell.
  static std::vector<std::map<std::string, json>> rowsOf(const json& answer) {
    // at() throws when the answer is an error, so a failed call stops the test here instead of
    // passing for an empty list.
    const json& dataset = answer.at("result").at("value").at("dataset");
    std::vector<std::map<std::string, json>> rows;
    for (const json& row : dataset["rows"]) {
      std::map<std::string, json> named;
      // Cells carry no names of their own; a cell belongs to the field at the same position.
      for (size_t i = 0; i < row.size(); ++i) named[dataset["fields"][i]["name"].get<std::string>()] = row[i];
      rows.push_back(std::move(named));
    }
    return rows;
  }

  // Members are destroyed in reverse order of declaration: the client first, then the server, and
  // the database last, once the server no longer uses it. Keep this order.
  std::unique_ptr<TestDatabase> database_;
  std::unique_ptr<InProcessServer> server_;
  std::unique_ptr<RpcClient> rpc_;
};

TEST_P(RequestService, StoresTheRequestWholeAndReadsItBack) {
  const json stored = store("k-1", sampleRequest());
  ASSERT_TRUE(stored.contains("result")) << stored.dump();
  EXPECT_EQ(stored["result"]["params"], json::array({nullptr, nullptr}));
  const long number = stored["result"]["value"].get<long>();

  const json read = rpc_->call(kObject + "PedidoCotacao", {std::to_string(number)});
  ASSERT_TRUE(read.contains("result")) << read.dump();
  const auto rows = rowsOf(read);
  std::vector<std::string> kinds;
  for (const auto& row : rows) {
    kinds.push_back(row.at("IDLINHA").get<std::string>());
    EXPECT_EQ(row.at("NRPEDIDO"), number);
  }
  // The row numbers used below rest on this order: 0 is the header, 1 and 2 the lines, 3 and 4 the
  // suppliers. No "E" row appears because no send has been recorded yet.
  EXPECT_EQ(kinds, (std::vector<std::string>{"P", "I", "I", "F", "F"}));
  EXPECT_EQ(rows[0].at("CDFILIAL"), "0001");
  EXPECT_EQ(rows[0].at("CDOPERADOR"), "COMPRAS01");
  EXPECT_EQ(rows[0].at("CDREGIAO"), "012");
  EXPECT_EQ(rows[0].at("DTINIVALCOT"), "2024-03-01");
  EXPECT_EQ(rows[0].at("DTFINVALCOT"), "2024-03-31");
  EXPECT_EQ(rows[0].at("DTLIMRESP"), "2024-02-20");
  // The creation time is not part of the request, so its value cannot be known here; 20 is the
  // length of a time written like 2024-01-01T00:00:00Z.
  EXPECT_EQ(rows[0].at("DTCRIACAO").get<std::string>().size(), 20u);
  // Lines in the order asked, the quantity exact and without trailing zeros on both engines.
  EXPECT_EQ(rows[1].at("NRSEQ"), 1);
  EXPECT_EQ(rows[1].at("CDARVPROD"), "1001234");
  EXPECT_EQ(rows[1].at("NMPRODUTO"), "PARAFUSO SEXTAVADO 1/4");
  EXPECT_EQ(rows[1].at("QTITEM"), "150");
  EXPECT_EQ(rows[1].at("DSUNIDADE"), "UN");
  EXPECT_EQ(rows[2].at("CDARVPROD"), "1001250");
  // Sent as "2.500". The "150" above keeps its last zero, which stands before the decimal point.
  EXPECT_EQ(rows[2].at("QTITEM"), "2.5");
  EXPECT_EQ(rows[2].at("DSUNIDADE"), "KG");
  EXPECT_EQ(rows[3].at("CDFORNECED"), "000123");
  EXPECT_EQ(rows[3].at("NRINSJURFORN"), "12345678000199");
  EXPECT_EQ(rows[4].at("CDFORNECED"), "000124");

  // A second request gets the next number; the list has both, with their counts.
  const json other = store("k-2", sampleRequest());
  ASSERT_TRUE(other.contains("result")) << other.dump();
  EXPECT_GT(other["result"]["value"].get<long>(), number);
  const auto list = rowsOf(rpc_->call(kObject + "PedidosCotacao", {"0001"}));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].at("NRPEDIDO"), number);
  EXPECT_EQ(list[0].at("NRITENS"), 2);
  EXPECT_EQ(list[0].at("NRFORNECEDORES"), 2);
  EXPECT_EQ(list[0].at("NRENVIADOS"), 0);
  EXPECT_TRUE(rowsOf(rpc_->call(kObject + "PedidosCotacao", {"0002"})).empty());
  // An empty branch does not narrow the list, while "0002" above finds nothing.
  EXPECT_EQ(rowsOf(rpc_->call(kObject + "PedidosCotacao", {""})).size(), 2u);

  const json missing = rpc_->call(kObject + "PedidoCotacao", {"999999"});
  ASSERT_TRUE(missing.contains("error")) << missing.dump();
  EXPECT_EQ(missing["error"]["message"], "Pedido de cotação 999999 não encontrado.");
}

TEST_P(RequestService, ConcurrentRetriesOfOneKeyStoreTheRequestOnce) {
  constexpr int kClients = 8;
  std::vector<long> numbers(kClients, -1);
  std::vector<std::string> failures(kClients);
  {
    // Leaving this block joins the threads, as std::jthread does on destruction, so the results
    // are complete before they are read below.
    std::vector<std::jthread> clients;
    for (int i = 0; i < kClients; ++i) {
      // Each thread has its own client and writes just its own element of the two vectors, so no
      // lock is needed.
      clients.emplace_back([this, i, &numbers, &failures] {
        RpcClient client(server_->url());
        const json answer = client.call(kObject + "GravarPedidoCotacao", {"retried-key", sampleRequest().dump()});
        if (answer.contains("result"))
          numbers[i] = answer["result"]["value"].get<long>();
        else
          failures[i] = answer.dump();
      });
    }
  }
  // Checked as well as the numbers: if all the clients failed, the numbers would all still be -1
  // and the set below would have size 1 just the same.
  for (int i = 0; i < kClients; ++i) EXPECT_EQ(failures[i], "") << "client " << i;
  EXPECT_EQ(std::set<long>(numbers.begin(), numbers.end()).size(), 1u);
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM PEDIDOCOTACAO"), 1);
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM ITPEDIDOCOTACAO"), 2);
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM FORNPEDIDOCOTACAO"), 2);

  // A later retry, written differently but asking the same, answers the same number.
  json same = sampleRequest();
  // "2.5" in place of "2.500" changes the JSON text but not the quantity, so the key still matches
  // its request. A changed deadline under a used key is refused, as the next test shows.
  same["ITENS"][1]["QTITEM"] = "2.5";
  const json again = store("retried-key", same);
  ASSERT_TRUE(again.contains("result")) << again.dump();
  EXPECT_EQ(again["result"]["value"], numbers[0]);
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM PEDIDOCOTACAO"), 1);
}

TEST_P(RequestService, RefusesWhatCannotBeStoredAndStoresNothing) {
  // Takes the key that the first case reuses, and makes the count to preserve 5 rather than 0.
  ASSERT_TRUE(store("used", sampleRequest()).contains("result"));
  const long before = storedRows();
  struct Case {
    const char* name;
    std::string key;
    std::function<void(json&)> change;
    // -32602 is the JSON-RPC code for invalid parameters, expected here when the key or the shape
    // of the request is wrong; -32000 is expected when a well-formed request breaks a rule or
    // names something not registered.
    int code;
    std::string message;  // empty: any
  };
  // Cases other than the first use keys not stored before, so reuse of a key cannot be the reason
  // for their refusal. Items are numbered from 1 in the messages: the zero quantity is put in
  // ITENS[1] and reported as item 2. The deadline 2024-02-30 has the right form but is no calendar
  // day, and region 013 is refused because of the second supplier, 000124.
  const std::vector<Case> cases{
      {"another request under a used key", "used", [](json& r) { r["DTLIMRESP"] = "2024-02-21"; }, -32000,
       "A chave used já foi usada por outro pedido de cotação."},
      {"unknown branch", "a", [](json& r) { r["CDFILIAL"] = "0099"; }, -32000, "Filial 0099 não cadastrada."},
      {"unknown buyer", "b", [](json& r) { r["CDOPERADOR"] = "NINGUEM"; }, -32000, "Comprador NINGUEM não cadastrado."},
      {"supplier not serving the region", "c", [](json& r) { r["CDREGIAO"] = "013"; }, -32000,
       "O fornecedor 000124 não atende a região 013."},
      {"unknown supplier", "d", [](json& r) { r["FORNECEDORES"].push_back("999999"); }, -32000,
       "Fornecedor 999999 não cadastrado."},
      {"brand not registered for the product", "e", [](json& r) { r["ITENS"][0]["CDMARCA"] = "00013"; }, -32000,
       "O produto 1001234 não tem a marca 00013 cadastrada."},
      {"a line twice", "f", [](json& r) { r["ITENS"].push_back(r["ITENS"][0]); }, -32000,
       "O produto 1001234 com a marca 00012 aparece duas vezes no pedido de cotação."},
      {"a supplier twice", "g", [](json& r) { r["FORNECEDORES"].push_back("000123"); }, -32000,
       "Um fornecedor aparece duas vezes no pedido de cotação."},
      {"quantity zero", "h", [](json& r) { r["ITENS"][1]["QTITEM"] = "0.000"; }, -32000,
       "Quantidade inválida no item 2: deve ser maior que zero."},
      {"quantity with a comma", "i", [](json& r) { r["ITENS"][0]["QTITEM"] = "1,5"; }, -32000,
       "Quantidade inválida no item 1: 1,5."},
      {"quantity of 13 integer digits", "j", [](json& r) { r["ITENS"][0]["QTITEM"] = "1234567890123"; }, -32000, ""},
      {"unit too long", "k", [](json& r) { r["ITENS"][0]["DSUNIDADE"] = "CAIXAS1"; }, -32000,
       "Unidade inválida no item 1: de 1 a 6 caracteres."},
      {"validity inverted", "l", [](json& r) { r["DTFINVALCOT"] = "2024-02-01"; }, -32000,
       "A validade do pedido de cotação termina antes de começar."},
      {"deadline not a date", "m", [](json& r) { r["DTLIMRESP"] = "2024-02-30"; }, -32000,
       "Data inválida no pedido de cotação (prazo de resposta): use aaaa-mm-dd."},
      {"no lines", "n", [](json& r) { r["ITENS"] = json::array(); }, -32000, "O pedido de cotação não tem itens."},
      {"no suppliers", "o", [](json& r) { r["FORNECEDORES"] = json::array(); }, -32000,
       "O pedido de cotação não consulta nenhum fornecedor."},
      {"a field missing", "p", [](json& r) { r.erase("CDREGIAO"); }, -32602, ""},
      {"a line not an object", "q", [](json& r) { r["ITENS"].push_back("x"); }, -32602, ""},
      {"a key with a space", "r s", [](json&) {}, -32602, ""},
      {"an empty key", "", [](json&) {}, -32602, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so changes do not add up.
    json request = sampleRequest();
    c.change(request);
    const json answer = store(c.key, request);
    ASSERT_TRUE(answer.contains("error")) << answer.dump();
    EXPECT_EQ(answer["error"]["code"], c.code);
    if (!c.message.empty()) {
      EXPECT_EQ(answer["error"]["message"], c.message);
    }
    EXPECT_EQ(storedRows(), before);
  }
  // Called directly because store() takes a JSON value and so cannot send malformed text.
  const json notJson = rpc_->call(kObject + "GravarPedidoCotacao", {"t", "{not json"});
  EXPECT_EQ(notJson["error"]["code"], -32602);
  EXPECT_EQ(storedRows(), before);
}

TEST_P(RequestService, RecordsEachSendOnceOnTheRequest) {
  const long number = store("k", sampleRequest())["result"]["value"].get<long>();
  const std::string n = std::to_string(number);
  auto send = [&](const std::string& key, const std::string& supplier, const std::string& sent,
                  const std::string& answer) {
    return rpc_->call(kObject + "RegistrarEnvio", {key, n, supplier, "compras@exemplo.com.br", sent, answer});
  };
  // The value returned is the send's number within its supplier, and a failed send takes a number
  // too: 000123 gets 1 and then 2, the retry of "e2" gets 2 again, and 000124 starts at 1.
  EXPECT_EQ(send("e1", "000123", "N", "Servidor de e-mail fora do ar")["result"]["value"], 1);
  EXPECT_EQ(send("e2", "000123", "S", "250 2.0.0 Ok: queued as 4F2A")["result"]["value"], 2);
  EXPECT_EQ(send("e2", "000123", "S", "250 2.0.0 Ok: queued as 4F2A")["result"]["value"], 2);  // a retry
  // An answer longer than its column is kept cut, whole characters only.
  EXPECT_EQ(send("e3", "000124", "S", std::string(498, 'a') + "ção")["result"]["value"], 1);
  const json notAsked = send("e4", "000125", "S", "250 ok");
  EXPECT_EQ(notAsked["error"]["message"], "O fornecedor 000125 não foi consultado no pedido de cotação " + n + ".");
  // The flag must be "S" or "N"; this is refused as an invalid parameter, unlike the supplier
  // above, which is well formed but not on this request.
  EXPECT_EQ(send("e5", "000123", "X", "")["error"]["code"], -32602);

  std::vector<std::tuple<std::string, long, std::string, std::string>> sends;
  for (const auto& row : rowsOf(rpc_->call(kObject + "PedidoCotacao", {n}))) {
    if (row.at("IDLINHA") != "E") continue;
    EXPECT_EQ(row.at("DSDESTINO"), "compras@exemplo.com.br");
    EXPECT_EQ(row.at("DTENVIO").get<std::string>().size(), 20u);
    sends.emplace_back(row.at("CDFORNECED"), row.at("NRSEQ").get<long>(), row.at("IDENVIADO"), row.at("DSRESPOSTA"));
  }
  using Send = std::tuple<std::string, long, std::string, std::string>;
  // Comparing the whole list also proves that the retry and the two refused sends added no row. In
  // UTF-8 the long answer was 498 + 2 + 2 + 1 = 503 bytes; what is kept, 498 letters and "ç", is
  // 500 bytes, and "ã" would have made 502.
  EXPECT_EQ(sends, (std::vector<Send>{Send{"000123", 1, "N", "Servidor de e-mail fora do ar"},
                                      Send{"000123", 2, "S", "250 2.0.0 Ok: queued as 4F2A"},
                                      Send{"000124", 1, "S", std::string(498, 'a') + "ç"}}));
  // Three sends are recorded, but the one marked "N" does not count.
  EXPECT_EQ(rowsOf(rpc_->call(kObject + "PedidosCotacao", {""}))[0].at("NRENVIADOS"), 2);
}

// Runs the four tests above on both engines, eight runs in all; GetParam() in SetUp picks the
// database.
INSTANTIATE_TEST_SUITE_P(Engines, RequestService, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName{});

}  // namespace
}  // namespace appserver::test
