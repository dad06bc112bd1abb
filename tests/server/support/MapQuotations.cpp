/*
 * Prepares three supplier quotations with different terms and puts them into a running server, so
 * that tests have prices to compare. The register rows go straight into the database, while the
 * quotations travel as ordinary import requests over RPC. The rows belong in the database before
 * the imports, as the base register knows neither supplier 000125 nor the products of 000124.
 */
#include "tests/server/support/MapQuotations.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace appserver::test {

void addMapRegister(const TestDatabase& database) {
  auto c = database.connect();
  db::Transaction transaction(*c);
  c->query("INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR) VALUES ('COMPRAS02', 'JOAO PEREIRA')");
  c->query(
      "INSERT INTO FORNECEDOR (CDFORNECED, NMRAZSOCFORN, NMFANTFORN, NRINSJURFORN, IDTPFRETFORN, "
      "IDTPFORPGTFO, CDFORMPGTO) VALUES ('000125', 'TERCEIRA DISTRIBUIDORA LTDA', 'TERCEIRA', "
      "'11222333000181', 'C', 'V', '02')");
  c->query("INSERT INTO REGIAOFORN (CDFORNECED, CDREGIAO) VALUES ('000125', '012')");
  // The base register pairs products with supplier 000123 alone, so both other suppliers get their
  // pairs here. Each string is spliced into VALUES with its quotes.
  for (const char* pair : {"'000124', '1001234'", "'000124', '1001250'", "'000125', '1001234'", "'000125', '1001250'",
                           "'000125', '1001300'"})
    c->query(std::string("INSERT INTO PRODFORN (CDFORNECED, CDARVPROD) VALUES (") + pair + ")");
  transaction.commit();
}

std::vector<TestQuotation> mapQuotations() {
  // The defaults of TestQuotation already describe supplier 000123 with its two terms.
  TestQuotation exemplo;
  exemplo.items = {TestItem{"1001234", "PARAFUSO SEXTAVADO 1/4", "00012", "FIXAFORTE", "12,50000"},
                   TestItem{"1001250", "ARRUELA LISA 1/4", "00012", "FIXAFORTE", "0,35000"}};
  exemplo.notes = {"PRAZO DE ENTREGA 10 DIAS"};

  TestQuotation outra;
  outra.supplier = "000124";
  outra.supplierName = "OUTRA FORNECEDORA SA";
  outra.freight = "F";
  outra.paymentKind = "A";
  // bytes() writes no term lines for kind A, so the default terms are dropped to match.
  outra.terms.clear();
  outra.items = {TestItem{"1001234", "PARAFUSO SEXTAVADO 1/4", "00012", "FIXAFORTE", "12,20000"},
                 TestItem{"1001250", "ARRUELA LISA 1/4", "00012", "FIXAFORTE", "0,36000"}};
  outra.notes = {"FRETE POR CONTA DO COMPRADOR", "ENTREGA EM 5 DIAS"};

  TestQuotation terceira;
  terceira.supplier = "000125";
  terceira.supplierName = "TERCEIRA DISTRIBUIDORA LTDA";
  terceira.terms = {{"30", "100,00"}};
  terceira.items = {TestItem{"1001234", "PARAFUSO SEXTAVADO 1/4", "00012", "FIXAFORTE", "12,40000"},
                    TestItem{"1001250", "ARRUELA LISA 1/4", "00012", "FIXAFORTE", "0,34825"},
                    TestItem{"1001300", "PORCA 1/4", "00012", "FIXAFORTE", "0,80000"}};
  terceira.notes = {};
  return {exemplo, outra, terceira};
}

void importMapQuotations(const std::string& url) {
  RpcClient client(url);
  for (const TestQuotation& q : mapQuotations()) {
    const nlohmann::json answer = client.importQuotation("0001", q.wire());
    // Rows in the dataset carry marks, so a clean import has a value and no rows. An error object
    // has no value at all.
    if (!answer.contains("value") || !answer["value"]["dataset"]["rows"].empty())
      throw std::runtime_error("quotation of " + q.supplier + " not imported: " + answer.dump());
  }
}

}  // namespace appserver::test
