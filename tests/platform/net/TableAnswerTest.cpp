// An answer read for its data packet straight into a compact table (decodeTableAnswer) reads
// every cell as the document reader's data packet holds it, refuses what that reader refuses
// with the same reason, and a call through the connection refuses a value that is no packet as
// CheckResultServ does.

#include <gtest/gtest.h>

#include <functional>
#include <variant>

#include "NetTestSupport.h"
#include "platform/dataset/PacketTable.h"
#include "platform/net/CheckResultServ.h"
#include "platform/net/JsonRpc.h"

using namespace sup;
using namespace sup::nettest;
using nlohmann::json;
using sup::test::Reply;
using sup::test::RpcServer;

namespace {

// Feeds the same JSON-RPC bodies to two readers, decodeAnswer with toRemoteValue and the direct
// decodeTableAnswer, and requires equal results. The document reader serves as the reference: a
// good body is compared cell by cell, and for the others each reader's outcome is turned into one
// line of text and the lines are compared. Bodies are built with id 7 and two final values, and
// both readers are told to expect just that. The last test takes the path through a live
// connection, with CheckResultServ as the reference for a refused value.
std::string answerOf(const std::string& value, const std::string& params = R"([null,"kept"])") {
  return R"({"jsonrpc":"2.0","id":7,"result":{"params":)" + params + R"(,"value":)" + value + "}}";
}

// Each row is there for a reason: spaces around cells, escapes, a surrogate pair beside plain
// UTF-8, an integer of 2^64 - 1 that no signed 64-bit type holds, fractions and exponents, and an
// empty text next to a null. Field N has no size and B has neither type nor size, so the defaults
// must agree too. The properties mix a text, a number and a list.
const std::string kDataset = R"({"dataset":{
  "fields":[{"name":"A","type":"string","size":20},{"name":"N","type":"integer"},{"name":"B"}],
  "rows":[
    ["plain", 42, true],
    [ "quote \" back \\ line \n tab \t" , -7 , false ],
    ["\u00e7\u00e3o \ud83d\ude00 já", 18446744073709551615, null],
    ["", 1.5, "x"],
    [null, 1e20, "x"],
    ["plain", 0.1, "y"]
  ],
  "properties":{"stored":"12","count":3,"ignored":[1]}}})";

// Whether the table holds what the document reader's packet holds, cell by cell.
void expectSameTable(const PacketTable& table, const DataPacket& packet) {
  // The sizes are asserted before any indexing. A failed ASSERT leaves just this function, and the
  // calling test goes on.
  ASSERT_EQ(table.fields().size(), packet.fields.size());
  for (size_t f = 0; f < packet.fields.size(); ++f) {
    EXPECT_EQ(table.fields()[f].name, packet.fields[f].name);
    EXPECT_EQ(table.fields()[f].type, packet.fields[f].type);
    EXPECT_EQ(table.fields()[f].size, packet.fields[f].size);
  }
  EXPECT_EQ(table.properties(), packet.properties);
  ASSERT_EQ(table.rowCount(), packet.rows.size());
  for (size_t r = 0; r < packet.rows.size(); ++r) {
    for (size_t f = 0; f < packet.fields.size(); ++f) {
      const int field = static_cast<int>(f);
      // In the packet a null is an empty optional. Asked separately from the text because both a
      // null and an empty text read as "": rows 3 and 4 of column A differ only here.
      EXPECT_EQ(table.isNull(r, field), !packet.rows[r][f]) << "row " << r << " field " << f;
      EXPECT_EQ(table.qtext(r, field), packet.rows[r][f].value_or(QString())) << "row " << r << " field " << f;
    }
  }
}

// The reason, the fault or the value kind each reader gives for a body.
QString outcome(const std::function<void()>& read) {
  // A body that is accepted gives "read", so one reader accepting what the other refuses shows as
  // a difference. An error object gives, for example, "fault -32000: Falhou.". Exceptions of other
  // types are not caught and fail the test.
  try {
    read();
    return QStringLiteral("read");
  } catch (const jsonrpc::ProtocolViolation& v) {
    return QStringLiteral("violation: ") + v.reason();
  } catch (const jsonrpc::RpcFault& fault) {
    return QStringLiteral("fault %1: %2").arg(fault.code()).arg(fault.message());
  }
}

}  // namespace

// Reads one body both ways and compares fields, properties, cells and final values, then checks
// what the table offers beyond the packet: shared cells and numbers.
TEST(TableAnswer, ReadsEveryCellAsTheDocumentReaderDoes) {
  std::string body = answerOf(kDataset);
  const jsonrpc::Answer document = jsonrpc::decodeAnswer(body, 7, 2);
  const DataPacket packet = jsonrpc::toRemoteValue(document).dataPacket();
  const jsonrpc::TableAnswer answer = jsonrpc::decodeTableAnswer(body, 7, 2);
  // std::get below would throw if the answer held something other than a table.
  ASSERT_TRUE(std::holds_alternative<PacketTable>(answer.value));
  const PacketTable& table = std::get<PacketTable>(answer.value);
  expectSameTable(table, packet);
  EXPECT_EQ(answer.params, document.params);
  // Equal texts of a column are one cell; the numbers read back as numbers.
  EXPECT_EQ(table.cell(0, 0), table.cell(5, 0));
  // Rows 3 and 5 hold "x" and "y" in column B, so different texts must not share a cell.
  EXPECT_NE(table.cell(3, 2), table.cell(5, 2));
  EXPECT_EQ(table.integer(1, 1), -7);
  // Row 3 holds 1.5 in column N, which is not a whole number, so there is no integer to give.
  EXPECT_EQ(table.integer(3, 1), std::nullopt);
  // And a table made from a packet is the same table.
  expectSameTable(PacketTable(packet), packet);
}

// The cases do not state the right outcome; they require that both readers give the same one, down
// to the wording. Some bodies, such as the plain text value, are not faulty answers at all and
// keep the two in step on what is accepted.
TEST(TableAnswer, RefusesWhatTheDocumentReaderRefuses) {
  // Opens a dataset of two fields and stops inside its rows; a case adds one row and the closing
  // brackets.
  const std::string row = R"({"dataset":{"fields":[{"name":"A"},{"name":"B"}],"rows":[)";
  // The bodies around the depth bound count from the outermost object: that is level 1 and the
  // result is level 2, so a value of 30 brackets reaches 32 and one of 31 reaches 33. A cell
  // starts deeper, inside value, dataset, rows and row, so 30 brackets there end at 36.
  const struct {
    const char* name;
    std::string body;
  } cases[] = {
      {"not JSON", "{\"jsonrpc\":"},
      {"a list", "[1,2]"},
      {"something after the answer", answerOf(kDataset) + " {}"},
      {"another version", R"({"jsonrpc":"1.0","id":7,"result":{"value":null,"params":[null,null]}})"},
      {"another call's id", R"({"jsonrpc":"2.0","id":8,"result":{"value":null,"params":[null,null]}})"},
      {"an error", R"({"jsonrpc":"2.0","id":7,"error":{"code":-32000,"message":"Falhou."}})"},
      {"an error with no id", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32601,"message":"x"}})"},
      {"an error without a code", R"({"jsonrpc":"2.0","id":7,"error":{"message":"x"}})"},
      {"an error that is no object", R"({"jsonrpc":"2.0","id":7,"error":"x"})"},
      {"no result", R"({"jsonrpc":"2.0","id":7})"},
      {"no value", R"({"jsonrpc":"2.0","id":7,"result":{"params":[null,null]}})"},
      {"too few final values", answerOf("null", "[null]")},
      {"a final value that is a number", answerOf("null", "[null,1]")},
      {"a value that is a list", answerOf("[1]")},
      {"a packet beside another member", answerOf(R"({"dataset":{"fields":[],"rows":[]},"x":1})")},
      {"a packet that is no object", answerOf(R"({"dataset":1})")},
      {"a packet without fields", answerOf(R"({"dataset":{"rows":[]}})")},
      {"a packet without rows", answerOf(R"({"dataset":{"fields":[]}})")},
      {"a field without a name", answerOf(R"({"dataset":{"fields":[{"type":"string"}],"rows":[]}})")},
      {"a field twice", answerOf(R"({"dataset":{"fields":[{"name":"A"},{"name":"a"}],"rows":[]}})")},
      {"a row short of a cell", answerOf(row + R"(["x"]]}})")},
      {"a row with a cell too many", answerOf(row + R"(["x","y","z"]]}})")},
      {"a cell that is a list", answerOf(row + R"(["x",[1]]]}})")},
      {"a number past what a double holds", answerOf(row + R"(["x",1e999]]}})")},
      {"properties that are no object", answerOf(R"({"dataset":{"fields":[],"rows":[],"properties":1}})")},
      {"text", answerOf(R"("O serviço falhou.")")},
      {"a value nested one level past the bound", answerOf(std::string(31, '[') + std::string(31, ']'))},
      {"a value nested 100,000 levels", answerOf(std::string(100'000, '[') + std::string(100'000, ']'))},
      {"a value nested up to the bound", answerOf(std::string(30, '[') + std::string(30, ']'))},
      {"a cell nested past the bound",
       answerOf(row + R"(["x",)" + std::string(30, '[') + std::string(30, ']') + "]]}}")},
      {"a member of the packet nested past the bound",
       answerOf(R"({"dataset":{"fields":[],"rows":[],"x":)" + std::string(30, '[') + std::string(30, ']') + "}}")},
      {"a member nested deeper than the bound", R"({"jsonrpc":"2.0","id":7,"x":)" + std::string(40, '[') +
                                                    std::string(40, ']') +
                                                    R"(,"result":{"value":null,"params":[null,null]}})"},
  };
  for (const auto& c : cases) {
    // One string goes to both readers in turn, so a difference cannot come from the input.
    std::string body = c.body;
    // The conversion belongs to the reference: faults of the packet itself, such as a short row,
    // may show there and not while decoding.
    const QString byDocument =
        outcome([&] { static_cast<void>(jsonrpc::toRemoteValue(jsonrpc::decodeAnswer(body, 7, 2))); });
    const QString byTable = outcome([&] { static_cast<void>(jsonrpc::decodeTableAnswer(body, 7, 2)); });
    EXPECT_EQ(byTable, byDocument) << c.name;
  }
}

// Three calls take three queued answers in order: a text, a number and a packet. The first two
// must raise, and the third shows that a refused value does not spoil the connection for the next
// call.
TEST(TableAnswer, ACallRefusesAValueThatIsNoPacketAsCheckResultServDoes) {
  RpcServer server;
  server.answerNext(kImport, Reply::value("O serviço do mapa falhou."));
  server.answerNext(kImport, Reply::value(12));
  server.answerNext(kImport, Reply::dataset({{"A", 5, "string"}}, {json::array({"x"}), json::array({nullptr})}));
  Target target;
  target.port = server.port();
  auto net = makeConnection(target, /*throwException=*/true);
  // Each run sends a new call and so takes the next answer. The first run also opens the
  // connection, as nothing here called SetConnected.
  auto callTable = [&] { return net->AppServer().CallTable("ImportarPedCol", {ByVal("a"), ByVal("b"), ByVal("c")}); };
  // A text in place of a packet is the service's own message and reaches the user unchanged.
  EXPECT_EQ(messageOf<EServerError>(callTable), "O serviço do mapa falhou.");
  const QString numberRefused = messageOf<EServerError>(callTable);
  // The expected wording is taken from CheckResultServ itself, so the two cannot drift apart
  // unnoticed.
  EXPECT_EQ(numberRefused, messageOf<EServerError>([] { CheckResultServ(TRemoteValue::fromNumber(12), true, 4); }));
  const PacketTable table = callTable();
  // Asserted before the cells are read, as an index past the last row has no meaning.
  ASSERT_EQ(table.rowCount(), 2u);
  EXPECT_EQ(table.qtext(0, 0), "x");
  // The JSON null arrives as a null cell, not as an empty text.
  EXPECT_TRUE(table.isNull(1, 0));
}
