// Large answers without a document in between: a statement's rows read one at a time on SQLite
// and PostgreSQL, and the data packet written from them as JSON text, byte for byte the text
// that nlohmann-json writes for the same packet.

#include <gtest/gtest.h>

#include <charconv>

#include "server/JsonRpc.h"
#include "server/PacketWriter.h"
#include "tests/server/support/TestServer.h"

namespace appserver::test {
namespace {

using nlohmann::json;

class ReadRows : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    database_ = std::make_unique<TestDatabase>(GetParam(), 0, false);
    connection_ = database_->connect();
    connection_->script("CREATE TABLE T (N INTEGER, A VARCHAR(20), B VARCHAR(20))");
    connection_->query("INSERT INTO T VALUES (1, 'um', NULL), (2, '', 'dois'), (3, 'três ☃', 'x'), (4, NULL, NULL)");
  }
  // The rows of a statement as readRows hands them over, copied out.
  db::Rows read(const std::string& sql, const std::vector<db::Value>& params = {}) {
    db::Rows rows;
    connection_->readRows(sql, params, [&rows](std::span<const db::ValueView> values) {
      db::Row row;
      for (const db::ValueView& v : values) row.push_back(v ? db::Value(std::string(*v)) : std::nullopt);
      rows.push_back(std::move(row));
    });
    return rows;
  }

  std::unique_ptr<TestDatabase> database_;
  std::unique_ptr<db::Connection> connection_;
};

TEST_P(ReadRows, GivesTheRowsThatQueryGives) {
  for (const char* sql : {"SELECT N, A, B FROM T ORDER BY N", "SELECT N, A FROM T WHERE N > ? ORDER BY N DESC",
                          "SELECT A FROM T WHERE N > 100"}) {
    SCOPED_TRACE(sql);
    const std::vector<db::Value> params = std::string(sql).find('?') == std::string::npos
                                              ? std::vector<db::Value>{}
                                              : std::vector<db::Value>{std::string("1")};
    EXPECT_EQ(read(sql, params), connection_->query(sql, params));
  }
  EXPECT_EQ(read("SELECT N, A, B FROM T ORDER BY N")[2], (db::Row{"3", "três ☃", "x"}));
}

// What ends a reading half-way (the reader, the statement) passes through, and the connection
// runs the next statements, the same one included.
TEST_P(ReadRows, AReadingEndedHalfWayLeavesTheConnectionUsable) {
  const std::string sql = "SELECT N, A FROM T ORDER BY N";
  int seen = 0;
  EXPECT_THROW(connection_->readRows(sql, {},
                                     [&seen](std::span<const db::ValueView>) {
                                       if (++seen == 2) throw std::runtime_error("enough");
                                     }),
               std::runtime_error);
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(read(sql).size(), 4u);
  EXPECT_EQ(connection_->query("SELECT COUNT(*) FROM T"), (db::Rows{{"4"}}));

  EXPECT_THROW(read("SELECT NOSUCHCOLUMN FROM T"), db::Error);
  EXPECT_EQ(read(sql).size(), 4u);

  if (GetParam() == Engine::Postgres) {
    // Fails at the third row (in the order they were stored), after two rows have gone to the
    // reader.
    seen = 0;
    EXPECT_THROW(
        connection_->readRows("SELECT 10 / (3 - N) FROM T", {}, [&seen](std::span<const db::ValueView>) { ++seen; }),
        db::Error);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(read(sql).size(), 4u);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, ReadRows, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName());

const PacketField kFields[] = {{"NRCOTACAO", "integer", 0}, {"NMPRODUTO", "string", 50}, {"DSOBS", "string", 250}};

// The packet as a document, cells as the service reads them: a value of an integer field that
// reads as an integer is a number, anything else a text.
json documentOf(const std::vector<db::Row>& rows) {
  json fields = json::array();
  for (const PacketField& f : kFields) {
    json field = {{"name", f.name}, {"type", f.type}};
    if (std::string(f.type) == "string") field["size"] = f.size;
    fields.push_back(field);
  }
  json cells = json::array();
  for (const db::Row& row : rows) {
    json line = json::array();
    for (size_t f = 0; f < row.size() && f < std::size(kFields); ++f) {
      if (!row[f]) {
        line.push_back(nullptr);
        continue;
      }
      const std::string& text = *row[f];
      long long number = 0;
      const char* end = text.data() + text.size();
      const auto [at, error] = std::from_chars(text.data(), end, number);
      if (std::string(kFields[f].type) == "integer" && error == std::errc() && at == end)
        line.push_back(number);
      else
        line.push_back(text);
    }
    cells.push_back(line);
  }
  return {{"dataset", {{"fields", fields}, {"rows", cells}}}};
}

std::string written(const std::vector<db::Row>& rows) {
  PacketWriter writer(kFields);
  for (const db::Row& row : rows) {
    std::vector<db::ValueView> values;
    for (const db::Value& v : row) values.push_back(v ? db::ValueView(*v) : std::nullopt);
    writer.addRow(values);
  }
  EXPECT_EQ(writer.rows(), static_cast<long>(rows.size()));
  return std::move(writer).finish();
}

TEST(PacketWriter, WritesWhatTheDocumentWouldWrite) {
  struct Case {
    const char* name;
    std::vector<db::Row> rows;
  };
  const Case cases[] = {
      {"no rows", {}},
      {"plain texts and numbers", {{"1", "PARAFUSO", "ENTREGA EM 5 DIAS"}, {"2", "PORCA", std::nullopt}}},
      {"integers as numbers where they read as one",
       {{"-7", "a", "b"},
        {"007", "a", "b"},
        {"+5", "a", "b"},
        {"12a", "a", "b"},
        {"", "a", "b"},
        {"99999999999999999999", "a", "b"},
        {"9223372036854775807", "a", "b"}}},
      {"quotes, backslashes and control characters",
       {{"1", "ARRUELA \"M6\" 1\\2", std::string("tab\tline\nfeed\r\x01\x1f\x7f\b\f end")},
        {"2", std::string("nul \0 inside", 12), "/slash/"}}},
      {"UTF-8 of every length", {{"3", "AÇÃO é", "€ 12,50 ☃ 𝄞"}}},
      {"invalid UTF-8 replaced",
       {{"4", "lone \xff byte", "cut \xe2\x82"}, {"5", "overlong \xc0\xaf", "surrogate \xed\xa0\x80 end"}}},
      {"rows shorter and longer than the fields", {{"6"}, {"7", "a", "b", "extra"}, {}}},
      {"nulls everywhere", {{std::nullopt, std::nullopt, std::nullopt}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(written(c.rows), documentOf(c.rows).dump(-1, ' ', false, json::error_handler_t::replace));
  }
}

// A method's value written as JSON text goes into the answer as the document would.
TEST(PacketWriter, AnAnswerAroundAWrittenValueIsTheAnswerAroundTheDocument) {
  const std::vector<db::Row> rows{{"1", "AÇÃO \"x\"", std::nullopt}, {"2", "lone \xff", "y"}};
  rpc::Dispatcher dispatcher;
  dispatcher.add("Obj", "Written", 0, [&](const std::vector<std::string_view>&) {
    rpc::CallResult result;
    result.valueJson = written(rows);
    result.params = json::array();
    return result;
  });
  dispatcher.add("Obj", "Document", 0, [&](const std::vector<std::string_view>&) {
    rpc::CallResult result;
    result.value = documentOf(rows);
    result.params = json::array();
    return result;
  });
  const HttpReply document = dispatcher.handle(R"({"jsonrpc":"2.0","id":7,"method":"Obj.Document","params":[]})");
  const HttpReply text = dispatcher.handle(R"({"jsonrpc":"2.0","id":7,"method":"Obj.Written","params":[]})");
  EXPECT_EQ(text.status, 200);
  EXPECT_EQ(text.body, document.body);
  EXPECT_TRUE(json::parse(text.body).contains("result"));
}

}  // namespace
}  // namespace appserver::test
