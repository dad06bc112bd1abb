// The demo data as the conversion's look-ups read it, on SQLite and on PostgreSQL.

#include <gtest/gtest.h>

#include "platform/data/ADOIBQuery.h"
#include "tests/support/QtCoreTestApp.h"
#include "tests/support/data/TestDatabase.h"

namespace sup::test {
namespace {

// The LEFT JOIN keeps a supplier that has no payment form: 000126 still yields its row, with code
// and name empty. An inner join would return nothing for it, and its payment kind would be lost.
const QString kTipoForn = QStringLiteral(
    "SELECT FORN.IDTPFRETFORN, FORN.IDTPDESCFORN, FORN.VRPEDESCFORN, FORN.IDTPFORPGTFO, FORN.CDFORMPGTO, "
    "FORN.NRDIAPGFIXFO, FORN.NRPARCPGTOFO, FPG.NMFORMPGTO, FORN.IDUTDIAPGTFO FROM FORNECEDOR FORN "
    "LEFT JOIN FORMPGTO FPG ON (FPG.CDFORMPGTO = FORN.CDFORMPGTO) WHERE FORN.CDFORNECED = :P_CDFORNECED");

// One query and the rows it must give. The fields are read by name and may be fewer than the query
// selects; an empty list of rows means the key must not be found.
struct Lookup {
  const char* what;
  QString sql;
  const char* param;  // nullptr: none
  const char* value;
  QStringList fields;
  QList<QStringList> rows;  // each row's fields as text
};

// The parameter is the database engine, so each test body runs once on every engine listed at the
// end and must give the same result there.
class DemoDataTest : public ::testing::TestWithParam<Engine> {};

TEST_P(DemoDataTest, LookupsFindTheDemoRows) {
  TestDatabase db(GetParam());
  // Codes are text, not numbers: "12" does not find region "012", and "001234" does not find
  // product "1001234". For the same reason payment form "3" sorts after "02". Empty strings in the
  // expected rows stand for columns without a value, such as the fixed day of a supplier that pays
  // by terms.
  const Lookup lookups[] = {
      {"region",
       QStringLiteral("SELECT CDREGIAO FROM REGIAO WHERE CDREGIAO = :CDREGIAO"),
       "CDREGIAO",
       "012",
       {"CDREGIAO"},
       {{"012"}}},
      {"unknown region",
       QStringLiteral("SELECT CDREGIAO FROM REGIAO WHERE CDREGIAO = :CDREGIAO"),
       "CDREGIAO",
       "12",
       {"CDREGIAO"},
       {}},
      {"buyer",
       QStringLiteral("SELECT CDOPERADOR FROM OPERADOR WHERE CDOPERADOR = :CDOPERADOR"),
       "CDOPERADOR",
       "COMPRAS01",
       {"CDOPERADOR"},
       {{"COMPRAS01"}}},
      {"supplier by registration",
       QStringLiteral("SELECT CDFORNECED, NMRAZSOCFORN FROM FORNECEDOR WHERE NRINSJURFORN = :FORNECEDOR"),
       "FORNECEDOR",
       "12345678000199",
       {"CDFORNECED", "NMRAZSOCFORN"},
       {{"000123", "FORNECEDORA EXEMPLO LTDA"}}},
      {"payment forms in code order",
       QStringLiteral("SELECT CDFORMPGTO, NMFORMPGTO FROM FORMPGTO ORDER BY CDFORMPGTO"),
       nullptr,
       nullptr,
       {"CDFORMPGTO", "NMFORMPGTO"},
       {{"01", "BOLETO"}, {"02", "DEPOSITO BANCARIO"}, {"3", "CARTEIRA"}}},
      {"terms supplier",
       kTipoForn,
       "P_CDFORNECED",
       "000123",
       {"IDTPFRETFORN", "IDTPFORPGTFO", "CDFORMPGTO", "NMFORMPGTO", "NRDIAPGFIXFO", "NRPARCPGTOFO", "IDUTDIAPGTFO"},
       {{"C", "V", "01", "BOLETO", "", "", ""}}},
      {"fixed-day supplier",
       kTipoForn,
       "P_CDFORNECED",
       "000124",
       {"IDTPFRETFORN", "IDTPFORPGTFO", "CDFORMPGTO", "NMFORMPGTO", "NRDIAPGFIXFO", "NRPARCPGTOFO", "IDUTDIAPGTFO"},
       {{"F", "F", "3", "CARTEIRA", "5", "2", ""}}},
      {"cash supplier without payment form",
       kTipoForn,
       "P_CDFORNECED",
       "000126",
       {"IDTPFORPGTFO", "CDFORMPGTO", "NMFORMPGTO"},
       {{"A", "", ""}}},
      {"terms in order of days",
       QStringLiteral(
           "SELECT CDFORNECED, NRDIASPGTOFO, VRPERCPGTOFO FROM PRAZOPGTFORN WHERE (CDFORNECED = :P_CDFORNECED) "
           "ORDER BY NRDIASPGTOFO"),
       "P_CDFORNECED",
       "000123",
       {"NRDIASPGTOFO"},
       {{"30"}, {"60"}}},
      {"terms supplier without terms",
       QStringLiteral(
           "SELECT CDFORNECED, NRDIASPGTOFO, VRPERCPGTOFO FROM PRAZOPGTFORN WHERE (CDFORNECED = :P_CDFORNECED) "
           "ORDER BY NRDIASPGTOFO"),
       "P_CDFORNECED",
       "000125",
       {"NRDIASPGTOFO"},
       {}},
      {"product",
       QStringLiteral("SELECT CDARVPROD FROM PRODUTO WHERE CDARVPROD = :CDARVPROD"),
       "CDARVPROD",
       "1001234",
       {"CDARVPROD"},
       {{"1001234"}}},
      {"product key without its first digit",
       QStringLiteral("SELECT CDARVPROD FROM PRODUTO WHERE CDARVPROD = :CDARVPROD"),
       "CDARVPROD",
       "001234",
       {"CDARVPROD"},
       {}},
      {"brand",
       QStringLiteral("SELECT CDMARCA, NMMARCA FROM MARCA WHERE CDMARCA = :MARCA"),
       "MARCA",
       "00012",
       {"NMMARCA"},
       {{"FIXAFORTE"}}},
  };
  TADOIBQuery q(nullptr, QStringLiteral("qryDemo"));
  // The query uses the module owned by db. Since db is declared first, it is destroyed last and
  // the module outlives the query.
  q.setDataModule(&db.module());
  for (const Lookup& lookup : lookups) {
    SCOPED_TRACE(lookup.what);
    // One query object serves all look-ups, so the previous result is closed before the statement
    // changes. In the first round nothing is open yet.
    q.Close();
    q.SQL = QStringList{lookup.sql};
    if (lookup.param != nullptr)
      q.ParamByName(QString::fromLatin1(lookup.param)).setAsString(QString::fromLatin1(lookup.value));
    q.Open();
    QList<QStringList> rows;
    for (q.First(); !q.Eof(); q.Next()) {
      QStringList row;
      for (const QString& field : lookup.fields) row << q.FieldByName(field).AsString();
      rows << row;
    }
    // Compares number, order and content of the rows at once, which is why the queries that can
    // return several rows have an ORDER BY.
    EXPECT_EQ(rows, lookup.rows);
  }
}

// The look-ups above compare text and leave the percentage out; here it is read as a number. The
// two terms of supplier 000123 must add up to exactly 100 on either engine.
TEST_P(DemoDataTest, TermPercentagesReadAsNumbers) {
  TestDatabase db(GetParam());
  TADOIBQuery q(nullptr, QStringLiteral("qryPrazoForn"));
  q.setDataModule(&db.module());
  q.SQL = QStringList{
      QStringLiteral("SELECT NRDIASPGTOFO, VRPERCPGTOFO FROM PRAZOPGTFORN WHERE CDFORNECED = :P_CDFORNECED")};
  q.ParamByName(QStringLiteral("P_CDFORNECED")).setAsString(QStringLiteral("000123"));
  q.Open();
  double total = 0;
  // Starts from the row that Open() leaves current. The sum does not depend on the order of the
  // rows, so the query needs no ORDER BY.
  for (; !q.Eof(); q.Next()) total += q.FieldByName(QStringLiteral("VRPERCPGTOFO")).AsFloat();
  EXPECT_DOUBLE_EQ(total, 100.0);
}

// Two tests on two engines make four runs; engineTestName supplies the suffix that tells them
// apart in the test output.
INSTANTIATE_TEST_SUITE_P(Engines, DemoDataTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineTestName);

}  // namespace
}  // namespace sup::test
