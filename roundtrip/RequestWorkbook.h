#pragma once
// The request workbook: what a buyer sends a supplier to fill in. Sheet "Sheet1" holds the
// columns the spreadsheet conversion reads, in their order, one row per product and brand,
// every value but the price and the note filled in and locked; sheet "Instruções" tells the
// supplier what to do.

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/files/NewFile.h"

namespace roundtrip {

/// The conversion reads a registration number and a product key from a cell's second
/// character on; these go before them. "J" a company (CNPJ), "F" a person (CPF).
inline constexpr char16_t kProductCellPrefix = u'X';
QString registrationCell(const QString& registrationNumber);

struct RequestHeader {
  QString region, regionName;
  QDate validFrom, validTo;
  QString buyer, buyerName;
  QString supplierRegistration;  ///< digits only, as the database holds it
  QString supplierName;          ///< for the instructions
  long number = 0;               ///< the stored request's number; 0: a workbook of no request
  QDate deadline{};              ///< the reply deadline of a stored request
  QString buyerContact{};        ///< where the supplier reaches the buyer (an e-mail address)
};

struct RequestLine {
  QString product, productName;  ///< the product key as the database holds it
  QString brand, brandName;
  QString quantity{}, unit{};  ///< asked by a stored request ("2.5", "KG"); empty otherwise
};

struct Request {
  RequestHeader header;
  std::vector<RequestLine> lines;
};

/// Writes the request workbook to path (.xlsx), whole or not at all. A file of that name is
/// kept (the write is refused) unless existing says it may be replaced. Throws
/// sup::EInOutError.
void writeRequestWorkbook(const QString& path, const Request& request,
                          sup::files::Existing existing = sup::files::Existing::Keep);

}  // namespace roundtrip
