#pragma once
// Quotation texts for the server's tests, written line by line through the project's
// quotation layout, and as they travel to the service (each Windows-1252 byte one
// character).

#include <string>
#include <utility>
#include <vector>

namespace appserver::test {

struct TestItem {
  std::string product = "1001234";
  std::string productName = "PARAFUSO SEXTAVADO 1/4";
  std::string brand = "00012";
  std::string brandName = "FIXAFORTE";
  std::string price = "12,50000";
  std::string validFrom = "01/03/2024";
  std::string validTo = "31/03/2024";
};

struct TestQuotation {
  std::string region = "012";
  std::string regionName = "GRANDE SAO PAULO";
  std::string validFrom = "01032024";  // ddmmyyyy
  std::string validTo = "31032024";
  std::string buyer = "COMPRAS01";
  std::string buyerName = "MARIA SOUZA";
  std::string supplier = "000123";
  std::string supplierName = "FORNECEDORA EXEMPLO LTDA";
  std::string freight = "C";
  std::string paymentKind = "V";
  // The term lines of kind "V" (days, percentage as the file writes it).
  std::vector<std::pair<std::string, std::string>> terms{{"30", "50,00"}, {"60", "50,00"}};
  std::vector<TestItem> items{TestItem{}, TestItem{"1001250", "ARRUELA LISA 1/4", "00012", "FIXAFORTE", "0,35000"}};
  std::vector<std::string> notes{"PRAZO DE ENTREGA 10 DIAS"};

  /// The file's bytes (Windows-1252, CR LF).
  std::string bytes() const;
  /// The text as the client sends it.
  std::string wire() const;
};

/// Windows-1252 bytes as the client sends them.
std::string cp1252Wire(const std::string& bytes);

/// A quotation of `items` item lines over the products P0000001 ... that the load fixture
/// registers, with its validity moved `dayOffset` days from 1 January 2024 so that each
/// offset is a quotation of its own.
TestQuotation generatedQuotation(int items, int dayOffset);

}  // namespace appserver::test
