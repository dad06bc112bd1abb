#pragma once
// Three quotations of region 012 that the quotation map's tests compare, valid in March
// 2024, with different terms and freight:
//   000123 EXEMPLO   freight C, terms 30 days 50 % and 60 days 50 %
//   000124 OUTRA     freight F (paid by the buyer), cash
//   000125 TERCEIRA  freight C, 30 days 100 %
// At 1 % a month their equivalent cash prices are (docs/quotation-map.md):
//   1001234  12,50000 -> 12,3150   12,20000 -> 12,2000 (best, F)   12,40000 -> 12,2772
//   1001250   0,35000 ->  0,3448 (tie)  0,36000 -> 0,3600          0,34825 ->  0,3448 (tie)
//   1001300   -                       -                          0,80000 ->  0,7921 (best)

#include <vector>

#include "tests/server/support/QuotationText.h"
#include "tests/server/support/TestServer.h"

namespace appserver::test {

/// Adds what the three quotations need to the test register: supplier 000125 serving
/// 012, the products each supplier quotes, buyer COMPRAS02.
void addMapRegister(const TestDatabase& database);

/// The three quotations, in supplier order.
std::vector<TestQuotation> mapQuotations();

/// Imports the three quotations through the server at `url` (branch 0001); throws when one
/// is not imported cleanly.
void importMapQuotations(const std::string& url);

}  // namespace appserver::test
