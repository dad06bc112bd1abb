// The purchase orders' service over HTTP on SQLite and PostgreSQL, on the three quotations
// of region 012: an approval makes one order per awarded quotation from the stored prices,
// the same approval sent again makes nothing more, a product is ordered once, two approvals
// at once cannot both order it, and a cancelled order frees its lines.

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "server/PurchaseOrderService.h"
#include "tests/server/support/MapQuotations.h"
#include "tests/server/support/TestServer.h"

namespace appserver::test {
namespace {

using nlohmann::json;

const std::string kObject = "Sup03310.rdmPedidoCompra.";

// The quotations as the import numbers them: 1 EXEMPLO, 2 OUTRA (freight F, cash), 3 TERCEIRA.
json line(int quotation, int item, const char* quantity, const char* equivalent, const char* reason = "") {
  return {{"cotacao", quotation},
          {"item", item},
          {"quantidade", quantity},
          {"equivalente", equivalent},
          {"motivo", reason}};
}

class PurchaseOrders : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    database_ = std::make_unique<TestDatabase>(GetParam());
    addMapRegister(*database_);
    server_ = std::make_unique<InProcessServer>(testSettings(database_->location()));
    importMapQuotations(server_->url());
    client_ = std::make_unique<RpcClient>(server_->url());
  }
  json approve(const std::string& key, const json& lines, const std::string& date = "2024-03-15") {
    return client_->call(kObject + "GerarPedidos", {key, "0002", "COMPRAS01", date, lines.dump()});
  }
  static std::string errorOf(const json& answer) {
    return answer.contains("error") ? answer["error"]["message"].get<std::string>() : std::string("no error");
  }

  std::unique_ptr<TestDatabase> database_;
  std::unique_ptr<InProcessServer> server_;
  std::unique_ptr<RpcClient> client_;
};

TEST_P(PurchaseOrders, AnApprovalMakesAnOrderPerQuotationFromTheStoredPrices) {
  // The screw to OUTRA (its best), the washer to EXEMPLO (a tie the buyer settled), the nut
  // to TERCEIRA.
  const json answer = approve(
      "aprovacao-1", json::array({line(2, 1, "10", "12.2000"), line(1, 2, "1000.5", "0.3448", "entrega em 2 dias"),
                                  line(3, 3, "3", "0.7921")}));
  ASSERT_TRUE(answer.contains("result")) << answer.dump();
  const auto orders = packetRows(answer);
  ASSERT_EQ(orders.size(), 3u);
  // In the order of their quotations: EXEMPLO, OUTRA, TERCEIRA.
  EXPECT_EQ(orders[0].at("CDFORNECED"), "000123");
  EXPECT_EQ(orders[0].at("VRTOTAL"), "350.18");  // 1000.5 x 0.35 = 350.175, half away from zero
  EXPECT_EQ(orders[1].at("CDFORNECED"), "000124");
  EXPECT_EQ(orders[1].at("IDTPFRETCOT"), "F");
  EXPECT_EQ(orders[1].at("IDTPFORPGTCOT"), "A");
  EXPECT_EQ(orders[1].at("VRTOTAL"), "122.00");
  EXPECT_EQ(orders[2].at("VRTOTAL"), "2.40");
  for (const auto& order : orders) {
    EXPECT_EQ(order.at("IDSITUACAO"), "A");
    EXPECT_EQ(order.at("CDFILIAL"), "0002");
    EXPECT_EQ(order.at("CDREGIAO"), "012");
    EXPECT_EQ(order.at("DTPEDIDO"), "2024-03-15");
    EXPECT_EQ(order.at("NRITENS"), 1);
  }

  // The order's lines and the terms it was awarded on: EXEMPLO's 30 and 60 days.
  const json lines = client_->call(kObject + "ItensPedido", {orders[0].at("NRPEDIDO").dump()});
  const auto rows = packetRows(lines);
  ASSERT_EQ(rows.size(), 3u) << lines.dump();
  EXPECT_EQ(rows[0].at("IDLINHA"), "I");
  EXPECT_EQ(rows[0].at("CDARVPROD"), "1001250");
  EXPECT_EQ(rows[0].at("NMPRODUTO"), "ARRUELA LISA 1/4");
  EXPECT_EQ(rows[0].at("NRITEMCOT"), 2);
  EXPECT_EQ(rows[0].at("DSMOTIVO"), "entrega em 2 dias");
  EXPECT_EQ(rows[0].at("QTITEM"), "1000.500");
  EXPECT_EQ(rows[0].at("VRUNITARIO"), "0.35000");
  EXPECT_EQ(rows[0].at("VRTOTAL"), "350.18");
  EXPECT_EQ(rows[0].at("VREQUIVALENTE"), "0.3448");
  EXPECT_EQ(rows[1].at("IDLINHA"), "P");
  EXPECT_EQ(rows[1].at("NRDIASPGTO"), 30);
  EXPECT_EQ(rows[2].at("NRDIASPGTO"), 60);

  // Sent again (a retry after a lost answer): the same orders, nothing more stored.
  const json again = approve("aprovacao-1", json::array({line(2, 1, "10", "12.2000")}));
  ASSERT_TRUE(again.contains("result")) << again.dump();
  EXPECT_EQ(packetRows(again).size(), 3u);
  EXPECT_EQ(packetRows(again)[0].at("NRPEDIDO"), orders[0].at("NRPEDIDO"));
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM PEDIDOCOMPRA"), 3);
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM ITPEDIDOCOMPRA"), 3);

  // A peer reading the tables finds numbers that add up.
  EXPECT_EQ(database_->number("SELECT CAST(ROUND(SUM(VRTOTAL) * 100) AS INTEGER) FROM PEDIDOCOMPRA"), 47458);
}

TEST_P(PurchaseOrders, ALineThatCannotBeOrderedRefusesTheWholeApproval) {
  struct Case {
    const char* name;
    json lines;
    std::string date;
    const char* refusal;
  };
  const std::vector<Case> cases{
      {"an item that is not stored", json::array({line(2, 1, "1", "12.2"), line(1, 9, "1", "1")}), "2024-03-15",
       "Não foi possível gerar os pedidos: o item 9 da cotação nº 1 não está gravado."},
      {"a date outside the quotation's validity", json::array({line(2, 1, "1", "12.2")}), "2024-04-01",
       "Não foi possível gerar os pedidos: o item 1 da cotação nº 2 não vale em 01/04/2024."},
      {"a quantity of zero", json::array({line(2, 1, "0", "12.2")}), "2024-03-15",
       "Não foi possível gerar os pedidos: a quantidade do item 1 da cotação nº 2 não é um número maior que zero "
       "com até 3 decimais."},
      {"a quantity with four decimals", json::array({line(2, 1, "1.0001", "12.2")}), "2024-03-15",
       "Não foi possível gerar os pedidos: a quantidade do item 1 da cotação nº 2 não é um número maior que zero "
       "com até 3 decimais."},
      {"one product twice", json::array({line(2, 1, "1", "12.2"), line(1, 1, "1", "12.3150")}), "2024-03-15",
       "Não foi possível gerar os pedidos: o produto 1001234 está mais de uma vez na aprovação."},
      {"no line", json::array(), "2024-03-15", "Não foi possível gerar os pedidos: nenhum item foi adjudicado."},
      {"a malformed date", json::array({line(2, 1, "1", "12.2")}), "15/03/2024",
       "Não foi possível gerar os pedidos: data do pedido inválida, use aaaa-mm-dd."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(errorOf(approve(std::string("recusa-") + c.name, c.lines, c.date)), c.refusal) << c.name;
  }
  EXPECT_EQ(errorOf(client_->call(kObject + "GerarPedidos", {"k", "0002", "COMPRAS01", "2024-03-15", "[{"})),
            "Os itens do pedido não puderam ser lidos: o texto não é JSON.");
  EXPECT_EQ(errorOf(client_->call(kObject + "GerarPedidos", {"k", "0009", "COMPRAS01", "2024-03-15",
                                                             json::array({line(2, 1, "1", "1")}).dump()})),
            "Não foi possível gerar os pedidos: a filial 0009 não está cadastrada.");
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM PEDIDOCOMPRA"), 0);
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM ITPEDIDOCOMPRA"), 0);
}

TEST_P(PurchaseOrders, AProductIsOrderedOnceUntilItsOrderIsCancelled) {
  const json first = approve("a", json::array({line(2, 1, "10", "12.2")}));
  ASSERT_TRUE(first.contains("result")) << first.dump();
  const std::string order = packetRows(first)[0].at("NRPEDIDO").dump();

  // Another buyer's approval of the screw from another supplier of the same quotations.
  EXPECT_EQ(errorOf(approve("b", json::array({line(3, 1, "10", "12.2772", "prazo")}))),
            "O produto 1001234 já está no pedido nº " + order + "; cancele esse pedido para pedir o produto de novo.");

  const json cancelled = client_->call(kObject + "CancelarPedido", {order, "fornecedor sem estoque"});
  ASSERT_TRUE(cancelled.contains("result")) << cancelled.dump();
  EXPECT_EQ(errorOf(client_->call(kObject + "CancelarPedido", {order, ""})),
            "O pedido nº " + order + " já está cancelado.");
  const json second = approve("b", json::array({line(3, 1, "10", "12.2772", "prazo")}));
  ASSERT_TRUE(second.contains("result")) << second.dump();

  // A sent order cannot be cancelled; the list shows each order in its state.
  const std::string sent = packetRows(second)[0].at("NRPEDIDO").dump();
  ASSERT_TRUE(client_->call(kObject + "PedidoEnviado", {sent}).contains("result"));
  EXPECT_EQ(errorOf(client_->call(kObject + "CancelarPedido", {sent, ""})),
            "O pedido nº " + sent + " já foi enviado ao fornecedor e não pode ser cancelado.");
  const auto all = packetRows(client_->call(kObject + "Pedidos", {"", ""}));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].at("IDSITUACAO"), "E");  // newest first
  EXPECT_EQ(all[1].at("IDSITUACAO"), "C");
  EXPECT_EQ(all[1].at("DSMOTIVOCANC"), "fornecedor sem estoque");
  EXPECT_EQ(packetRows(client_->call(kObject + "Pedidos", {"000125", ""})).size(), 1u);
  EXPECT_EQ(packetRows(client_->call(kObject + "Pedidos", {"", "A"})).size(), 0u);
  EXPECT_EQ(errorOf(client_->call(kObject + "ItensPedido", {"1; DROP TABLE PEDIDOCOMPRA"})),
            "Número de pedido inválido: 1; DROP TABLE PEDIDO.");
}

TEST_P(PurchaseOrders, OfTwoApprovalsAtOnceOfTheSameLinesOneWins) {
  const std::string url = server_->url();
  std::vector<json> answers(2);
  std::vector<std::thread> buyers;
  for (int i = 0; i < 2; ++i) {
    buyers.emplace_back([&, i] {
      RpcClient client(url);
      answers[i] = client.call(kObject + "GerarPedidos",
                               {"comprador-" + std::to_string(i), "0002", "COMPRAS01", "2024-03-15",
                                json::array({line(2, 1, "10", "12.2"), line(3, 3, "1", "0.7921")}).dump()});
    });
  }
  for (auto& buyer : buyers) buyer.join();
  const int won = int(answers[0].contains("result")) + int(answers[1].contains("result"));
  EXPECT_EQ(won, 1) << answers[0].dump() << answers[1].dump();
  const json& lost = answers[0].contains("result") ? answers[1] : answers[0];
  EXPECT_NE(errorOf(lost).find("já está no pedido nº"), std::string::npos) << lost.dump();
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM ITPEDIDOCOMPRA"), 2);
}

TEST(OrderMoney, DecimalsAreExact) {
  EXPECT_EQ(decimalUnits("12.5", 5), 1250000);
  EXPECT_EQ(decimalUnits("12.500000", 5), 1250000) << "trailing zeros past the scale are fine";
  EXPECT_EQ(decimalUnits("12.500001", 5), std::nullopt);
  EXPECT_EQ(decimalUnits("1e3", 3), std::nullopt);
  EXPECT_EQ(decimalUnits("", 3), std::nullopt);
  EXPECT_EQ(decimalUnits(".5", 3), 500);
  EXPECT_EQ(lineCents(1000500, 35000), 35018);  // 1000.5 x 0.35 = 350.175
  EXPECT_EQ(lineCents(3000, 33335), 100);       // 3 x 0.33335 = 1.00005
  EXPECT_EQ(decimalText(5, 2), "0.05");
  EXPECT_EQ(decimalText(-12345, 2), "-123.45");
  EXPECT_EQ(decimalText(1000500, 3), "1000.500");
}

INSTANTIATE_TEST_SUITE_P(Engines, PurchaseOrders, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName());

}  // namespace
}  // namespace appserver::test
