#pragma once
// The components of the spreadsheet conversion, created by the screen and owned by it: the
// spreadsheet query and the look-up queries on the host's database connection, and the
// look-ups of ConversionLookUps.h run on those queries.

#include "conversion/spreadsheet/ConversionLookUps.h"
#include "platform/data/ReadBatches.h"
#include "platform/data/SqliteLookUp.h"

class QObject;

namespace sup {
class TADOIBQuery;
class TWorkbookQuery;
}  // namespace sup

namespace sup03300 {

/// The screen's spreadsheet query adqImportPlan, on "SELECT * FROM [Sheet1$]".
sup::TWorkbookQuery* createSpreadsheetQuery(QObject* owner);

/// The look-up queries, under their component names.
struct ConversionQueries {
  sup::TADOIBQuery* qryRegiao = nullptr;
  sup::TADOIBQuery* qryOperador = nullptr;
  sup::TADOIBQuery* qryFornecedor = nullptr;
  sup::TADOIBQuery* qryFormPgto = nullptr;
  sup::TADOIBQuery* qryTipoForn = nullptr;
  sup::TADOIBQuery* qryPrazoForn = nullptr;
  sup::TADOIBQuery* qryProduto = nullptr;
  sup::TADOIBQuery* qryMarca = nullptr;
};

/// Creates the look-up queries with their statements and declared fields.
ConversionQueries createConversionQueries(QObject* owner);

/// The look-ups on the screen's queries: each one closes its query, sets the parameter and
/// opens it again; the queries stay open on their last results. The product and brand
/// look-ups run in short read transactions (ReadBatches) on the data module of qryProduto;
/// on SQLite the product's, one per row, runs qryProduto's text straight on the database's
/// own statement (SqliteLookUp).
class QueryLookUps final : public ConversionLookUps {
 public:
  explicit QueryLookUps(const ConversionQueries& queries);

  bool regionExists(const QString& regionCode) override;
  bool buyerExists(const QString& buyerCode) override;
  std::optional<SupplierRow> supplier(const QString& registration) override;
  std::vector<PaymentFormRow> paymentForms() override;
  SupplierTermsRow supplierTerms(const QString& supplierCode) override;
  std::vector<TermDayRow> termDays(const QString& supplierCode) override;
  std::optional<QString> product(const QString& productKey) override;
  std::optional<QString> brandName(const QString& brandCode) override;
  void endProductLookUps() override {
    products_.release();
    batches_.end();
  }

 private:
  ConversionQueries queries_;
  sup::ReadBatches batches_;
  sup::SqliteLookUp products_;
};

}  // namespace sup03300
