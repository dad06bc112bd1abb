/*
 * Turns a quotation held as plain fields into the text of a quotation file, and makes quotations
 * of a chosen size. bytes() joins the layout's lines in file order and wire() decodes the result
 * from Windows-1252. generatedQuotation() fills the same structure, so its output takes the same
 * path.
 */
#include "tests/server/support/QuotationText.h"

#include <chrono>
#include <cstdio>

#include "conversion/layout/QuotationLayout.h"
#include "platform/text/Cp1252.h"

namespace appserver::test {

std::string TestQuotation::bytes() const {
  using namespace quotation;
  std::vector<std::string> lines{regionLine(region, regionName),
                                 validityLine(validFrom, validTo),
                                 buyerLine(buyer, buyerName),
                                 supplierLine(supplier, supplierName),
                                 separatorLine(),
                                 paymentFormLine("01", "BOLETO"),
                                 paymentFormLine("02", "DEPOSITO BANCARIO"),
                                 dpeLine(),
                                 freightLine(freight),
                                 supplierPaymentFormLine("01", "BOLETO"),
                                 paymentKindLine(paymentKind)};
  // Kinds V and F need lines of their own here: V one for each term, F a single blank one. Kind A
  // goes straight on to the items.
  if (paymentKind == "V") {
    lines.push_back(bareFixedDayLine());
    for (const auto& [days, percentage] : terms) lines.push_back(termLine(days, percentage));
  } else if (paymentKind == "F") {
    lines.push_back(fixedDayLine("5", "2", ""));
    lines.push_back(blankTermLine());
  }
  for (const TestItem& item : items) {
    lines.push_back(itemLine({item.product, item.productName, item.brand, item.brandName, "1,000", item.validFrom,
                              item.validTo, item.price}));
  }
  for (const std::string& note : notes) lines.push_back(noteLine(note));
  lines.push_back(confirmLine());
  lines.push_back(endLine());
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string TestQuotation::wire() const { return cp1252::decode(bytes()); }

std::string cp1252Wire(const std::string& bytes) { return cp1252::decode(bytes); }

TestQuotation generatedQuotation(int items, int dayOffset) {
  using namespace std::chrono;
  // Counting in days carries over month ends and leap days: offset 31 starts on 1 February 2024
  // and ends on 2 March.
  const sys_days start = sys_days(year(2024) / January / 1) + days(dayOffset);
  const year_month_day from(start), to(start + days(30));
  // The quotation's own dates have no separators and the items' dates have slashes: 01012024
  // against 01/01/2024.
  auto compact = [](const year_month_day& d) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u%02u%04d", unsigned(d.day()), unsigned(d.month()), int(d.year()));
    return std::string(text);
  };
  auto slashed = [](const year_month_day& d) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u/%02u/%04d", unsigned(d.day()), unsigned(d.month()), int(d.year()));
    return std::string(text);
  };
  TestQuotation q;
  q.validFrom = compact(from);
  q.validTo = compact(to);
  // Drops the two default items, which would otherwise precede the generated ones.
  q.items.clear();
  for (int i = 0; i < items; ++i) {
    char code[16];
    // Counting from 1 gives P0000001 first, the same codes that loadRegister() builds in SQL.
    std::snprintf(code, sizeof code, "P%07d", i + 1);
    q.items.push_back({code, "PRODUTO GERADO", "00012", "FIXAFORTE", "1.234,50000", slashed(from), slashed(to)});
  }
  return q;
}

}  // namespace appserver::test
