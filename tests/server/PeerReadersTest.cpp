// The purchasing database as other programs read it: Python's sqlite3 (which leaves foreign
// keys off) on a SQLite file, psql on PostgreSQL. Prices compare, sum and sort as numbers, and
// a peer's delete of a quotation's header or of a product its items quote is refused.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/server/support/QuotationText.h"
#include "tests/server/support/TestServer.h"

namespace appserver::test {
namespace {

using nlohmann::json;

// The status stays -1 when the command could not be started or did not exit by itself, so a check
// for 0 fails in both cases.
struct Ran {
  int status = -1;
  std::string output;  // standard output and standard error
};

// Reads to the end of the output before pclose, which waits for the command: closing early could
// end a command that is still writing. The redirection goes at the end of the line, so it covers a
// single command, not a list of them.
Ran run(const std::string& command) {
  Ran result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer{};
  for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) result.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Single quotes around a shell word.
std::string quoted(const std::string& word) {
  std::string text = "'";
  for (char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return text + "'";
}

// Four prices of which one is above 100; as texts, "99.90000", "12.50000" and "100.00000"
// would be above 100 as well.
void importFourPrices(const std::string& url) {
  RpcClient client(url);
  TestQuotation first;
  first.items[0].price = "1.234,50000";
  first.items[1].price = "99,90000";
  ASSERT_EQ(marksOf(client.importQuotation("0001", first.wire())), std::vector<std::string>{});
  TestQuotation second;
  second.validTo = "30032024";
  second.items[0].price = "100,00000";
  second.items[1].price = "12,50000";
  ASSERT_EQ(marksOf(client.importQuotation("0001", second.wire())), std::vector<std::string>{});
}

// Prints one JSON object. A refused statement is caught and its message becomes the value, so the
// script still exits with 0; the rollback ends that transaction before the next attempt. A
// statement that went through would give 'done'.
const char* const kPythonReader = R"py(import json, sqlite3, sys
c = sqlite3.connect(sys.argv[1])
out = {
    'above100': c.execute('SELECT count(*) FROM ITCOTACAOFORN WHERE VRUNITARIO > 100').fetchone()[0],
    'sum': c.execute('SELECT SUM(QTITEM * VRUNITARIO) FROM ITCOTACAOFORN').fetchone()[0],
    'ordered': [r[0] for r in c.execute('SELECT VRUNITARIO FROM ITCOTACAOFORN ORDER BY VRUNITARIO')],
    'types': sorted({type(q).__name__ + '/' + type(v).__name__
                     for q, v in c.execute('SELECT QTITEM, VRUNITARIO FROM ITCOTACAOFORN')}),
    'foreign_keys': c.execute('PRAGMA foreign_keys').fetchone()[0],
}
for name, sql in [('header', 'DELETE FROM COTACAOFORN'),
                  ('product', "DELETE FROM PRODUTO WHERE CDARVPROD = '1001234'"),
                  ('orphan', "INSERT INTO OBSCOTACAO VALUES (999, 1, 'SEM COTACAO')")]:
    try:
        c.execute(sql)
        c.commit()
        out[name] = 'done'
    except sqlite3.Error as e:
        c.rollback()
        out[name] = str(e)
print(json.dumps(out))
)py";

TEST(PeerReaders, PythonsSqlite3ReadsNumbersAndCannotDeleteWhatItemsReferTo) {
  TestDatabase database(Engine::Sqlite);
  {
    InProcessServer server(testSettings(database.location()));
    importFourPrices(server.url());
  }
  TempFolder folder;
  const std::string script = (folder.path() / "reader.py").string();
  std::ofstream(script) << kPythonReader;
  // Without its first seven characters the location is the plain file path that sqlite3.connect
  // takes.
  const Ran reader = run("python3 " + quoted(script) + " " + quoted(database.location().substr(7)));
  ASSERT_EQ(reader.status, 0) << reader.output;
  const json out = json::parse(reader.output);
  EXPECT_EQ(out["above100"], 1);
  // 1234.5 + 99.9 + 100 + 12.5 = 1446.9, compared with a tolerance because SQLite sums floats.
  EXPECT_NEAR(out["sum"].get<double>(), 1446.9, 1e-9);
  EXPECT_EQ(out["ordered"], json::parse("[12.5, 99.9, 100, 1234.5]"));
  // The whole price 100 comes back as an int and the other three as floats; a text price would
  // show up as str.
  EXPECT_EQ(out["types"], json::parse(R"(["int/float", "int/int"])"));
  EXPECT_EQ(out["foreign_keys"], 0);  // left off, as Python leaves it: the triggers refuse
  for (const char* refused : {"header", "product", "orphan"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(out[refused], "FOREIGN KEY constraint failed");
  }
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM COTACAOFORN"), 2);
  EXPECT_EQ(database.strayRows(), 0);
}

TEST(PeerReaders, PsqlReadsNumbersAndCannotDeleteWhatItemsReferTo) {
  TestDatabase database(Engine::Postgres);
  {
    InProcessServer server(testSettings(database.location()));
    importFourPrices(server.url());
  }
  // Skips the user's psqlrc and prints bare rows without headers or alignment, so the output can
  // be compared exactly. Each call is a session of its own, so a refused statement leaves no open
  // transaction behind.
  const std::string psql = "psql -X -q -v ON_ERROR_STOP=1 -tA " + quoted(database.location().substr(3)) + " -c ";
  auto value = [&](const std::string& sql) {
    const Ran r = run(psql + quoted(sql));
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
  };
  EXPECT_EQ(value("SELECT count(*) FROM ITCOTACAOFORN WHERE VRUNITARIO > 100"), "1\n");
  // PostgreSQL adds the decimals of both factors: the price's five and the quantity's three give
  // eight.
  EXPECT_EQ(value("SELECT SUM(QTITEM * VRUNITARIO) FROM ITCOTACAOFORN"), "1446.90000000\n");
  EXPECT_EQ(value("SELECT VRUNITARIO FROM ITCOTACAOFORN ORDER BY VRUNITARIO"),
            "12.50000\n99.90000\n100.00000\n1234.50000\n");
  for (const char* refused : {"DELETE FROM COTACAOFORN", "DELETE FROM PRODUTO WHERE CDARVPROD = '1001234'",
                              "INSERT INTO OBSCOTACAO VALUES (999, 1, 'SEM COTACAO')"}) {
    SCOPED_TRACE(refused);
    const Ran r = run(psql + quoted(refused));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("violates foreign key constraint"), std::string::npos) << r.output;
  }
  // Both headers are still there after the refused deletes.
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM COTACAOFORN"), 2);
  EXPECT_EQ(database.strayRows(), 0);
}

}  // namespace
}  // namespace appserver::test
