// The later schema versions upgrade a version 1 database in place, on SQLite and PostgreSQL,
// keeping its rows; servers starting together upgrade it once.

#include <gtest/gtest.h>

#include <thread>

#include "server/EmbeddedSql.h"
#include "server/Schema.h"
#include "tests/server/support/TestServer.h"

namespace appserver::test {
namespace {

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
  EXPECT_EQ(schema::requiredVersion(), 6);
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

// Version 3 keeps the values as exact decimals; the rows stored under version 2 come
// through with their column's decimals, and version 4 (no foreign keys on a quotation's rows)
// keeps them and the tables' primary keys.
TEST_P(Schema, VersionsThreeAndFourKeepTheQuotationsOfVersionTwo) {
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
  EXPECT_EQ(c->query("SELECT NRCOTACAO, NRITEM, CDARVPROD, CDMARCA, QTITEM, VRUNITARIO FROM ITCOTACAOFORN"),
            (db::Rows{{"1", "1", "P1", "M1", "2.500", "12.50000"}}));
  EXPECT_EQ(c->query("SELECT NRDIASPGTO, VRPERCPGTO FROM PRAZOCOTACAO"), (db::Rows{{"30", "50.00"}}));
  EXPECT_EQ(c->query("SELECT NRSEQ, DSOBSCOT FROM OBSCOTACAO"), (db::Rows{{"1", "NOTA"}}));
  // The tables keep their primary keys.
  EXPECT_THROW(c->script("INSERT INTO PRAZOCOTACAO VALUES (1, 1, 60, '50.00')"), db::Error);
  EXPECT_THROW(c->script("INSERT INTO ITCOTACAOFORN VALUES (1, 1, 'P1', 'M1', '1.000', 'a', 'b', '1.00000')"),
               db::Error);
  EXPECT_THROW(c->script("INSERT INTO OBSCOTACAO VALUES (1, 1, 'OUTRA')"), db::Error);
}

TEST_P(Schema, ServersStartingTogetherUpgradeOnce) {
  TestDatabase database(GetParam(), 0, false);
  makeVersionOne(database);
  std::vector<std::thread> starters;
  std::atomic<int> failures{0};
  for (int i = 0; i < 4; ++i) {
    starters.emplace_back([&] {
      try {
        AppServer server(testSettings(database.location(), 1));
      } catch (const std::exception&) {
        ++failures;
      }
    });
  }
  for (auto& t : starters) t.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM SCHEMAVERSION WHERE NRVERSAO = 2"), 1);
}

TEST_P(Schema, FailedUpgradeLeavesVersionOne) {
  TestDatabase database(GetParam(), 0, false);
  makeVersionOne(database);
  auto c = database.connect();
  c->script("CREATE TABLE PRODFORN (X INTEGER)");  // in the way of the upgrade
  EXPECT_THROW(schema::upgrade(*c), db::Error);
  EXPECT_EQ(schema::currentVersion(*c), 1);
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM REGIAO"), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, Schema, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName());

}  // namespace
}  // namespace appserver::test
