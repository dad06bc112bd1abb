// The import service's rules, through the shared client library and the server over HTTP,
// on SQLite and PostgreSQL: each mark, "E" for each text that is no quotation, all or
// nothing, re-import, the flag.

#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <vector>

#include "tests/server/support/ClientImport.h"
#include "tests/server/support/QuotationText.h"
#include "tests/server/support/TestServer.h"

namespace appserver::test {
namespace {

using nlohmann::json;

// Sends quotation texts to a running import server and checks both sides of the result: the marks,
// rows and flag that come back, and what the database then holds. SetUp gives every test its own
// database, server and client, built in that order because the server needs the database's
// location and the client needs the server's port. A test usually takes a default TestQuotation,
// changes the few fields it is about, imports its wire form, and then queries the tables over a
// separate connection. Imports within one test share a database, so an earlier import decides
// whether a later one adds, replaces or is ignored.
class ImportRules : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    database_ = std::make_unique<TestDatabase>(GetParam());
    server_ = std::make_unique<InProcessServer>(testSettings(database_->location()));
    client_ = std::make_unique<ClientImport>(server_->port());
  }
  // Shortcut for tests that look at the marks alone; the reply's rows and flag are dropped, so
  // tests that need those call client_->import themselves.
  std::vector<std::string> marks(const std::string& branch, const std::string& text, const std::string& flag = "N") {
    return client_->import(branch, text, flag).marks;
  }
  // Counts the whole table, whatever the branch, region or validity, so a test must either start
  // from an empty table or compare with a count taken earlier.
  long stored() const { return database_->number("SELECT COUNT(*) FROM COTACAOFORN"); }
  long storedItems() const { return database_->number("SELECT COUNT(*) FROM ITCOTACAOFORN"); }

  // Members are destroyed in reverse order of declaration: the client goes first, then the server,
  // and the database they work on last. Keep this order when adding members.
  std::unique_ptr<TestDatabase> database_;
  std::unique_ptr<InProcessServer> server_;
  std::unique_ptr<ClientImport> client_;
};

// Drops the line that starts with `start` from a quotation's bytes.
std::string withoutLine(const std::string& bytes, const std::string& start) {
  // The search includes the line break before `start`, so the text's first line cannot be matched.
  // The line must exist and end in CRLF. For "A\r\nCNF1\r\nB" and "CNF1", `at` is 1: the first
  // piece is "A\r\n", the second begins after the CRLF that ends the dropped line, and the result
  // is "A\r\nB".
  const size_t at = bytes.find("\r\n" + start);
  return bytes.substr(0, at + 2) + bytes.substr(bytes.find("\r\n", at + 2) + 2);
}

TEST_P(ImportRules, MarksAndMalformedTexts) {
  struct Case {
    const char* name;
    std::function<void(TestQuotation&)> change;
    // One mark per row of the reply, in the reply's order. An empty list means the quotation is
    // accepted and must be stored.
    std::vector<std::string> marks;
    std::string branch = "0001";
    std::function<std::string(const TestQuotation&)> text = {};  // instead of the quotation's own
  };
  // Read across these cases, the digits after the X are separate problems that combine within one
  // item: the first is the price, the second the region, the third the product's qualification for
  // the supplier, the fourth the brand. An unregistered product sets the last two, hence X0011. A
  // refusal of the whole text is a plain "E".
  const std::vector<Case> cases{
      {"clean", [](TestQuotation&) {}, {}},
      {"clean, sent for a branch that buys through the central one", [](TestQuotation&) {}, {}, "0002"},
      {"price zero", [](TestQuotation& q) { q.items[1].price = "0,00000"; }, {"X1000"}},
      {"price below zero", [](TestQuotation& q) { q.items[0].price = "-1,50000"; }, {"X1000"}},
      {"product not qualified for the supplier", [](TestQuotation& q) { q.items[1].product = "1001300"; }, {"X0010"}},
      {"product not registered", [](TestQuotation& q) { q.items[1].product = "9999999"; }, {"X0011"}},
      {"brand not registered for the product", [](TestQuotation& q) { q.items[0].brand = "00013"; }, {"X0001"}},
      {"brand unknown", [](TestQuotation& q) { q.items[0].brand = "99999"; }, {"X0001"}},
      {"every mark of an item",
       [](TestQuotation& q) {
         // The unregistered product alone gives X0011 and the zero price alone X1000; one item
         // with both gets a single mark, X1011, not two rows.
         q.items[0].product = "9999999";
         q.items[0].price = "0,00000";
       },
       {"X1011"}},
      {"supplier does not serve the region", [](TestQuotation& q) { q.region = "014"; }, {"X0100"}},
      {"region not served and a bad item",
       [](TestQuotation& q) {
         // The region's problem belongs to the quotation, so it comes as a row of its own ahead of
         // the item's and is not merged into X1100. Item 0 is still free of marks, so no "E"
         // follows.
         q.region = "014";
         q.items[1].price = "0,00000";
       },
       {"X0100", "X1000"}},
      {"no item free of marks",
       [](TestQuotation& q) {
         // With both items marked nothing is left to import, and a closing "E" is added after the
         // items' own marks.
         q.items[0].price = "0,00000";
         q.items[1].brand = "00013";
       },
       {"X1000", "X0001", "E"}},
      {"unknown region", [](TestQuotation& q) { q.region = "099"; }, {"E"}},
      {"unknown buyer", [](TestQuotation& q) { q.buyer = "NINGUEM"; }, {"E"}},
      {"unknown supplier", [](TestQuotation& q) { q.supplier = "999999"; }, {"E"}},
      {"unknown central branch", [](TestQuotation&) {}, {"E"}, "9999"},
      {"empty central branch", [](TestQuotation&) {}, {"E"}, ""},
      {"validity start does not read", [](TestQuotation& q) { q.validFrom = "32032024"; }, {"E"}},
      {"validity end does not read", [](TestQuotation& q) { q.validTo = "3103202X"; }, {"E"}},
      {"validity ends before it starts", [](TestQuotation& q) { q.validTo = "29022024"; }, {"E"}},
      {"no item line", [](TestQuotation& q) { q.items.clear(); }, {"E"}},
      {"item price does not read", [](TestQuotation& q) { q.items[0].price = "doze"; }, {"E"}},
      {"no supplier line",
       [](TestQuotation&) {},
       {"E"},
       "0001",
       [](const TestQuotation& q) { return withoutLine(q.bytes(), "000123"); }},
      {"header lines out of order",
       [](TestQuotation&) {},
       {"E"},
       "0001",
       [](const TestQuotation& q) {
         // Swaps the first two lines. Each piece keeps its own CRLF, so the line structure stays
         // intact and the order is the one thing wrong.
         std::string bytes = q.bytes();
         const size_t second = bytes.find("\r\n") + 2, third = bytes.find("\r\n", second) + 2;
         return bytes.substr(second, third - second) + bytes.substr(0, second) + bytes.substr(third);
       }},
      {"no trailer",
       [](TestQuotation&) {},
       {"E"},
       "0001",
       [](const TestQuotation& q) { return withoutLine(q.bytes(), "CNF1"); }},
      {"not a quotation at all",
       [](TestQuotation&) {},
       {"E"},
       "0001",
       [](const TestQuotation&) { return std::string("Prezados, segue a cotacao em anexo.\r\n"); }},
      {"empty text", [](TestQuotation&) {}, {"E"}, "0001", [](const TestQuotation&) { return std::string(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestQuotation q;
    c.change(q);
    // A case with its own `text` returns raw bytes, which still have to go through cp1252Wire;
    // wire() is sent as it is. An empty std::function tests false, which is how cases without one
    // are told apart.
    const std::string text = c.text ? cp1252Wire(c.text(q)) : q.wire();
    // The cases share one database and the accepted ones leave their quotation behind, so the
    // check is on the difference. The second clean case adds a row too, because branch 0002 makes
    // it another quotation.
    const long before = stored();
    const ClientReply reply = client_->import(c.branch, text, "N");
    EXPECT_EQ(reply.marks, c.marks) << reply.rows.dump();
    EXPECT_EQ(stored() - before, c.marks.empty() ? 1 : 0);
  }
}

TEST_P(ImportRules, RowsCarryTheFieldsTheClientReports) {
  TestQuotation q;
  q.region = "013";
  q.items[0].brand = "00013";
  q.items[1].price = "0,00000";
  // Both items are marked here, so a third row with "E" is expected. It has nulls for product and
  // brand but still names the supplier and the region.
  json rows = client_->import("0001", q.wire()).rows;
  EXPECT_EQ(rows, json::parse(R"([
    ["1001234","PARAFUSO SEXTAVADO 1/4","00013","FIXAFORTE","12345678000199","EXEMPLO","X0001","013"],
    ["1001250","ARRUELA LISA 1/4","00012","FIXAFORTE","12345678000199","EXEMPLO","X1000","013"],
    [null,null,null,null,"12345678000199","EXEMPLO","E","013"]])"));

  // Back to the default quotation, whose items are clean: with an unserved region the reply is the
  // region's row alone, without item rows or a closing "E".
  q = TestQuotation{};
  q.region = "014";
  rows = client_->import("0001", q.wire()).rows;
  EXPECT_EQ(rows, json::parse(R"([[null,null,null,null,"12345678000199","EXEMPLO","X0100","014"]])"));

  // The packet's own fields, as the protocol declares them.
  const json fields = RpcClient(server_->url()).importQuotation("0001", "")["value"]["dataset"]["fields"];
  // An empty text is refused, yet its packet still declares the fields. There are nine, while the
  // client's rows above carry eight values: DSMOTIVO, at index 8, is read from the raw answer in a
  // later test.
  EXPECT_EQ(fields, json::parse(R"([
    {"name":"CDARVPROD","type":"string","size":20},{"name":"NMPRODUTO","type":"string","size":50},
    {"name":"CDMARCA","type":"string","size":5},{"name":"NMMARCA","type":"string","size":20},
    {"name":"NRINSJURFORN","type":"string","size":20},{"name":"NMFANTFORN","type":"string","size":40},
    {"name":"DSERRO","type":"string","size":20},{"name":"CDREGIAO","type":"string","size":3},
    {"name":"DSMOTIVO","type":"string","size":250}])"));
}

TEST_P(ImportRules, StoresTheWholeQuotationWithWhereItCameFrom) {
  TestQuotation q;
  // The literal is split after \x93 because a hex escape takes every hex digit that follows, and
  // the E of ENTREGA is one.
  q.notes = {
      "PRE\xc7O \xc0 VISTA \x93"
      "ENTREGA\x94"};  // Windows-1252 bytes, sent as their characters
  // The point groups thousands and the comma starts the decimals, so this is 1234.5. The item
  // query below multiplies by 100000 and expects 123450000.
  q.items[0].price = "1.234,50000";
  const ClientReply reply = client_->import("0002", q.wire(), "S");
  ASSERT_EQ(reply.marks, std::vector<std::string>{});
  EXPECT_EQ(reply.flag, "S");

  auto c = database_->connect();
  db::Rows header = c->query(
      "SELECT CDFILIAL, CDFORNECED, CDREGIAO, CDOPERADOR, DTINIVALCOT, DTFINVALCOT, IDPLANILHA, DSHASHTEXTO, "
      "NRITENS, IDTPFRETCOT, CDFORMPGTO, IDTPFORPGTCOT, DTIMPORTACAO FROM COTACAOFORN");
  // An assertion that stops the test, since the lines below index header[0] and must not run on an
  // empty result.
  ASSERT_EQ(header.size(), 1u);
  EXPECT_EQ(header[0][0], "0002");
  EXPECT_EQ(header[0][1], "000123");
  EXPECT_EQ(header[0][2], "012");
  EXPECT_EQ(header[0][3], "COMPRAS01");
  EXPECT_EQ(header[0][4], "2024-03-01");
  EXPECT_EQ(header[0][5], "2024-03-31");
  EXPECT_EQ(header[0][6], "S");
  EXPECT_EQ(header[0][7]->size(), 64u);
  EXPECT_EQ(header[0][8], "2");
  EXPECT_EQ(header[0][9], "C");
  EXPECT_EQ(header[0][10], "01");
  EXPECT_EQ(header[0][11], "V");
  // The time of import differs from run to run, so its length is checked and not its value.
  EXPECT_EQ(header[0][12]->size(), 20u);

  // Prices and quantities are scaled to integers before they are compared, so that the engines'
  // different ways of writing decimals play no part: 0.35 becomes 35000 and a quantity of 1
  // becomes 1000.
  db::Rows items = c->query(
      "SELECT NRITEM, CDARVPROD, CDMARCA, CAST(VRUNITARIO * 100000 AS INTEGER), "
      "CAST(QTITEM * 1000 AS INTEGER), DTINIVALITEM FROM ITCOTACAOFORN ORDER BY NRITEM");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], (db::Row{"1", "1001234", "00012", "123450000", "1000", "2024-03-01"}));
  EXPECT_EQ(items[1], (db::Row{"2", "1001250", "00012", "35000", "1000", "2024-03-01"}));
  db::Rows terms = c->query("SELECT NRDIASPGTO, CAST(VRPERCPGTO * 100 AS INTEGER) FROM PRAZOCOTACAO ORDER BY NRSEQ");
  EXPECT_EQ(terms, (db::Rows{{"30", "5000"}, {"60", "5000"}}));
  db::Rows notes = c->query("SELECT DSOBSCOT FROM OBSCOTACAO");
  // The expected text is in this source's own encoding: bytes C7 and C0 have become Ç and À, and
  // 93 and 94 the curly quotes.
  EXPECT_EQ(notes, (db::Rows{{"PREÇO À VISTA “ENTREGA”"}}));
}

// More rows than one statement (SQLite) or more bytes than one piece of a COPY (PostgreSQL)
// takes, and a few left over: every row in its place, with its characters. A row per note,
// NRSEQ numbering the notes in the file's order, an empty one and a long one included.
TEST_P(ImportRules, ManyNotesAndTermsAreStoredInTheirOrder) {
  constexpr int kNotes = 3000, kTerms = 300;
  // Builds note `i` twice over: as Windows-1252 bytes to send, and with `decoded` as the text
  // expected back. Both forms must be changed together. The backslash and the TAB are there
  // because COPY's text format gives them a meaning of their own, so they come back right only if
  // escaped.
  auto noteText = [](int i, bool decoded) {
    if (i % 100 == 0) return "NOTA " + std::to_string(i) + std::string(2500, 'x');
    if (i == 77) return std::string();
    return "NOTA " + std::to_string(i) + (decoded ? " PREÇO \\ €\t!" : " PRE\xc7O \\ \x80\t!");
  };
  TestQuotation q;
  q.notes.clear();
  // Counting starts at 1 so that `i` equals the NRSEQ the note should get; the checks below
  // therefore read row i - 1.
  for (int i = 1; i <= kNotes; ++i) q.notes.push_back(noteText(i, false));
  q.terms.clear();
  // The number of days is the term's own position, which makes a misplaced row visible. The 300
  // shares of 0,33 add up to 99, and the import accepts that.
  for (int i = 1; i <= kTerms; ++i) q.terms.push_back({std::to_string(i), "0,33"});
  ASSERT_TRUE(marks("0001", q.wire(), "N").empty());

  const db::Rows notes = database_->connect()->query("SELECT NRSEQ, DSOBSCOT FROM OBSCOTACAO ORDER BY NRSEQ");
  ASSERT_EQ(notes.size(), static_cast<size_t>(kNotes));
  for (int i = 1; i <= kNotes; ++i)
    ASSERT_EQ(notes[static_cast<size_t>(i - 1)], (db::Row{std::to_string(i), noteText(i, true)})) << i;
  const db::Rows terms =
      database_->connect()->query("SELECT NRSEQ, NRDIASPGTO, VRPERCPGTO FROM PRAZOCOTACAO ORDER BY NRSEQ");
  ASSERT_EQ(terms.size(), static_cast<size_t>(kTerms));
  for (int i = 1; i <= kTerms; ++i)
    ASSERT_EQ(terms[static_cast<size_t>(i - 1)], (db::Row{std::to_string(i), std::to_string(i), "0.33"})) << i;
  EXPECT_EQ(database_->strayRows(), 0);
}

TEST_P(ImportRules, FlagComesBackUnchanged) {
  for (const std::string flag : {"S", "N"}) {
    SCOPED_TRACE(flag);
    // One text that is stored and one that is refused, since the flag has to come back either way.
    // In the "N" round the quotation is already stored with "S", so the reply must carry the
    // call's flag and not the stored one.
    for (const std::string& text : {TestQuotation{}.wire(), std::string("no quotation")}) {
      EXPECT_EQ(client_->import("0001", text, flag).flag, flag);
      const json result = RpcClient(server_->url()).importQuotation("0001", text, flag);
      // In the raw answer the flag is the third of the call's parameters; the branch and the text
      // come back as nulls.
      EXPECT_EQ(result["params"], (json{nullptr, nullptr, flag}));
    }
  }
}

TEST_P(ImportRules, ReimportReplacesTheSameQuotationAndIgnoresTheSameText) {
  TestQuotation q;
  ASSERT_TRUE(marks("0001", q.wire(), "S").empty());
  // Kept from the first import as the reference for the checks below: the time must survive an
  // identical text, and the hash must change once the content does.
  const std::string firstHash = *database_->connect()->query("SELECT DSHASHTEXTO FROM COTACAOFORN")[0][0];
  const std::string firstTime = *database_->connect()->query("SELECT DTIMPORTACAO FROM COTACAOFORN")[0][0];

  // The very same text: nothing new, not even the time of import or the flag.
  ASSERT_TRUE(marks("0001", q.wire(), "N").empty());
  EXPECT_EQ(stored(), 1);
  EXPECT_EQ(*database_->connect()->query("SELECT DTIMPORTACAO FROM COTACAOFORN")[0][0], firstTime);
  EXPECT_EQ(*database_->connect()->query("SELECT IDPLANILHA FROM COTACAOFORN")[0][0], "S");

  // The same quotation with other items: replaces the first, items and notes included.
  q.items.pop_back();
  q.items[0].price = "9,00000";
  q.notes.clear();
  ASSERT_TRUE(marks("0001", q.wire(), "N").empty());
  EXPECT_EQ(stored(), 1);
  EXPECT_EQ(storedItems(), 1);
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM OBSCOTACAO"), 0);
  EXPECT_EQ(database_->number("SELECT CAST(VRUNITARIO AS INTEGER) FROM ITCOTACAOFORN"), 9);
  EXPECT_NE(*database_->connect()->query("SELECT DSHASHTEXTO FROM COTACAOFORN")[0][0], firstHash);
  EXPECT_EQ(database_->number("SELECT NRITENS FROM COTACAOFORN"), 1);
  EXPECT_EQ(database_->strayRows(), 0);

  // A replacement with a problem changes nothing: the stored one stays as it was.
  q.items[0].price = "0,00000";
  // The one item left now has a price of zero, so no item is free of marks and "E" follows its
  // X1000.
  EXPECT_EQ(marks("0001", q.wire(), "N"), (std::vector<std::string>{"X1000", "E"}));
  EXPECT_EQ(database_->number("SELECT CAST(VRUNITARIO AS INTEGER) FROM ITCOTACAOFORN"), 9);

  // Another validity, another central branch, another region: each a quotation of its own.
  TestQuotation other;
  other.validTo = "30032024";
  ASSERT_TRUE(marks("0001", other.wire(), "N").empty());
  ASSERT_TRUE(marks("0002", other.wire(), "N").empty());
  other.region = "013";
  ASSERT_TRUE(marks("0002", other.wire(), "N").empty());
  // The first quotation plus three more: 0001 with the new end date, 0002 with that date, and 0002
  // with region 013. Each differs from the others in at least one of branch, validity and region,
  // so none replaces another.
  EXPECT_EQ(stored(), 4);
  EXPECT_EQ(database_->strayRows(), 0);
}

// Stored as numbers, with every digit: PostgreSQL's NUMERIC(17,5) holds 17 digits, SQLite's
// REAL 15; a price of more digits than the engine keeps is refused, never stored altered.
TEST_P(ImportRules, PricesQuantitiesAndPercentagesAreStoredWithEveryDigit) {
  const bool sqlite = GetParam() == Engine::Sqlite;
  struct Case {
    const char* price;
    const char* stored;  // as the database gives it back with the column's decimals; "" refused
    const char* storedOnSqlite;
  };
  const Case cases[] = {
      {"1.234.567.890,12345", "1234567890.12345", "1234567890.12345"},  // 15 significant digits
      {"999.999.999.999,00000", "999999999999.00000", "999999999999.00000"},
      {"0,00001", "0.00001", "0.00001"},
      {"123.456.789.012,12345", "123456789012.12345", ""},  // 17: more than a REAL keeps
      {"12.345.678.901,23456", "12345678901.23456", ""},    // 16
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    // All cases share the same branch, region and validity, so without this each would replace the
    // one before. Empty tables also let a refused case expect a count of exactly 0.
    database_->connect()->script(
        "DELETE FROM ITCOTACAOFORN; DELETE FROM PRAZOCOTACAO; DELETE FROM OBSCOTACAO; "
        "DELETE FROM COTACAOFORN");
    TestQuotation q;
    q.items[0].price = c.price;
    const std::string expected = sqlite ? c.storedOnSqlite : c.stored;
    const ClientReply reply = client_->import("0001", q.wire());
    if (expected.empty()) {
      EXPECT_EQ(reply.marks, std::vector<std::string>{"E"});
      // This "E" names the product whose price does not fit, unlike the "E" for a whole text,
      // whose product is null.
      EXPECT_EQ(reply.rows[0][0], "1001234") << reply.rows.dump();
      EXPECT_EQ(stored(), 0);
      continue;
    }
    ASSERT_EQ(reply.marks, std::vector<std::string>{});
    // SQLite's REAL keeps no number of decimals, so printf adds them; PostgreSQL's cast writes as
    // many as the column declares. Both then give "1.000" for a quantity of 1.
    const std::string text = sqlite ? "printf('%.5f', VRUNITARIO), printf('%.3f', QTITEM)"
                                    : "CAST(VRUNITARIO AS VARCHAR(40)), CAST(QTITEM AS VARCHAR(40))";
    EXPECT_EQ(database_->connect()->query("SELECT " + text + " FROM ITCOTACAOFORN WHERE NRITEM = 1"),
              (db::Rows{{expected, "1.000"}}));
  }
  // Numbers, not texts: they compare, sum and sort as numbers.
  database_->connect()->script(
      "DELETE FROM ITCOTACAOFORN; DELETE FROM PRAZOCOTACAO; DELETE FROM OBSCOTACAO; "
      "DELETE FROM COTACAOFORN");
  TestQuotation q;
  q.items[0].price = "1.234,50000";
  q.items[1].price = "99,90000";
  ASSERT_EQ(marks("0001", q.wire()), std::vector<std::string>{});
  // As texts "99.9" would sort after "1234.5"; as numbers one price alone is above 100, and item 2
  // is the cheapest. The sum is 1234.5 + 99.9 = 1334.4, times 10 is 13344. Likewise two shares of
  // 50 pass "> 9", which the text "50" would not.
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM ITCOTACAOFORN WHERE VRUNITARIO > 100"), 1);
  EXPECT_EQ(database_->number("SELECT CAST(SUM(QTITEM * VRUNITARIO) * 10 AS INTEGER) FROM ITCOTACAOFORN"), 13344);
  EXPECT_EQ(database_->number("SELECT NRITEM FROM ITCOTACAOFORN ORDER BY VRUNITARIO LIMIT 1"), 2);
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM PRAZOCOTACAO WHERE VRPERCPGTO > 9"), 2);
}

TEST_P(ImportRules, TextsTheDatabaseCannotHoldWholeAreRefused) {
  struct Case {
    const char* name;
    std::function<void(TestQuotation&)> change;
    std::vector<std::string> marks;
    json product = nullptr;  // the product the first row names
    std::string branch = "0001";
    // Null means the reason is not checked, whereas a null `product` is compared and requires the
    // first row to name none.
    json reason = nullptr;  // DSMOTIVO of the first row
  };
  // Strings holding a NUL are built with an explicit length, because construction from a plain
  // literal would stop at the NUL: "ANTES\0DEPOIS" is 5 + 1 + 6 = 12 characters. When both prices
  // are too large each item gets its own "E", and no further one closes the reply.
  const std::vector<Case> cases{
      {"price of 13 integer digits",
       [](TestQuotation& q) { q.items[1].price = "1.234.567.890.123,00000"; },
       {"E"},
       "1001250",
       "0001",
       "o preço ou a quantidade do produto 1001250 tem mais de 12 algarismos antes da vírgula, mais do que o banco "
       "de dados guarda."},
      {"price of 70 digits",
       [](TestQuotation& q) { q.items[0].price = std::string(65, '9') + ",00000"; },
       {"E"},
       "1001234"},
      {"both prices too large",
       [](TestQuotation& q) { q.items[0].price = q.items[1].price = "9999999999999,99999"; },
       {"E", "E"},
       "1001234"},
      {"a NUL in a note",
       [](TestQuotation& q) { q.notes = {std::string("ANTES\0DEPOIS", 12)}; },
       {"E"},
       nullptr,
       "0001",
       "a linha 17 tem um caractere de controle (NUL) que o banco de dados não guarda."},
      {"a NUL after the central branch code", [](TestQuotation&) {}, {"E"}, nullptr, std::string("0001\0", 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestQuotation q;
    c.change(q);
    const ClientReply reply = client_->import(c.branch, q.wire(), "N");
    EXPECT_EQ(reply.marks, c.marks) << reply.rows.dump();
    // A failed check of the marks does not stop the test, so an empty reply must not be indexed
    // here.
    if (!reply.rows.empty()) {
      EXPECT_EQ(reply.rows[0][0], c.product) << reply.rows.dump();
    }
    // The client's rows do not include DSMOTIVO, so the same text is sent again as a direct call
    // and the reason read from the ninth field.
    if (!c.reason.is_null()) {
      const json answer = RpcClient(server_->url()).importQuotation(c.branch, q.wire(), "N");
      EXPECT_EQ(answer["value"]["dataset"]["rows"][0][8], c.reason) << answer.dump();
    }
    EXPECT_EQ(stored(), 0);
  }
}

// Suppliers' own systems write TABs and other control characters into names and notes: a
// database holds them as they are, and so they are stored.
TEST_P(ImportRules, ControlCharactersOtherThanNulAreStoredAsTheyStand) {
  TestQuotation q;
  q.items[0].productName = "PARAFUSO\tSEXTAVADO";
  q.supplierName += "\x01";
  // The second note is split after \x1f because the C of CIF would be read as another hex digit.
  // The notes are read back; for the two names above it is enough that they bring no mark.
  q.notes = {"ENTREGA\tEM 10 DIAS",
             "FRETE\x1f"
             "CIF"};
  ASSERT_EQ(marks("0001", q.wire()), std::vector<std::string>{});
  EXPECT_EQ(database_->connect()->query("SELECT DSOBSCOT FROM OBSCOTACAO ORDER BY NRSEQ"),
            (db::Rows{{"ENTREGA\tEM 10 DIAS"},
                      {"FRETE\x1f"
                       "CIF"}}));
}

// Turns each TEST_P above into one test per engine, with EngineName supplying the part of the
// test's name that tells them apart.
INSTANTIATE_TEST_SUITE_P(Engines, ImportRules, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName());

}  // namespace
}  // namespace appserver::test
