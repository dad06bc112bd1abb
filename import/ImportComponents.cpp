// The components of the import run, created with the screen and owned by it: the central
// purchasing branch query and the error rows of the import service.
#include "import/ImportComponents.h"

#include "platform/data/ADOIBQuery.h"
#include "platform/dataset/ClientDataSet.h"

namespace sup03300 {
namespace {

// The lines of the central purchasing branch query; a dialect's text differs in lines 2 and 9.
QStringList centralBranchText(const QString& line2, const QString& line9) {
  return {
      QStringLiteral("SELECT"),
      line2,
      QStringLiteral("  FIL.NMFILIAL        AS NMFILIAL_CENTRAL"),
      QStringLiteral("FROM"),
      QStringLiteral("  FILIAL FIL,"),
      QStringLiteral("  FILIAL"),
      QStringLiteral("WHERE"),
      QStringLiteral("  FILIAL.CDFILIAL = :P_CDFILIAL      AND"),
      line9,
  };
}

}  // namespace

sup::TADOIBQuery* createCentralBranchQuery(QObject* owner) {
  // The branch's central purchasing branch: its CDFILCENTCMP, or the branch itself where that
  // is null; a row comes back only when that branch exists.
  auto* qryCentralCmp = new sup::TADOIBQuery(owner, QStringLiteral("qryCentralCmp"));
  qryCentralCmp->SQL = centralBranchText(
      QStringLiteral("  CAST(NVLSTR(FILIAL.CDFILCENTCMP, FILIAL.CDFILIAL) AS VARCHAR(4)) AS CDFILIAL,"),
      QStringLiteral("  NVLSTR(FILIAL.CDFILCENTCMP, FILIAL.CDFILIAL) = FIL.CDFILIAL "));
  qryCentralCmp->SQL_ORACLE =
      centralBranchText(QStringLiteral("  NVL(FILIAL.CDFILCENTCMP, FILIAL.CDFILIAL) AS CDFILIAL,"),
                        QStringLiteral("  NVL(FILIAL.CDFILCENTCMP, FILIAL.CDFILIAL) = FIL.CDFILIAL"));
  qryCentralCmp->SQL_MSSQL =
      centralBranchText(QStringLiteral("  ISNULL(FILIAL.CDFILCENTCMP, FILIAL.CDFILIAL) AS CDFILIAL,"),
                        QStringLiteral("  ISNULL(FILIAL.CDFILCENTCMP, FILIAL.CDFILIAL) = FIL.CDFILIAL"));
  qryCentralCmp->SQL_IB = centralBranchText(
      QStringLiteral("  CAST(NVLSTR(FILIAL.CDFILCENTCMP, FILIAL.CDFILIAL) AS VARCHAR(4)) AS CDFILIAL,"),
      QStringLiteral("  NVLSTR(FILIAL.CDFILCENTCMP, FILIAL.CDFILIAL) = FIL.CDFILIAL"));
  qryCentralCmp->AddStringField(QStringLiteral("CDFILIAL"), 2000);
  qryCentralCmp->AddStringField(QStringLiteral("NMFILIAL_CENTRAL"), 30);
  return qryCentralCmp;
}

sup::TClientDataSet* createErrorRows(QObject* owner) {
  // The error rows of the latest reply of the import service, in the reply's order.
  auto* cdsErro = new sup::TClientDataSet(owner);
  cdsErro->setObjectName(QStringLiteral("cdsErro"));
  cdsErro->AddStringField(QStringLiteral("CDARVPROD"), 20);
  cdsErro->AddStringField(QStringLiteral("NMPRODUTO"), 50);
  cdsErro->AddStringField(QStringLiteral("CDMARCA"), 5);
  cdsErro->AddStringField(QStringLiteral("NMMARCA"), 20);
  cdsErro->AddStringField(QStringLiteral("NRINSJURFORN"), 20);
  cdsErro->AddStringField(QStringLiteral("NMFANTFORN"), 40);
  cdsErro->AddStringField(QStringLiteral("DSERRO"), 20);
  cdsErro->AddStringField(QStringLiteral("CDREGIAO"), 3);
  return cdsErro;
}

}  // namespace sup03300
