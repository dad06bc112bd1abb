// The components of the spreadsheet conversion: the spreadsheet query and the look-ups on
// the host's database connection. Each look-up is prepared on its first use and reused
// for every later one with its parameter's new value.
#include "platform/data/TADOIBQuery.h"
#include "platform/workbook/WorkbookQuery.h"
#include "shell/Cli_sup03300.h"

namespace {

sup::TADOIBQuery* lookUp(QObject* owner, const char* name, const QStringList& statement) {
  auto* query = new sup::TADOIBQuery(owner, QLatin1String(name));
  query->SQL = statement;
  return query;
}

}  // namespace

void TfrmImpPedCol::createConversionComponents() {
  adqImportPlan = new sup::TWorkbookQuery(this, QStringLiteral("adqImportPlan"));
  adqImportPlan->SQL = QStringLiteral("SELECT * FROM [Sheet1$]");

  qryRegiao = lookUp(this, "qryRegiao",
                     {QStringLiteral("SELECT CDREGIAO"), QStringLiteral("FROM REGIAO"),
                      QStringLiteral("WHERE CDREGIAO = :CDREGIAO")});

  qryOperador = lookUp(this, "qryOperador",
                       {QStringLiteral("SELECT CDOPERADOR"), QStringLiteral("FROM OPERADOR"),
                        QStringLiteral("WHERE CDOPERADOR = :CDOPERADOR")});

  qryFornecedor = lookUp(this, "qryFornecedor",
                         {QStringLiteral("SELECT CDFORNECED, NMRAZSOCFORN"), QStringLiteral("FROM FORNECEDOR"),
                          QStringLiteral("WHERE NRINSJURFORN = :FORNECEDOR")});
  qryFornecedor->AddStringField(QStringLiteral("CDFORNECED"), 21);
  qryFornecedor->AddStringField(QStringLiteral("NMRAZSOCFORN"), 50);

  qryFormPgto = lookUp(this, "qryFormPgto",
                       {QStringLiteral("SELECT CDFORMPGTO, NMFORMPGTO"), QStringLiteral("FROM FORMPGTO"),
                        QStringLiteral("ORDER BY CDFORMPGTO")});
  qryFormPgto->AddStringField(QStringLiteral("CDFORMPGTO"), 2);
  qryFormPgto->AddStringField(QStringLiteral("NMFORMPGTO"), 30);

  // SQL Server and InterBase run the default text; Oracle has its own outer join.
  qryTipoForn = lookUp(this, "qryTipoForn",
                       {QStringLiteral("SELECT FORN.IDTPFRETFORN, FORN.IDTPDESCFORN, FORN.VRPEDESCFORN,"),
                        QStringLiteral("       FORN.IDTPFORPGTFO, FORN.CDFORMPGTO, FORN.NRDIAPGFIXFO,"),
                        QStringLiteral("       FORN.NRPARCPGTOFO, FPG.NMFORMPGTO, FORN.IDUTDIAPGTFO"),
                        QStringLiteral("FROM FORNECEDOR FORN"),
                        QStringLiteral("LEFT JOIN FORMPGTO FPG ON (FPG.CDFORMPGTO = FORN.CDFORMPGTO)"),
                        QStringLiteral("WHERE FORN.CDFORNECED = :P_CDFORNECED")});
  qryTipoForn->SQL_ORACLE = {QStringLiteral("SELECT FORN.IDTPFRETFORN, FORN.IDTPDESCFORN, FORN.VRPEDESCFORN,"),
                             QStringLiteral("       FORN.IDTPFORPGTFO, FORN.CDFORMPGTO, FORN.NRDIAPGFIXFO,"),
                             QStringLiteral("       FORN.NRPARCPGTOFO, FPG.NMFORMPGTO, FORN.IDUTDIAPGTFO"),
                             QStringLiteral("FROM FORNECEDOR FORN, FORMPGTO FPG"),
                             QStringLiteral("WHERE (FORN.CDFORMPGTO = FPG.CDFORMPGTO(+))"),
                             QStringLiteral("  AND (FORN.CDFORNECED = :P_CDFORNECED)")};

  qryPrazoForn = lookUp(this, "qryPrazoForn",
                        {QStringLiteral("SELECT CDFORNECED, NRDIASPGTOFO, VRPERCPGTOFO"),
                         QStringLiteral("FROM PRAZOPGTFORN"), QStringLiteral("WHERE (CDFORNECED = :P_CDFORNECED)"),
                         QStringLiteral("ORDER BY NRDIASPGTOFO")});

  qryProduto = lookUp(this, "qryProduto",
                      {QStringLiteral("SELECT CDARVPROD"), QStringLiteral("FROM PRODUTO"),
                       QStringLiteral("WHERE CDARVPROD = :CDARVPROD")});

  qryMarca = lookUp(this, "qryMarca",
                    {QStringLiteral("SELECT CDMARCA, NMMARCA"), QStringLiteral("FROM MARCA"),
                     QStringLiteral("WHERE CDMARCA = :MARCA")});
  qryMarca->AddStringField(QStringLiteral("CDMARCA"), 5);
  qryMarca->AddStringField(QStringLiteral("NMMARCA"), 12);
}
