// The components of the spreadsheet conversion: the spreadsheet query and the look-ups on
// the host's database connection. Each look-up is prepared on its first use and reused
// for every later one with its parameter's new value.
#include "conversion/spreadsheet/ConversionComponents.h"

#include "platform/data/ADOIBQuery.h"
#include "platform/workbook/WorkbookQuery.h"

namespace sup03300 {
namespace {

// Only builds the component and gives it its statement lines; nothing runs until a look-up opens
// it. The returned pointer carries no ownership: the query is created with the owner passed in,
// and ConversionQueries merely points at it.
sup::TADOIBQuery* lookUpQuery(QObject* owner, const char* name, const QStringList& statement) {
  auto* query = new sup::TADOIBQuery(owner, QLatin1String(name));
  query->SQL = statement;
  return query;
}

// Closing first drops the rows of the previous value, so what is open afterwards belongs to the
// new value alone. The rows stay readable until the next look-up on the same query. Nothing is
// caught here, so a failure to open reaches the caller.
void lookUp(sup::TADOIBQuery& query, const char* parameter, const QString& value) {
  query.Close();
  query.ParamByName(QLatin1String(parameter)).setAsString(value);
  query.Open();
}

// Reads from the row the query stands on, so a caller moves to the row first; a null column comes
// back as empty text.
QString column(const sup::TADOIBQuery& query, const char* name) {
  return query.FieldByName(QLatin1String(name)).AsString();
}

}  // namespace

sup::TWorkbookQuery* createSpreadsheetQuery(QObject* owner) {
  auto* adqImportPlan = new sup::TWorkbookQuery(owner, QStringLiteral("adqImportPlan"));
  adqImportPlan->SQL = QStringLiteral("SELECT * FROM [Sheet1$]");
  return adqImportPlan;
}

// The parameter and column names in these statements are repeated as plain text in the
// QueryLookUps methods, so a renamed one must change in both places; the compiler sees no
// mismatch.
ConversionQueries createConversionQueries(QObject* owner) {
  ConversionQueries q;
  q.qryRegiao = lookUpQuery(
      owner, "qryRegiao",
      {QStringLiteral("SELECT CDREGIAO"), QStringLiteral("FROM REGIAO"), QStringLiteral("WHERE CDREGIAO = :CDREGIAO")});

  q.qryOperador = lookUpQuery(owner, "qryOperador",
                              {QStringLiteral("SELECT CDOPERADOR"), QStringLiteral("FROM OPERADOR"),
                               QStringLiteral("WHERE CDOPERADOR = :CDOPERADOR")});

  // Searches by registration number but yields CDFORNECED, the key that the terms and term days
  // queries take as their parameter.
  q.qryFornecedor = lookUpQuery(owner, "qryFornecedor",
                                {QStringLiteral("SELECT CDFORNECED, NMRAZSOCFORN"), QStringLiteral("FROM FORNECEDOR"),
                                 QStringLiteral("WHERE NRINSJURFORN = :FORNECEDOR")});
  q.qryFornecedor->AddStringField(QStringLiteral("CDFORNECED"), 21);
  q.qryFornecedor->AddStringField(QStringLiteral("NMRAZSOCFORN"), 50);

  q.qryFormPgto = lookUpQuery(owner, "qryFormPgto",
                              {QStringLiteral("SELECT CDFORMPGTO, NMFORMPGTO"), QStringLiteral("FROM FORMPGTO"),
                               QStringLiteral("ORDER BY CDFORMPGTO")});
  q.qryFormPgto->AddStringField(QStringLiteral("CDFORMPGTO"), 2);
  q.qryFormPgto->AddStringField(QStringLiteral("NMFORMPGTO"), 30);

  // SQL Server and InterBase run the default text; Oracle has its own outer join.
  q.qryTipoForn = lookUpQuery(owner, "qryTipoForn",
                              {QStringLiteral("SELECT FORN.IDTPFRETFORN, FORN.IDTPDESCFORN, FORN.VRPEDESCFORN,"),
                               QStringLiteral("       FORN.IDTPFORPGTFO, FORN.CDFORMPGTO, FORN.NRDIAPGFIXFO,"),
                               QStringLiteral("       FORN.NRPARCPGTOFO, FPG.NMFORMPGTO, FORN.IDUTDIAPGTFO"),
                               QStringLiteral("FROM FORNECEDOR FORN"),
                               QStringLiteral("LEFT JOIN FORMPGTO FPG ON (FPG.CDFORMPGTO = FORN.CDFORMPGTO)"),
                               QStringLiteral("WHERE FORN.CDFORNECED = :P_CDFORNECED")});
  // Both texts must offer the same column names and the same parameter, since supplierTerms reads
  // either by name. The outer join keeps the row of a supplier without a payment form; an inner
  // join would lose its freight and payment kind as well.
  q.qryTipoForn->SQL_ORACLE = {QStringLiteral("SELECT FORN.IDTPFRETFORN, FORN.IDTPDESCFORN, FORN.VRPEDESCFORN,"),
                               QStringLiteral("       FORN.IDTPFORPGTFO, FORN.CDFORMPGTO, FORN.NRDIAPGFIXFO,"),
                               QStringLiteral("       FORN.NRPARCPGTOFO, FPG.NMFORMPGTO, FORN.IDUTDIAPGTFO"),
                               QStringLiteral("FROM FORNECEDOR FORN, FORMPGTO FPG"),
                               QStringLiteral("WHERE (FORN.CDFORMPGTO = FPG.CDFORMPGTO(+))"),
                               QStringLiteral("  AND (FORN.CDFORNECED = :P_CDFORNECED)")};

  // The sort decides the order of the term lines in the quotation file, because the rules write
  // the rows as they come.
  q.qryPrazoForn =
      lookUpQuery(owner, "qryPrazoForn",
                  {QStringLiteral("SELECT CDFORNECED, NRDIASPGTOFO, VRPERCPGTOFO"), QStringLiteral("FROM PRAZOPGTFORN"),
                   QStringLiteral("WHERE (CDFORNECED = :P_CDFORNECED)"), QStringLiteral("ORDER BY NRDIASPGTOFO")});

  // The code must stay the first selected column: the direct path in product() takes the first
  // column, while the other path reads it by name.
  q.qryProduto = lookUpQuery(owner, "qryProduto",
                             {QStringLiteral("SELECT CDARVPROD"), QStringLiteral("FROM PRODUTO"),
                              QStringLiteral("WHERE CDARVPROD = :CDARVPROD")});

  q.qryMarca = lookUpQuery(owner, "qryMarca",
                           {QStringLiteral("SELECT CDMARCA, NMMARCA"), QStringLiteral("FROM MARCA"),
                            QStringLiteral("WHERE CDMARCA = :MARCA")});
  q.qryMarca->AddStringField(QStringLiteral("CDMARCA"), 5);
  q.qryMarca->AddStringField(QStringLiteral("NMMARCA"), 12);
  return q;
}

// qryProduto is dereferenced here, so it must already be set; the other queries are first touched
// by their own look-ups.
QueryLookUps::QueryLookUps(const ConversionQueries& queries)
    : queries_(queries), batches_(queries.qryProduto->dataModule()), products_(*queries.qryProduto) {}

bool QueryLookUps::regionExists(const QString& regionCode) {
  lookUp(*queries_.qryRegiao, "CDREGIAO", regionCode);
  return !queries_.qryRegiao->IsEmpty();
}

bool QueryLookUps::buyerExists(const QString& buyerCode) {
  lookUp(*queries_.qryOperador, "CDOPERADOR", buyerCode);
  return !queries_.qryOperador->IsEmpty();
}

// A cell "J12345" arrives here as "12345", its prefix already cut by the rules. Without an ORDER
// BY, the database decides which row is first when several suppliers share a number.
std::optional<SupplierRow> QueryLookUps::supplier(const QString& registration) {
  sup::TADOIBQuery& supplier = *queries_.qryFornecedor;
  lookUp(supplier, "FORNECEDOR", registration);
  if (supplier.IsEmpty()) return std::nullopt;
  return SupplierRow{column(supplier, "CDFORNECED"), column(supplier, "NMRAZSOCFORN")};
}

std::vector<PaymentFormRow> QueryLookUps::paymentForms() {
  sup::TADOIBQuery& forms = *queries_.qryFormPgto;
  // This statement has no parameter, so lookUp does not fit; reopening makes each call read the
  // catalogue afresh.
  forms.Close();
  forms.Open();
  std::vector<PaymentFormRow> rows;
  for (forms.First(); !forms.Eof(); forms.Next()) {
    rows.push_back({column(forms, "CDFORMPGTO"), column(forms, "NMFORMPGTO")});
  }
  return rows;
}

SupplierTermsRow QueryLookUps::supplierTerms(const QString& supplierCode) {
  sup::TADOIBQuery& terms = *queries_.qryTipoForn;
  lookUp(terms, "P_CDFORNECED", supplierCode);
  // The values fill SupplierTermsRow by position, in the order its fields are declared, which
  // differs from the order of the SELECT. All are texts, so a swapped pair would still compile.
  return {column(terms, "IDTPFRETFORN"), column(terms, "CDFORMPGTO"),   column(terms, "NMFORMPGTO"),
          column(terms, "IDTPFORPGTFO"), column(terms, "NRDIAPGFIXFO"), column(terms, "NRPARCPGTOFO"),
          column(terms, "IDUTDIAPGTFO")};
}

std::vector<TermDayRow> QueryLookUps::termDays(const QString& supplierCode) {
  sup::TADOIBQuery& days = *queries_.qryPrazoForn;
  lookUp(days, "P_CDFORNECED", supplierCode);
  std::vector<TermDayRow> rows;
  // An empty result is a valid answer: the rules then write one blank term line for payment kind
  // "V".
  if (days.IsEmpty()) return rows;
  for (days.First(); !days.Eof(); days.Next()) {
    rows.push_back({column(days, "NRDIASPGTOFO"), days.FieldByName(QStringLiteral("VRPERCPGTOFO")).AsFloat()});
  }
  return rows;
}

std::optional<QString> QueryLookUps::product(const QString& productKey) {
  sup::TADOIBQuery& product = *queries_.qryProduto;
  // Comes before the choice of path, so both ways of reading the product run within the read
  // batches. endProductLookUps closes them once the rows are over.
  batches_.beforeLookUp();
  // Where the direct statement is usable, qryProduto itself is not opened; otherwise the same text
  // runs through the component with the same outcome, the stored code or nothing.
  if (products_.usable()) return products_.firstColumn(productKey);
  lookUp(product, "CDARVPROD", productKey);
  if (product.IsEmpty()) return std::nullopt;
  return column(product, "CDARVPROD");
}

// The rules keep each answer, including a missing brand, by code: 1000 product rows naming 3
// brands lead to 3 calls here, against one product() call per row.
std::optional<QString> QueryLookUps::brandName(const QString& brandCode) {
  sup::TADOIBQuery& brand = *queries_.qryMarca;
  batches_.beforeLookUp();
  lookUp(brand, "MARCA", brandCode);
  if (brand.IsEmpty()) return std::nullopt;
  return column(brand, "NMMARCA");
}

}  // namespace sup03300
