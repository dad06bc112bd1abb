// The later schema versions upgrade a version 1 database in place, on SQLite and PostgreSQL,
// keeping its rows; servers starting together upgrade it once. Version 7 brings a database
// that the version 4 service filled back to a row per note, numbers and keys, or refuses,
// listing the rows it cannot keep.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "server/EmbeddedSql.h"
#include "server/Schema.h"
#include "tests/server/support/QuotationText.h"
#include "tests/server/support/TestServer.h"

namespace appserver::test {
namespace {

// Returns a view into the embedded text, so nothing is copied. An unknown name throws, because an
// empty script would run without effect and hide the mistake.
std::string_view script(std::string_view name) {
  for (const EmbeddedSql& s : embeddedSql())
    if (s.name == name) return s.text;
  throw std::runtime_error("no script " + std::string(name));
}

// A database as version 1 left it, with a few rows of its own.
void makeVersionOne(const TestDatabase& database) {
  auto c = database.connect();
  c->script(script("schema.sql"));
  if (c->dialect() == db::Dialect::Postgres) c->script(script("postgres/functions.sql"));
  // Later tests count these rows to see that an upgrade kept them. The values go by position, so
  // they fit the columns as version 1 has them.
  c->script(
      "INSERT INTO REGIAO VALUES ('077', 'REGIAO ANTIGA');"
      "INSERT INTO FILIAL VALUES ('0077', 'FILIAL ANTIGA', NULL);");
}

class Schema : public ::testing::TestWithParam<Engine> {};

TEST_P(Schema, UpgradesVersionOneInPlace) {
  TestDatabase database(GetParam(), 0, false);
  makeVersionOne(database);
  auto c = database.connect();
  ASSERT_EQ(schema::currentVersion(*c), 1);

  schema::upgrade(*c);
  EXPECT_EQ(schema::requiredVersion(), 8);
  EXPECT_EQ(schema::currentVersion(*c), schema::requiredVersion());
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM SCHEMAVERSION"), schema::requiredVersion());
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM REGIAO"), 1);
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM FILIAL"), 1);
  for (const char* table :
       {"REGIAOFORN", "PRODFORN", "PRODMARCA", "COTACAOFORN", "ITCOTACAOFORN", "PRAZOCOTACAO", "OBSCOTACAO"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(database.number(std::string("SELECT COUNT(*) FROM ") + table), 0);
  }

  schema::upgrade(*c);  // at the newest version already: nothing to do
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM SCHEMAVERSION"), schema::requiredVersion());

  // A server started on the upgraded database runs the service.
  database.loadRegister(0);
  InProcessServer server(testSettings(database.location()));
  RpcClient client(server.url());
  EXPECT_TRUE(client.importQuotation("0001", "not a quotation").contains("value"));
}

// Versions 3 to 5 keep the quotations of version 2: their numbers, the tables' primary keys.
TEST_P(Schema, LaterVersionsKeepTheQuotationsOfVersionTwo) {
  TestDatabase database(GetParam(), 0, false);
  makeVersionOne(database);
  auto c = database.connect();
  c->script(script("upgrade/002-cotacoes.sql"));
  if (c->dialect() == db::Dialect::Postgres) c->script(script("postgres/functions.sql"));
  c->script(
      "INSERT INTO OPERADOR VALUES ('C1', 'COMPRADOR');"
      "INSERT INTO FORNECEDOR (CDFORNECED, NMRAZSOCFORN, NRINSJURFORN) VALUES ('F1', 'FORNECEDOR', '1');"
      "INSERT INTO PRODUTO VALUES ('P1', 'PRODUTO');"
      "INSERT INTO MARCA VALUES ('M1', 'MARCA');"
      "INSERT INTO COTACAOFORN (NRCOTACAO, CDFILIAL, CDFORNECED, CDREGIAO, CDOPERADOR, DTINIVALCOT, "
      "DTFINVALCOT, IDPLANILHA, DSHASHTEXTO, DTIMPORTACAO, NRITENS) VALUES (1, '0077', 'F1', '077', 'C1', "
      "'2024-01-01', '2024-01-31', 'N', 'h', '2024-01-01T00:00:00Z', 1);"
      "INSERT INTO ITCOTACAOFORN VALUES (1, 1, 'P1', 'M1', 2.5, '2024-01-01', '2024-01-31', 12.5);"
      "INSERT INTO PRAZOCOTACAO VALUES (1, 1, 30, 50);"
      "INSERT INTO OBSCOTACAO VALUES (1, 1, 'NOTA');");
  ASSERT_EQ(schema::currentVersion(*c), 2);
  schema::upgrade(*c);
  EXPECT_EQ(schema::currentVersion(*c), schema::requiredVersion());
  EXPECT_EQ(c->query("SELECT NRCOTACAO, NRITEM, CDARVPROD, CDMARCA, CAST(QTITEM * 1000 AS INTEGER), "
                     "CAST(VRUNITARIO * 100000 AS INTEGER) FROM ITCOTACAOFORN"),
            (db::Rows{{"1", "1", "P1", "M1", "2500", "1250000"}}));
  EXPECT_EQ(c->query("SELECT NRDIASPGTO, CAST(VRPERCPGTO AS INTEGER) FROM PRAZOCOTACAO"), (db::Rows{{"30", "50"}}));
  EXPECT_EQ(c->query("SELECT NRSEQ, DSOBSCOT FROM OBSCOTACAO"), (db::Rows{{"1", "NOTA"}}));
  // The tables keep their primary keys.
  EXPECT_THROW(c->script("INSERT INTO PRAZOCOTACAO VALUES (1, 1, 60, 50.00)"), db::Error);
  EXPECT_THROW(c->script("INSERT INTO ITCOTACAOFORN VALUES (1, 1, 'P1', 'M1', 1.000, 'a', 'b', 1.00000)"), db::Error);
  EXPECT_THROW(c->script("INSERT INTO OBSCOTACAO VALUES (1, 1, 'OUTRA')"), db::Error);
}

TEST_P(Schema, ServersStartingTogetherUpgradeOnce) {
  TestDatabase database(GetParam(), 0, false);
  makeVersionOne(database);
  std::vector<std::thread> starters;
  // Atomic because the starting threads may count at the same time.
  std::atomic<int> failures{0};
  for (int i = 0; i < 4; ++i) {
    starters.emplace_back([&] {
      // An exception that left a thread's function would end the whole test program, so it is
      // caught and counted.
      try {
        // Constructing the server is enough to bring the database up to date; it is destroyed
        // again at once.
        AppServer server(testSettings(database.location(), 1));
      } catch (const std::exception&) {
        ++failures;
      }
    });
  }
  // The threads use the database and the counter by reference, so they must all have ended before
  // either is read or goes away.
  for (auto& t : starters) t.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM SCHEMAVERSION WHERE NRVERSAO = 2"), 1);
}

TEST_P(Schema, FailedUpgradeLeavesVersionOne) {
  TestDatabase database(GetParam(), 0, false);
  makeVersionOne(database);
  auto c = database.connect();
  // The upgrade creates a table of this name itself, so it fails partway through.
  c->script("CREATE TABLE PRODFORN (X INTEGER)");  // in the way of the upgrade
  EXPECT_THROW(schema::upgrade(*c), db::Error);
  // Still 1 after the error: a failed upgrade is undone as a whole and does not leave a version in
  // between.
  EXPECT_EQ(schema::currentVersion(*c), 1);
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM REGIAO"), 1);
}

// The version that brings back a row per note, numbers and the keys of a quotation's rows.
constexpr int kQuotationKeys = 7;

// A database at version 4 as the version 4 service left it: the version 4 scripts, the test
// register, and the quotations of tests/server/data/schema4-quotations.sql (stored by that
// service: notes in blocks, on SQLite numbers as texts, no foreign keys).
void makeVersionFour(const TestDatabase& database) {
  auto c = database.connect();
  c->script(script("schema.sql"));
  if (c->dialect() == db::Dialect::Postgres) c->script(script("postgres/functions.sql"));
  schema::upgrade(*c, 4);
  ASSERT_EQ(schema::currentVersion(*c), 4);
  database.loadRegister(0);
  std::ifstream in(std::string(SUP_SOURCE_DIR) + "/tests/server/data/schema4-quotations.sql", std::ios::binary);
  ASSERT_TRUE(in);
  std::ostringstream text;
  text << in.rdbuf();
  c->script(text.str());
  ASSERT_EQ(database.number("SELECT COUNT(*) FROM OBSCOTACAO"), 10);  // blocks
}

std::vector<std::string> column(db::Connection& c, const std::string& sql) {
  std::vector<std::string> values;
  for (const db::Row& row : c.query(sql)) values.push_back(row[0].value_or("<null>"));
  return values;
}

TEST_P(Schema, QuotationKeysVersionSplitsTheNotesMakesNumbersAndRestoresTheKeys) {
  TestDatabase database(GetParam(), 0, false);
  makeVersionFour(database);
  auto c = database.connect();
  schema::upgrade(*c, kQuotationKeys);
  ASSERT_EQ(schema::currentVersion(*c), kQuotationKeys);

  // A row per note, numbered from 1 within its quotation in the file's order.
  EXPECT_EQ(column(*c, "SELECT NRSEQ || ':' || DSOBSCOT FROM OBSCOTACAO WHERE NRCOTACAO = 1 ORDER BY NRSEQ"),
            (std::vector<std::string>{"1:PRAZO DE ENTREGA 10 DIAS", "2:FRETE CIF", "3:PREÇO VÁLIDO"}));
  EXPECT_EQ(column(*c, "SELECT NRSEQ || ':' || DSOBSCOT FROM OBSCOTACAO WHERE NRCOTACAO = 3 ORDER BY NRSEQ"),
            (std::vector<std::string>{"1:SEGUNDA VERSAO", "2:COM DUAS NOTAS"}));
  const std::vector<std::string> many =
      column(*c, "SELECT DSOBSCOT FROM OBSCOTACAO WHERE NRCOTACAO = 2 ORDER BY NRSEQ");
  ASSERT_EQ(many.size(), 120u);
  for (size_t i = 0; i < many.size(); ++i) {
    const std::string expected = i == 40   ? std::string()
                                 : i == 70 ? std::string(2000, 'L')
                                           : "OBSERVACAO NUMERO " + std::to_string(i + 1) + " DA COTACAO";
    ASSERT_EQ(many[i], expected) << i;
  }
  EXPECT_EQ(database.number("SELECT MAX(NRSEQ) FROM OBSCOTACAO WHERE NRCOTACAO = 2"), 120);

  // Numbers that compare, sum and sort as numbers.
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM ITCOTACAOFORN WHERE VRUNITARIO > 100"), 2);
  EXPECT_EQ(database.number("SELECT CAST(ROUND(SUM(QTITEM * VRUNITARIO) * 100000) AS INTEGER) FROM ITCOTACAOFORN"),
            160459501);
  EXPECT_EQ(column(*c, "SELECT NRCOTACAO || '/' || NRITEM FROM ITCOTACAOFORN ORDER BY VRUNITARIO"),
            (std::vector<std::string>{"2/1", "4/2", "3/2", "4/1", "1/2", "2/2", "3/1", "1/1"}));
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM PRAZOCOTACAO WHERE VRPERCPGTO > 33.335"), 7);
  if (GetParam() == Engine::Sqlite) {
    EXPECT_EQ(database.number("SELECT COUNT(*) FROM ITCOTACAOFORN WHERE typeof(VRUNITARIO) = 'text' OR "
                              "typeof(QTITEM) = 'text'"),
              0);
    EXPECT_EQ(database.number("SELECT COUNT(*) FROM PRAZOCOTACAO WHERE typeof(VRPERCPGTO) = 'text'"), 0);
  }

  // The keys again: no orphan can be made, no referred quotation or product deleted.
  for (const char* refused :
       {"DELETE FROM COTACAOFORN WHERE NRCOTACAO = 1", "DELETE FROM PRODUTO WHERE CDARVPROD = '1001234'",
        "INSERT INTO OBSCOTACAO VALUES (99, 1, 'SEM COTACAO')",
        "INSERT INTO ITCOTACAOFORN VALUES (1, 9, '9999999', '00012', 1, '2024-03-01', "
        "'2024-03-31', 1)"}) {
    SCOPED_TRACE(refused);
    EXPECT_THROW(c->script(refused), db::Error);
  }

  // The service stores and replaces quotations on the upgraded database.
  InProcessServer server(testSettings(database.location()));
  RpcClient client(server.url());
  EXPECT_EQ(marksOf(client.importQuotation("0001", TestQuotation{}.wire())), std::vector<std::string>{});
  EXPECT_EQ(database.strayRows(), 0);
}

TEST_P(Schema, QuotationKeysVersionIsRefusedOnRowsItCannotKeepAndTheVersionBeforeStaysWhole) {
  TestDatabase database(GetParam(), 0, false);
  makeVersionFour(database);
  auto c = database.connect();
  c->script(
      "INSERT INTO ITCOTACAOFORN VALUES (99, 1, '1001234', '00012', '1.000', '2024-03-01', '2024-03-31', '1.00000');"
      "INSERT INTO ITCOTACAOFORN VALUES (1, 3, '7777777', '00012', '1.000', '2024-03-01', '2024-03-31', '1.00000');"
      "INSERT INTO ITCOTACAOFORN VALUES (1, 4, '1001234', '99999', '1.000', '2024-03-01', '2024-03-31', '1.00000');"
      "INSERT INTO PRAZOCOTACAO VALUES (98, 1, 30, '100.00');"
      "INSERT INTO OBSCOTACAO VALUES (97, 1, 'A\nB');");
  std::vector<std::string> listed{"ITCOTACAOFORN NRCOTACAO 99 NRITEM 1: a cotação não existe em COTACAOFORN",
                                  "ITCOTACAOFORN NRCOTACAO 1 NRITEM 3: o produto 7777777 não existe em PRODUTO",
                                  "ITCOTACAOFORN NRCOTACAO 1 NRITEM 4: a marca 99999 não existe em MARCA",
                                  "PRAZOCOTACAO NRCOTACAO 98 NRSEQ 1: a cotação não existe em COTACAOFORN",
                                  "OBSCOTACAO NRCOTACAO 97 NRSEQ 1: a cotação não existe em COTACAOFORN"};
  if (GetParam() == Engine::Sqlite) {
    // A price of 17 significant digits, which version 4 kept as a text: a REAL would alter it.
    c->script("UPDATE ITCOTACAOFORN SET VRUNITARIO = '123456789012.12345' WHERE NRCOTACAO = 2 AND NRITEM = 2");
    listed.push_back(
        "ITCOTACAOFORN NRCOTACAO 2 NRITEM 2: VRUNITARIO 123456789012.12345 tem mais de 15 algarismos significativos");
  }
  try {
    schema::upgrade(*c);
    FAIL() << "the upgrade went through";
  } catch (const db::Error& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("left at version " + std::to_string(kQuotationKeys - 1)), std::string::npos) << message;
    for (const std::string& line : listed)
      EXPECT_NE(message.find("\n  " + line), std::string::npos) << line << "\n" << message;
  }
  // The version before whole, its quotations as version 4 left them: the blocks, the texts,
  // no keys.
  EXPECT_EQ(schema::currentVersion(*c), kQuotationKeys - 1);
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM OBSCOTACAO"), 11);
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM ITCOTACAOFORN"), 11);
  c->script("DELETE FROM COTACAOFORN WHERE NRCOTACAO = 4");  // no key refuses it yet
  if (GetParam() == Engine::Sqlite) {
    EXPECT_EQ(database.number("SELECT COUNT(*) FROM ITCOTACAOFORN WHERE typeof(VRUNITARIO) = 'text'"), 11);
  }

  // Once the rows are dealt with, the upgrade goes through.
  c->script(
      "DELETE FROM ITCOTACAOFORN WHERE NRCOTACAO IN (4, 99) OR NRITEM > 2; DELETE FROM PRAZOCOTACAO WHERE "
      "NRCOTACAO IN (4, 98); DELETE FROM OBSCOTACAO WHERE NRCOTACAO = 97; UPDATE ITCOTACAOFORN SET VRUNITARIO "
      "= '1.00000' WHERE NRCOTACAO = 2 AND NRITEM = 2");
  schema::upgrade(*c, kQuotationKeys);
  EXPECT_EQ(schema::currentVersion(*c), kQuotationKeys);
}

INSTANTIATE_TEST_SUITE_P(Engines, Schema, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName());

}  // namespace
}  // namespace appserver::test
