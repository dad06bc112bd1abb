#pragma once
// What the spreadsheet conversion asks of the purchasing database, as one interface: the
// screen's look-up queries implement it (QueryLookUps, ConversionComponents.h), a test may
// hand in rows of its own.

#include <QString>
#include <optional>
#include <vector>

namespace sup03300 {

/// A supplier found by its registration number.
struct SupplierRow {
  QString code;         // CDFORNECED
  QString companyName;  // NMRAZSOCFORN
};

/// A payment form of the catalogue.
struct PaymentFormRow {
  QString code;  // CDFORMPGTO
  QString name;  // NMFORMPGTO
};

/// A supplier's terms.
struct SupplierTermsRow {
  QString freight;          // IDTPFRETFORN
  QString paymentFormCode;  // CDFORMPGTO
  QString paymentFormName;  // NMFORMPGTO
  QString paymentKind;      // IDTPFORPGTFO: "F" fixed day, "V" term days
  QString fixedDay;         // NRDIAPGFIXFO
  QString instalments;      // NRPARCPGTOFO
  QString dayIndicator;     // IDUTDIAPGTFO
};

/// One of a supplier's term days.
struct TermDayRow {
  QString days;       // NRDIASPGTOFO
  double percentage;  // VRPERCPGTOFO
};

/// The look-ups of one conversion. A look-up that cannot run raises the failure of the
/// database (its message is the conversion's error then).
class ConversionLookUps {
 public:
  virtual ~ConversionLookUps() = default;

  virtual bool regionExists(const QString& regionCode) = 0;
  virtual bool buyerExists(const QString& buyerCode) = 0;
  /// The first supplier of that registration number, if any.
  virtual std::optional<SupplierRow> supplier(const QString& registration) = 0;
  /// The whole catalogue of payment forms, by code.
  virtual std::vector<PaymentFormRow> paymentForms() = 0;
  virtual SupplierTermsRow supplierTerms(const QString& supplierCode) = 0;
  /// The supplier's term days, by number of days.
  virtual std::vector<TermDayRow> termDays(const QString& supplierCode) = 0;

  // The two look-ups of every product row.
  /// The product's code as the database holds it, if the product is registered.
  virtual std::optional<QString> product(const QString& productKey) = 0;
  /// The brand's name, if the brand is registered.
  virtual std::optional<QString> brandName(const QString& brandCode) = 0;
  /// The product rows are over (or the conversion stops): nothing of theirs stays open.
  virtual void endProductLookUps() {}
};

}  // namespace sup03300
