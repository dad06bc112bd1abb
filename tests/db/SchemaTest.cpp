// Creating and upgrading the purchasing database on real SQLite and PostgreSQL databases.

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "platform/core/Exceptions.h"
#include "platform/data/DatabaseSchema.h"
#include "tests/support/QtCoreTestApp.h"
#include "tests/support/data/TestDatabase.h"

namespace sup::test {
namespace {

// Each test takes the engine from its parameter and runs against a database of its own on SQLite
// and again on PostgreSQL. Some start from a database with no schema and upgrade it, the others
// from one already at the latest version and holding rows. The upgrade is judged by its return
// value, the version recorded afterwards and the tables and rows then found. Where a test needs
// versions that do not exist yet, it appends steps to the built-in list and passes that list to
// the upgrade.
class SchemaTest : public ::testing::TestWithParam<Engine> {};

// Every table and column that the screen's queries name.
TEST_P(SchemaTest, CreatesEveryTableAndColumnTheQueriesName) {
  EmptyDatabase empty(GetParam());
  QSqlDatabase db = empty.connection();
  EXPECT_EQ(schemaVersion(db), 0);
  // The return value is the number of steps run, not the version reached. From version 0 the two
  // are equal only while versions count up from 1 without a gap.
  EXPECT_EQ(upgradeSchema(db), latestSchemaVersion());
  EXPECT_EQ(schemaVersion(db), latestSchemaVersion());

  const std::pair<const char*, const char*> tables[] = {
      {"FILIAL", "CDFILIAL, NMFILIAL, CDFILCENTCMP"},
      {"REGIAO", "CDREGIAO, NMREGIAO"},
      {"OPERADOR", "CDOPERADOR, NMOPERADOR"},
      {"FORNECEDOR",
       "CDFORNECED, NMRAZSOCFORN, NMFANTFORN, NRINSJURFORN, IDTPFRETFORN, IDTPDESCFORN, "
       "VRPEDESCFORN, IDTPFORPGTFO, CDFORMPGTO, NRDIAPGFIXFO, NRPARCPGTOFO, IDUTDIAPGTFO"},
      {"FORMPGTO", "CDFORMPGTO, NMFORMPGTO"},
      {"PRAZOPGTFORN", "CDFORNECED, NRDIASPGTOFO, VRPERCPGTOFO"},
      {"PRODUTO", "CDARVPROD, NMPRODUTO"},
      {"MARCA", "CDMARCA, NMMARCA"},
      {"SCHEMAVERSION", "NRVERSAO, DSVERSAO"},
  };
  for (const auto& [table, columns] : tables) {
    QSqlQuery query(db);
    // WHERE 1 = 0 fetches nothing, yet the engine must still resolve each name, so a missing table
    // or column fails even when the table is empty.
    EXPECT_TRUE(
        query.exec(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(QLatin1String(columns), QLatin1String(table))))
        << table << ": " << query.lastError().text().toStdString();
  }
}

TEST_P(SchemaTest, UpgradingAnUpToDateDatabaseChangesNothing) {
  TestDatabase db(GetParam());
  QSqlDatabase connection = db.connection();
  EXPECT_EQ(upgradeSchema(connection), 0);
  EXPECT_EQ(schemaVersion(connection), latestSchemaVersion());
  // The row count shows that the second upgrade neither lost the supplier rows nor inserted them
  // again.
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM FORNECEDOR")), u"5");
}

TEST_P(SchemaTest, KeysAreEnforced) {
  TestDatabase db(GetParam());
  // In order: a branch code already taken, terms for an unknown supplier, a repeated term for a
  // known one, an unknown payment form, a missing supplier name, deleting a payment form still in
  // use, and a NULL key. SQLite needs care twice: it checks foreign keys only on connections that
  // turn them on, and it lets NULL into a non-integer primary key unless the column is NOT NULL.
  const char* const refused[] = {
      "INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0001', 'OUTRA MATRIZ')",
      "INSERT INTO PRAZOPGTFORN (CDFORNECED, NRDIASPGTOFO, VRPERCPGTOFO) VALUES ('999999', 30, 100)",
      "INSERT INTO PRAZOPGTFORN (CDFORNECED, NRDIASPGTOFO, VRPERCPGTOFO) VALUES ('000123', 30, 10)",
      "INSERT INTO FORNECEDOR (CDFORNECED, NMRAZSOCFORN, NRINSJURFORN, CDFORMPGTO) VALUES ('9', 'X', '1', '99')",
      "INSERT INTO FORNECEDOR (CDFORNECED, NRINSJURFORN) VALUES ('9', '1')",
      "DELETE FROM FORMPGTO WHERE CDFORMPGTO = '01'",
      "INSERT INTO MARCA (CDMARCA, NMMARCA) VALUES (NULL, 'SEM CODIGO')",
  };
  // The inserts after this loop must succeed, which rules out refusals with a shared cause, such
  // as a PostgreSQL transaction left aborted by the first error.
  for (const char* statement : refused) {
    QSqlQuery query(db.connection());
    EXPECT_FALSE(query.exec(QString::fromLatin1(statement))) << statement;
  }
  // A central purchasing branch need not be registered.
  EXPECT_NO_THROW(
      db.exec(QStringLiteral("INSERT INTO FILIAL (CDFILIAL, NMFILIAL, CDFILCENTCMP) VALUES ('0010', 'NOVA', '0099')")));
  // Two suppliers may share a registration number.
  EXPECT_NO_THROW(
      db.exec(QStringLiteral("INSERT INTO FORNECEDOR (CDFORNECED, NMRAZSOCFORN, NRINSJURFORN) VALUES ('000999', "
                             "'FILIAL DO EXEMPLO', '12345678000199')")));
}

// Appends in the order given, so callers list versions ascending from the latest built-in one. The
// last step given is then steps.last(), which the failure test relies on.
QList<SchemaStep> stepsWith(std::initializer_list<SchemaStep> later) {
  QList<SchemaStep> steps = builtInSchemaSteps();
  for (const SchemaStep& step : later) steps.append(step);
  return steps;
}

// The version is padded to three digits, so 8 gives "upgrade/008-teste.sql". The script is used as
// it stands and has to record its own version in SCHEMAVERSION.
SchemaStep step(int version, const QString& script) {
  return {version, QStringLiteral("upgrade/%1-teste.sql").arg(version, 3, 10, QLatin1Char('0')), script};
}

TEST_P(SchemaTest, UpgradesAnOlderDatabaseInPlace) {
  TestDatabase db(GetParam());
  QSqlDatabase connection = db.connection();
  // Counting from the latest version keeps the added steps above the built-in ones when more of
  // those are written.
  const int base = latestSchemaVersion();
  const QList<SchemaStep> steps = stepsWith({
      step(base + 1, QStringLiteral("CREATE TABLE LOTEIMPORT (NRLOTE INTEGER NOT NULL, CDFORNECED VARCHAR(21), "
                                    "CONSTRAINT PK_LOTEIMPORT PRIMARY KEY (NRLOTE));\n"
                                    "INSERT INTO LOTEIMPORT (NRLOTE, CDFORNECED) SELECT 1, CDFORNECED FROM FORNECEDOR "
                                    "WHERE CDFORNECED = '000123';\n"
                                    "INSERT INTO SCHEMAVERSION (NRVERSAO, DSVERSAO) VALUES (%1, 'lotes');")
                         .arg(base + 1)),
      step(base + 2, QStringLiteral("ALTER TABLE MARCA ADD DSMARCA VARCHAR(40);\n"
                                    "INSERT INTO SCHEMAVERSION (NRVERSAO, DSVERSAO) VALUES (%1, 'marcas');")
                         .arg(base + 2)),
  });
  // Only the two added steps run, as the built-in ones are not above the version already recorded.
  EXPECT_EQ(upgradeSchema(connection, steps), 2);
  EXPECT_EQ(schemaVersion(connection), base + 2);
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT CDFORNECED FROM LOTEIMPORT")), u"000123");
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM MARCA WHERE DSMARCA IS NULL")), u"4");
  EXPECT_EQ(upgradeSchema(connection, steps), 0) << "each step runs once";
}

TEST_P(SchemaTest, FailedUpgradeLeavesTheLastVersionAppliedWhole) {
  TestDatabase db(GetParam());
  QSqlDatabase connection = db.connection();
  const int base = latestSchemaVersion();
  struct Case {
    const char* what;
    QString failingScript;
  };
  // The first script creates METADE before its bad INSERT, so there is something to undo. In the
  // second each statement is valid, and only the missing SCHEMAVERSION row makes the step fail.
  const Case cases[] = {
      {"a statement fails",
       QStringLiteral("CREATE TABLE METADE (CDX VARCHAR(3));\nINSERT INTO TABELA_QUE_NAO_EXISTE VALUES (1);\n"
                      "INSERT INTO SCHEMAVERSION (NRVERSAO, DSVERSAO) VALUES (%1, 'x');")
           .arg(base + 2)},
      {"the version is not recorded", QStringLiteral("CREATE TABLE METADE (CDX VARCHAR(3));")},
  };
  // Both cases share one database. The second round finds base + 1 applied and runs only the
  // failing step; a METADE left by the first round would make its CREATE TABLE fail for the wrong
  // reason.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QList<SchemaStep> steps = stepsWith({
        step(base + 1, QStringLiteral("CREATE TABLE INTEIRA (CDX VARCHAR(3));\n"
                                      "INSERT INTO SCHEMAVERSION (NRVERSAO, DSVERSAO) VALUES (%1, 'ok');")
                           .arg(base + 1)),
        step(base + 2, c.failingScript),
    });
    try {
      upgradeSchema(connection, steps);
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(e.message().contains(steps.last().name)) << e.what();
    }
    EXPECT_EQ(schemaVersion(connection), base + 1);
    QSqlQuery probe(connection);
    // The SELECT that must fail comes first: inside a transaction still open, PostgreSQL would
    // then refuse the next one too.
    EXPECT_FALSE(probe.exec(QStringLiteral("SELECT CDX FROM METADE"))) << "the failed step is undone";
    EXPECT_TRUE(probe.exec(QStringLiteral("SELECT CDX FROM INTEIRA")));
  }
}

// The upgrade that brings back the keys of a quotation's rows lists the rows it cannot keep
// and leaves the version before whole; once they are gone it goes through, and its triggers
// (SQLite) and keys refuse an orphan on the client's connection too.
TEST_P(SchemaTest, TheQuotationKeysUpgradeRefusesOrphansListingThem) {
  EmptyDatabase empty(GetParam());
  QSqlDatabase db = empty.connection();
  const QList<SchemaStep> steps = builtInSchemaSteps();
  constexpr int kQuotationKeys = 7;
  ASSERT_GE(steps.size(), kQuotationKeys);
  // Takes the steps at positions 0 to 5, which are versions 1 to 6, and stops just before the one
  // under test.
  upgradeSchema(db, steps.mid(0, kQuotationKeys - 1));
  ASSERT_EQ(schemaVersion(db), kQuotationKeys - 1);
  QSqlQuery insert(db);
  // Version 6 still accepts this row. It breaks three references at once, to the quotation, the
  // product and the brand, hence the three lines expected below.
  ASSERT_TRUE(
      insert.exec(QStringLiteral("INSERT INTO ITCOTACAOFORN VALUES (5, 1, 'SEMCADASTRO', 'M', '1.000', "
                                 "'2024-03-01', '2024-03-31', '2.50000')")))
      << insert.lastError().text().toStdString();
  try {
    upgradeSchema(db);
    ADD_FAILURE() << "the upgrade went through";
  } catch (const EDatabaseError& e) {
    const QString text = e.message();
    EXPECT_TRUE(text.contains(QStringLiteral("não foi atualizado para a versão 7 e continua na versão 6"))) << e.what();
    for (const char* line : {"ITCOTACAOFORN NRCOTACAO 5 NRITEM 1: a cotação não existe em COTACAOFORN",
                             "ITCOTACAOFORN NRCOTACAO 5 NRITEM 1: o produto SEMCADASTRO não existe em PRODUTO",
                             "ITCOTACAOFORN NRCOTACAO 5 NRITEM 1: a marca M não existe em MARCA"})
      EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << e.what();
  }
  EXPECT_EQ(schemaVersion(db), kQuotationKeys - 1);

  QSqlQuery mend(db);
  ASSERT_TRUE(mend.exec(QStringLiteral("DELETE FROM ITCOTACAOFORN")));
  upgradeSchema(db);
  EXPECT_EQ(schemaVersion(db), latestSchemaVersion());
  QSqlQuery orphan(db);
  // Quotation 5 was never registered, so a note on it is an orphan, in a different table from the
  // one mended above.
  EXPECT_FALSE(orphan.exec(QStringLiteral("INSERT INTO OBSCOTACAO VALUES (5, 1, 'SEM COTACAO')")));
}

TEST_P(SchemaTest, NvlstrGivesItsFirstArgumentUnlessItIsNull) {
  TestDatabase db(GetParam());
  struct Case {
    const char* expression;
    const char* expected;  // nullptr: NULL
  };
  const Case cases[] = {
      {"NVLSTR('a', 'b')", "a"},       {"NVLSTR(NULL, 'b')", "b"},
      {"NVLSTR('', 'b')", ""},  // an empty text is not NULL
      {"NVLSTR(NULL, NULL)", nullptr}, {"NVLSTR(CDFILCENTCMP, CDFILIAL)", "0001"},
  };
  for (const Case& c : cases) {
    QSqlQuery query(db.connection());
    ASSERT_TRUE(
        query.exec(QStringLiteral("SELECT %1 FROM FILIAL WHERE CDFILIAL = '0001'").arg(QLatin1String(c.expression))) &&
        query.next())
        << c.expression << ": " << query.lastError().text().toStdString();
    // A NULL read as text comes out as an empty string, so it has to be asked for with isNull.
    if (c.expected == nullptr) {
      EXPECT_TRUE(query.value(0).isNull()) << c.expression;
    } else {
      EXPECT_EQ(query.value(0).toString(), QString::fromLatin1(c.expected)) << c.expression;
    }
  }
}

// Without this the parameterised tests would have no engine to run on; engineTestName supplies the
// suffix that tells the runs apart.
INSTANTIATE_TEST_SUITE_P(Engines, SchemaTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineTestName);

}  // namespace
}  // namespace sup::test
