#pragma once
// What the purchasing database holds for a request workbook: the suppliers, the regions a
// supplier serves, the buyers, and a supplier's products with their registered brands.

#include <QSqlDatabase>
#include <vector>

#include "platform/core/Exceptions.h"
#include "roundtrip/RequestRecord.h"
#include "roundtrip/RequestWorkbook.h"

namespace roundtrip {

/// A request that cannot be made as asked (an unknown code, a region the supplier does not
/// serve, nothing to quote, dates in the wrong order); the message is the buyer's.
class RequestRefused : public sup::Exception {
 public:
  using sup::Exception::Exception;
};

struct Choice {
  QString code, name;
  friend bool operator==(const Choice&, const Choice&) = default;
};

class RequestCatalogue {
 public:
  explicit RequestCatalogue(QSqlDatabase database) : database_(std::move(database)) {}

  /// Suppliers by company name. Throws sup::EDatabaseError.
  std::vector<Choice> suppliers() const;
  /// The regions a supplier serves, by code.
  std::vector<Choice> regionsServedBy(const QString& supplierCode) const;
  /// Buyers by name.
  std::vector<Choice> buyers() const;
  /// The address a supplier's requests are e-mailed to; empty when it has none.
  QString supplierEmail(const QString& supplierCode) const;
  /// Every region, by code.
  std::vector<Choice> regions() const;
  /// The suppliers that serve a region, by company name.
  std::vector<Choice> suppliersServing(const QString& regionCode) const;
  /// What any of `suppliers` is qualified to quote: a line per product and registered brand,
  /// by product and brand, with their names; no quantity or unit yet.
  std::vector<RecordLine> linesQuotedBy(const QStringList& suppliers) const;

  /// The workbook of a request for one of the suppliers it asks: the lines of the request
  /// that the supplier is qualified for. Throws RequestRefused (nothing of the request for
  /// that supplier, among the rest) or sup::EDatabaseError.
  Request requestFor(const RequestRecord& record, const QString& supplierCode) const;

  /// The request for a supplier (by its code), a region, a buyer and a validity: one line
  /// per product the supplier is qualified for and brand registered for that product.
  /// Throws RequestRefused or sup::EDatabaseError.
  Request request(const QString& supplierCode, const QString& regionCode, const QString& buyerCode, QDate validFrom,
                  QDate validTo) const;

 private:
  QSqlDatabase database_;
};

}  // namespace roundtrip
