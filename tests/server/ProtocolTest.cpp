// Every kind of bad request against the real server over HTTP: the answer the protocol
// gives for it, and no crash. Also the token, the size limit, the routes and TLS.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "tests/server/support/TestServer.h"

namespace appserver::test {
namespace {

using nlohmann::json;

// Sends malformed and borderline requests to an in-process server and compares status, headers and
// JSON body with tables of expected answers. A table row goes through RpcClient when an HTTP
// client can send it, or as literal bytes through rawExchange or tlsExchange when it cannot. The
// ProtocolTest cases share one database and server, so the two large tables finish with a good
// call that shows the server survived. The ProtocolLimits cases build their own server, because
// token, size limit and TLS are settings that must be filled in before the server is constructed.
struct BadRequest {
  const char* name;
  std::string body;
  int code;
  // Null where the request gave no usable integer id, as with a batch or the text id "7". With a
  // readable id the error repeats it even if another member is wrong: jsonrpc 1.0 with id 1 is
  // refused with id 1.
  json id;  // the id the error must carry
};

class ProtocolTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the fixture. The database has to exist first, because the
  // server's settings are made from its location.
  static void SetUpTestSuite() {
    database_ = new TestDatabase(Engine::Sqlite);
    server_ = new InProcessServer(testSettings(database_->location()));
  }
  // Takes down in reverse order, so the server is gone before the database it was configured with.
  static void TearDownTestSuite() {
    delete server_;
    delete database_;
  }
  // Static because the suite-wide set-up and tear-down are static and gtest makes a new fixture
  // object for each test. The fixture owns both objects through these raw pointers.
  static TestDatabase* database_;
  static InProcessServer* server_;
};
TestDatabase* ProtocolTest::database_ = nullptr;
InProcessServer* ProtocolTest::server_ = nullptr;

// The cases below fix its contract: exactly three text arguments, else -32602. A third argument
// that is neither S nor N passes that check and fails with -32000 instead.
const char* kImport = "Sup03300.rdmImportPedCol.ImportarPedCol";

// Takes the id and the method as json, not as int and text, so that a case can pass a wrong type,
// such as the method 5. Bytes that are not UTF-8 cannot come from here, since dump() throws on
// them; that case is written by hand.
std::string request(const json& id, const json& method, const json& params) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}.dump();
}

// The codes separate the stage at which a request fails: -32700 for text that does not parse,
// -32600 for JSON that is no valid request, -32601 for an unknown method, -32602 for wrong
// arguments and -32000 for a value the method itself refuses.
TEST_F(ProtocolTest, BadRequestsGetTheErrorThatFits) {
  // Together with the closing brackets this makes 200000 bytes of well-formed JSON, so the
  // expected code is -32600 and not -32700. A parser that recursed once per level without a bound
  // could run out of stack here.
  std::string deep(100000, '[');
  deep += std::string(100000, ']');
  // The number cases show where the line between the codes runs: 01 and 1. are not JSON numbers,
  // so the whole text fails to parse (-32700), while 1e999 and the 30 digits follow the JSON
  // grammar and are only unusable as an id (-32600).
  const std::vector<BadRequest> cases{
      {"empty body", "", -32700, nullptr},
      {"not JSON", "{\"jsonrpc\":", -32700, nullptr},
      {"not UTF-8", "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"\xff\",\"params\":[]}", -32700, nullptr},
      {"a number", "42", -32600, nullptr},
      {"a text", "\"system.objects\"", -32600, nullptr},
      {"a batch", "[" + request(1, "system.objects", json::array()) + "]", -32600, nullptr},
      {"deeply nested arrays", deep, -32600, nullptr},
      {"no jsonrpc", R"({"id":1,"method":"system.objects","params":[]})", -32600, 1},
      {"jsonrpc 1.0", R"({"jsonrpc":"1.0","id":1,"method":"system.objects","params":[]})", -32600, 1},
      {"no id (a notification)", R"({"jsonrpc":"2.0","method":"system.objects","params":[]})", -32600, nullptr},
      {"id a text", R"({"jsonrpc":"2.0","id":"7","method":"system.objects","params":[]})", -32600, nullptr},
      {"id a fraction", R"({"jsonrpc":"2.0","id":1.5,"method":"system.objects","params":[]})", -32600, nullptr},
      {"id null", R"({"jsonrpc":"2.0","id":null,"method":"system.objects","params":[]})", -32600, nullptr},
      {"id of 30 digits",
       R"({"jsonrpc":"2.0","id":123456789012345678901234567890,"method":"system.objects","params":[]})", -32600,
       nullptr},
      {"id past any double", R"({"jsonrpc":"2.0","id":1e999,"method":"system.objects","params":[]})", -32600, nullptr},
      {"id with a leading zero", R"({"jsonrpc":"2.0","id":01,"method":"system.objects","params":[]})", -32700, nullptr},
      {"id ending in a point", R"({"jsonrpc":"2.0","id":1.,"method":"system.objects","params":[]})", -32700, nullptr},
      {"method not a text", request(2, 5, json::array()), -32600, 2},
      {"no method", R"({"jsonrpc":"2.0","id":3,"params":[]})", -32600, 3},
      {"no params", R"({"jsonrpc":"2.0","id":4,"method":"system.objects"})", -32600, 4},
      {"params by name", request(5, kImport, json{{"a", "0001"}}), -32600, 5},
      {"unknown object", request(6, "Sup09999.rdmOutro.Metodo", json::array()), -32601, 6},
      {"unknown method", request(7, "Sup03300.rdmImportPedCol.Outro", json::array()), -32601, 7},
      {"method without object", request(8, "ImportarPedCol", json::array()), -32601, 8},
      {"object in other letter case", request(9, "sup03300.rdmimportpedcol.ImportarPedCol", json::array()), -32601, 9},
      {"two arguments", request(10, kImport, json{"0001", "text"}), -32602, 10},
      {"four arguments", request(11, kImport, json{"0001", "text", "N", "x"}), -32602, 11},
      {"a number argument", request(12, kImport, json{1, "text", "N"}), -32602, 12},
      {"a null argument", request(13, kImport, json{"0001", nullptr, "N"}), -32602, 13},
      {"an array argument", request(14, kImport, json{"0001", json::array(), "N"}), -32602, 14},
      {"arguments to system.objects", request(15, "system.objects", json{"x"}), -32602, 15},
      {"a flag that is neither S nor N", request(16, kImport, json{"0001", "text", "X"}), -32000, 16},
  };
  // One client serves all rows, so a refused request must also leave things fit for the next row.
  RpcClient client(server_->url());
  for (const BadRequest& c : cases) {
    // Adds the row's name to any failure reported in this pass of the loop.
    SCOPED_TRACE(c.name);
    HttpAnswer answer = client.post(c.body);
    // A JSON-RPC error still travels with HTTP status 200. A mismatch ends the whole test here, so
    // the remaining rows are not tried.
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.headers["content-type"], "application/json; charset=utf-8");
    const json reply = answer.json();
    EXPECT_EQ(reply["jsonrpc"], "2.0");
    EXPECT_EQ(reply["id"], c.id);
    // Asserted before the member is read: on a const json, operator[] requires that the key
    // exists.
    ASSERT_TRUE(reply.contains("error")) << answer.body;
    EXPECT_FALSE(reply.contains("result"));
    EXPECT_EQ(reply["error"]["code"], c.code) << answer.body;
    EXPECT_TRUE(reply["error"]["message"].is_string());
  }
  // The server is still there and answers on the same connection.
  EXPECT_TRUE(client.call("system.objects", json::array()).contains("result"));
}

// Compares the complete list in its order, so a new service has to be added here and in the size
// limit and TLS tests, which spell out the same four names.
TEST_F(ProtocolTest, SystemObjectsNamesTheImportService) {
  RpcClient client(server_->url());
  const json reply = client.call("system.objects", json::array());
  // The first call of a new client carries the id 1; the size limit test relies on this too.
  EXPECT_EQ(reply["id"], 1);
  EXPECT_EQ(reply["result"], (json{{"value",
                                    {"Sup03300.rdmImportPedCol", "Sup03310.rdmMapaCotacao", "Sup03310.rdmPedidoCompra",
                                     "Sup03320.rdmPedidoCotacao"}},
                                   {"params", json::array()}}));
}

// The checks of a balancer or a supervisor need no token.
TEST(ProtocolLimits, HealthAndReadinessNeedNoToken) {
  TestDatabase database(Engine::Sqlite);
  Settings settings = testSettings(database.location());
  // Without a token in the settings the checks below would prove nothing; the last line of the
  // test shows that it is in force.
  settings.token = "s3cr3t-token";
  InProcessServer server(settings);
  RpcClient client(server.url());
  for (const char* path : {"/health", "/ready"}) {
    SCOPED_TRACE(path);
    // The third argument replaces the POST that the client otherwise sends.
    const HttpAnswer answer = client.post("", path, "GET");
    EXPECT_EQ(answer.status, 200);
    // The path is made a std::string so that its text is compared and not two pointers. /health
    // must say "ok" and /ready must say "ready".
    EXPECT_EQ(answer.json()["status"], std::string(path) == "/health" ? "ok" : "ready");
    EXPECT_EQ(client.post("", path, "POST").status, 404);  // only GET is a check
  }
  // The same client without a token is refused on the RPC route. The token is judged before the
  // body: {} on an open server would be an invalid request, not a 401.
  EXPECT_EQ(client.post("{}").status, 401);
}

// A path the server does not know gives 404 whatever the body; /rpc with another method gives 405,
// and for GET the Allow header naming the one that works is checked.
TEST_F(ProtocolTest, OnlyPostToRpcIsARoute) {
  RpcClient client(server_->url());
  EXPECT_EQ(client.post("{}", "/other").status, 404);
  EXPECT_EQ(client.post("{}", "/", "POST").status, 404);
  HttpAnswer get = client.post("", "/rpc", "GET");
  EXPECT_EQ(get.status, 405);
  EXPECT_EQ(get.headers["allow"], "POST");
  EXPECT_EQ(client.post("{}", "/rpc", "PUT").status, 405);
}

// Requests no HTTP client library sends, over a plain socket: the status, and the protocol's
// JSON error where the server itself answers.
TEST_F(ProtocolTest, StrictHttp) {
  const std::string body = request(1, "system.objects", json::array());
  // Carries its own CRLF, so rows can join it with other headers or repeat it. The bare CR and
  // bare LF rows cut these two characters off again.
  const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
  // Ends after a header line without the blank line, so each row adds its own headers and then
  // closes the block itself.
  const std::string post = "POST /rpc HTTP/1.1\r\nConnection: close\r\n";
  // Cuts the text into chunks of at most `piece` bytes. The 62 bytes of `body` in pieces of 7
  // become eight chunks of 7 and one of 6, followed by the closing chunk of size 0.
  auto chunked = [](const std::string& text, size_t piece) {
    std::string out;
    for (size_t at = 0; at < text.size(); at += piece) {
      const std::string part = text.substr(at, piece);
      char size[16];
      // Chunk sizes are written in hexadecimal, hence %zx.
      std::snprintf(size, sizeof size, "%zx\r\n", part.size());
      out += size + part + "\r\n";
    }
    // The last CRLF is the empty line that ends the trailers. The trailer rows drop exactly these
    // two characters, put an X-T line in their place and close the block again.
    return out + "0\r\n\r\n";
  };
  struct Case {
    const char* name;
    std::string bytes;
    int status;
    // Empty for the 200 rows and also for the 404 of the absolute-form target, where only the
    // status is checked.
    std::optional<int> code;  // the JSON-RPC error code of the body, when the body is one
  };
  // A NUL is added as std::string(1, '\0'), because a plain literal would be cut off there when
  // converted to a string. Among the body framing rows, equal Content-Length headers are accepted
  // and different ones refused. "gzip, chunked" gets 501, since its end can be found but the
  // coding is not supported, while a list that does not end in chunked gets 400.
  const std::vector<Case> cases{
      {"a good request", post + "Host: x\r\n" + length + "\r\n" + body, 200, std::nullopt},
      {"HTTP/1.0 needs no Host", "POST /rpc HTTP/1.0\r\n" + length + "\r\n" + body, 200, std::nullopt},
      {"HTTP/1.1 without Host", post + length + "\r\n" + body, 400, -32600},
      {"two different Content-Length headers", post + "Host: x\r\n" + length + "Content-Length: 3\r\n\r\n" + body, 400,
       -32600},
      {"the same Content-Length twice", post + "Host: x\r\n" + length + length + "\r\n" + body, 200, std::nullopt},
      {"a NUL in a header value",
       post + "Host: x\r\nX-Note: a" + std::string(1, '\0') + "b\r\n" + length + "\r\n" + body, 400, -32600},
      {"a chunked body", post + "Host: x\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(body, 7), 200, std::nullopt},
      {"a NUL in the last header", post + length + "Host: x" + std::string(1, '\0') + "y\r\n\r\n" + body, 400, -32600},
      {"a NUL in a header name", post + "Host: x\r\nX-" + std::string(1, '\0') + "A: b\r\n" + length + "\r\n" + body,
       400, -32600},
      {"a request line without a version", "POST /rpc\r\nHost: x\r\n\r\n", 400, -32600},
      {"a request line of HTTP/0.9", "GET /rpc\r\n", 400, -32600},
      {"a request line of garbage", "\x01\x02 \x03\r\n\r\n", 400, -32600},
      {"a request line with a NUL", "POST /r" + std::string(1, '\0') + "pc HTTP/1.1\r\nHost: x\r\n\r\n", 400, -32600},
      {"an HTTP version the server does not speak", "POST /rpc HTTP/2.0\r\nHost: x\r\n" + length + "\r\n" + body, 505,
       -32600},
      {"an HTTP version before 1.0", "POST /rpc HTTP/0.9\r\n" + length + "\r\n" + body, 505, -32600},
      {"headers past the memory of a connection", post + "Host: x\r\nX-Big: " + std::string(70000, 'a') + "\r\n\r\n",
       431, -32600},
      {"a request line past the memory of a connection", "POST /" + std::string(70000, 'r') + " HTTP/1.1\r\n\r\n", 414,
       -32600},
      {"empty lines before the request line", "\r\n\r\n" + post + "Host: x\r\n" + length + "\r\n" + body, 200,
       std::nullopt},
      // A body whose end the server could not find would be read as the next request.
      {"a Transfer-Encoding that does not end in chunked", post + "Host: x\r\nTransfer-Encoding: gzip\r\n\r\n" + body,
       400, -32600},
      {"chunked before another coding", post + "Host: x\r\nTransfer-Encoding: chunked, gzip\r\n\r\n" + body, 400,
       -32600},
      {"another coding before chunked", post + "Host: x\r\nTransfer-Encoding: gzip, chunked\r\n\r\n" + chunked(body, 7),
       501, -32600},
      {"Transfer-Encoding and Content-Length",
       post + "Host: x\r\nTransfer-Encoding: chunked\r\n" + length + "\r\n" + chunked(body, 7), 400, -32600},
      {"two Host headers", post + "Host: x\r\nHost: y\r\n" + length + "\r\n" + body, 400, -32600},
      {"an absolute-form target",
       "POST http://x:1/rpc HTTP/1.1\r\nConnection: close\r\nHost: x\r\n" + length + "\r\n" + body, 200, std::nullopt},
      {"an absolute-form target elsewhere", "POST HTTPS://x/other HTTP/1.1\r\nHost: x\r\n" + length + "\r\n" + body,
       404, std::nullopt},
      // Answered at once, not when the header deadline has passed.
      {"bare CR line ends", "POST /rpc HTTP/1.1\rHost: x\r" + length.substr(0, length.size() - 2) + "\r\r" + body, 400,
       -32600},
      {"a bare CR in a header", post + "Host: x\rX-A: b\r\n" + length + "\r\n" + body, 400, -32600},
      {"bare LF line ends", "POST /rpc HTTP/1.1\nHost: x\n" + length.substr(0, length.size() - 2) + "\n\n" + body, 400,
       -32600},
      // Lines the parser holds until their end has come are bounded.
      {"a chunk-size line past the memory of a connection",
       post + "Host: x\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(200000, '0') + "1\r\nx\r\n0\r\n\r\n", 400,
       -32600},
      {"a chunk extension past the memory of a connection",
       post + "Host: x\r\nTransfer-Encoding: chunked\r\n\r\n1;a=" + std::string(200000, 'b') + "\r\nx\r\n0\r\n\r\n",
       400, -32600},
      {"trailers past the memory of a connection",
       post + "Host: x\r\nTransfer-Encoding: chunked\r\n\r\n" +
           chunked(body, 7).substr(0, chunked(body, 7).size() - 2) + "X-T: " + std::string(200000, 't') + "\r\n\r\n",
       400, -32600},
      {"trailers within the bound",
       post + "Host: x\r\nTransfer-Encoding: chunked\r\n\r\n" +
           chunked(body, 7).substr(0, chunked(body, 7).size() - 2) + "X-T: t\r\n\r\n",
       200, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Works from the port and not through a shared client, so what one row does to its connection
    // cannot disturb the next row.
    const RawAnswer answer = rawExchange(server_->port(), c.bytes);
    EXPECT_EQ(answer.status, c.status) << answer.head << "\n\n" << answer.body;
    if (c.status == 200) {
      // Reading a name out of the result shows that the body arrived whole and was run, which the
      // status alone would not.
      EXPECT_EQ(json::parse(answer.body)["result"]["value"][0], "Sup03300.rdmImportPedCol") << answer.body;
    }
    if (c.code) {
      // The leading CRLF ties the match to the start of a header line, so the same words inside
      // another header's value do not count.
      EXPECT_NE(answer.head.find("\r\nContent-Type: application/json"), std::string::npos) << answer.head;
      const json error = json::parse(answer.body, nullptr, false);
      EXPECT_EQ(error["jsonrpc"], "2.0") << answer.body;
      // Null even where the body holds a request with id 1: these requests are refused as HTTP,
      // before the id in the JSON counts.
      EXPECT_EQ(error["id"], nullptr) << answer.body;
      EXPECT_EQ(error["error"]["code"], *c.code) << answer.body;
      EXPECT_TRUE(error["error"]["message"].is_string()) << answer.body;
    }
  }
  // Still there.
  EXPECT_TRUE(RpcClient(server_->url()).call("system.objects", json::array()).contains("result"));
}

TEST(ProtocolLimits, BodyPastTheLimitIsRefusedWith413) {
  TestDatabase database(Engine::Sqlite);
  Settings settings = testSettings(database.location());
  // Set before the server is built. The bound is inclusive: 4096 bytes are served, and more than
  // that gets 413.
  settings.maxRequestBytes = 4096;
  InProcessServer server(settings);
  RpcClient client(server.url());

  std::string atLimit = request(1, "system.objects", json::array());
  // Pads the 62 byte request with spaces to exactly 4096 bytes. White space after the value is
  // allowed in JSON, so the request stays valid and only its size is tested.
  atLimit.resize(4096, ' ');
  EXPECT_EQ(client.post(atLimit).json()["result"]["value"],
            (json{"Sup03300.rdmImportPedCol", "Sup03310.rdmMapaCotacao", "Sup03310.rdmPedidoCompra",
                  "Sup03320.rdmPedidoCotacao"}));

  // These are lengths of the text argument; the body around it is about 100 bytes longer. The last
  // one is 3 * 2^20 = 3145728 bytes.
  for (size_t size : {size_t{4097}, size_t{100000}, size_t{3} << 20}) {
    SCOPED_TRACE(size);
    std::string body = request(2, kImport, json{"0001", std::string(size, 'x'), "N"});
    // A new client for each size, so no row depends on the state in which a refused upload left a
    // connection.
    RpcClient fresh(server.url());
    HttpAnswer answer = fresh.post(body);
    EXPECT_EQ(answer.status, 413);
    // Compared as parsed JSON, so the order of the members does not matter. The id is null
    // although the request carries 2, as a body that is too large is not parsed for it.
    EXPECT_EQ(answer.json(), json::parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,)"
                                         R"("message":"Request body exceeds the limit of 4096 bytes"}})"));
  }
  // Shows that the server still serves new connections after the refusals.
  EXPECT_EQ(RpcClient(server.url()).call("system.objects", json::array())["id"], 1);

  // A body without a declared length past the limit gets the same answer.
  std::string chunks;
  const std::string large = request(3, kImport, json{"0001", std::string(70000, 'x'), "N"});
  for (size_t at = 0; at < large.size(); at += 1000) {
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", large.substr(at, 1000).size());
    chunks += size + large.substr(at, 1000) + "\r\n";
  }
  // With no Content-Length to judge by, the server can only find the excess by counting the bytes
  // as they come in.
  const RawAnswer chunked = rawExchange(
      server.port(), "POST /rpc HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks + "0\r\n\r\n");
  EXPECT_EQ(chunked.status, 413) << chunked.head;
  // Compared as text here, unlike the answers above, so this also fixes the order of the members,
  // which is alphabetical, and the absence of spaces.
  EXPECT_EQ(
      chunked.body,
      R"({"error":{"code":-32600,"message":"Request body exceeds the limit of 4096 bytes"},"id":null,"jsonrpc":"2.0"})");
}

TEST(ProtocolLimits, TokenIsRequiredWhenTheServerHasOne) {
  TestDatabase database(Engine::Sqlite);
  Settings settings = testSettings(database.location());
  settings.token = "s3cr3t-token";
  InProcessServer server(settings);
  // One answer for all refusals, so a caller cannot tell a missing token from a wrong one.
  const json unauthorized =
      json::parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32001,"message":"Unauthorized"}})");
  const std::string body = request(1, "system.objects", json::array());

  struct Case {
    const char* name;
    std::string token;  // empty: no Authorization header
  };
  // Each wrong token catches a different faulty comparison: one differs only in its last letter,
  // one has the right token as its beginning, and one is itself only the beginning of the right
  // token.
  for (const Case& c : {Case{"no header", ""}, Case{"wrong token", "s3cr3t-tokem"},
                        Case{"longer token", "s3cr3t-token2"}, Case{"shorter token", "s3cr3t"}}) {
    SCOPED_TRACE(c.name);
    RpcClient client(server.url());
    client.setBearer(c.token);
    HttpAnswer answer = client.post(body);
    EXPECT_EQ(answer.status, 401);
    EXPECT_EQ(answer.json(), unauthorized);
  }
  RpcClient client(server.url());
  client.setBearer("s3cr3t-token");
  EXPECT_TRUE(client.call("system.objects", json::array()).contains("result"));

  // The header's whole value counts; the scheme's name in any letter case.
  struct Raw {
    const char* name;
    std::string authorization;
    int status;
  };
  // The explicit length 21 counts 19 characters of scheme and token, the NUL and the x. Without it
  // the string would end at the NUL and hold the correct token, so the row would test nothing. The
  // expected 400 is that of a malformed header, not the 401 of a wrong token.
  for (const Raw& c : {Raw{"token followed by a NUL", std::string("Bearer s3cr3t-token\0x", 21), 400},
                       Raw{"scheme in small letters", "bearer s3cr3t-token", 200},
                       Raw{"scheme in capitals", "BEARER s3cr3t-token", 200}}) {
    SCOPED_TRACE(c.name);
    // Sent as raw bytes because setBearer takes only the token, while these rows vary the scheme
    // and the bytes after the token.
    const RawAnswer answer =
        rawExchange(server.port(),
                    "POST /rpc HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                    "Authorization: " +
                        c.authorization + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(answer.status, c.status) << answer.head;
  }
}

// Sends `bytes` over TLS (the certificate is not checked) and reads until the server closes.
std::string tlsExchange(uint16_t port, const std::string& bytes) {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  SSL* tls = SSL_new(context);
  const int socket = openSocket(port);
  std::string answer;
  SSL_set_fd(tls, socket);
  // If the handshake or the write fails, nothing is read and the empty answer is returned, so the
  // caller's comparison of the status line fails.
  if (SSL_connect(tls) == 1 && SSL_write(tls, bytes.data(), static_cast<int>(bytes.size())) > 0) {
    char buffer[4096];
    // SSL_read returns zero or less both at the end of the connection and on an error; either one
    // ends the loop with what has arrived so far.
    for (int n; (n = SSL_read(tls, buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
  }
  // SSL_set_fd does not hand the socket over, so freeing the TLS object leaves it open and it has
  // to be closed separately.
  SSL_free(tls);
  SSL_CTX_free(context);
  ::close(socket);
  return answer;
}

TEST(ProtocolLimits, TlsWithCertificateAndKey) {
  TestDatabase database(Engine::Sqlite);
  TempFolder folder;
  const std::string certificate = (folder.path() / "server.pem").string();
  const std::string key = (folder.path() / "server.key").string();
  writeSelfSignedCertificate(certificate, key);
  // Goes through the command line options, so their reading is tested as well. Port 0 lets the
  // system pick a free port, which is why the URL below asks the server for the real one.
  const Settings settings =
      loadSettings({"--database", QString::fromStdString(database.location()), "--port", "0", "--tls-certificate",
                    QString::fromStdString(certificate), "--tls-key", QString::fromStdString(key)},
                   {});
  InProcessServer server(settings);
  RpcClient client("https://127.0.0.1:" + std::to_string(server.port()) + "/rpc");
  // A self-signed certificate is its own issuer, so the client can check the server with the same
  // file.
  client.setCertificateAuthority(certificate);
  EXPECT_EQ(client.call("system.objects", json::array())["result"]["value"],
            (json{"Sup03300.rdmImportPedCol", "Sup03310.rdmMapaCotacao", "Sup03310.rdmPedidoCompra",
                  "Sup03320.rdmPedidoCotacao"}));
  // A request that does not read gets the same answer through TLS as in the clear.
  for (const auto& [bytes, status] : std::vector<std::pair<std::string, std::string>>{
           {"GET /rpc\r\n", "400"}, {"POST /rpc HTTP/2.0\r\nHost: x\r\n\r\n", "505"}}) {
    SCOPED_TRACE(bytes);
    const std::string answer = tlsExchange(server.port(), bytes);
    // "HTTP/1.1 " has 9 characters and the status 3, hence the first 12. The status is kept as
    // text in the table for this comparison.
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 " + status) << answer;
    const size_t body = answer.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos) << answer;
    // The body starts after the four characters of the blank line that was found above.
    EXPECT_EQ(json::parse(answer.substr(body + 4))["error"]["code"], -32600) << answer;
  }
  RpcClient plain(server.url());
  // This client was not given the certificate, and its call must throw instead of returning an
  // HTTP answer. The timeout bounds the wait should the server stay silent.
  plain.setTimeoutSeconds(5);
  EXPECT_THROW(plain.post(request(1, "system.objects", json::array())), std::runtime_error);
}

TEST(ProtocolLimits, ACertificateAndKeyThatCannotServeAreNamed) {
  TestDatabase database(Engine::Sqlite);
  TempFolder folder;
  const auto file = [&](const char* name) { return (folder.path() / name).string(); };
  writeSelfSignedCertificate(file("one.pem"), file("one.key"));
  // Two pairs that are each valid alone: the mismatch in the first case only shows when
  // certificate and key are compared with each other.
  writeSelfSignedCertificate(file("two.pem"), file("two.key"));
  // The temporary stream is destroyed at the end of this statement, so the text is on disk before
  // a server opens the file.
  std::ofstream(file("garbage.pem")) << "not a certificate\n";
  struct Case {
    const char* name;
    // A part of the expected message, which must tell the three faults apart.
    std::string certificate, key, reason;
  };
  for (const Case& c :
       {Case{"a key of another certificate", file("one.pem"), file("two.key"),
             "the TLS key does not belong to the certificate"},
        Case{"a certificate that is none", file("garbage.pem"), file("one.key"),
             "the TLS certificate is not a PEM certificate"},
        Case{"a key that is none", file("one.pem"), file("garbage.pem"), "the TLS key is not a PEM private key"}}) {
    SCOPED_TRACE(c.name);
    // Stands outside the try block: reading the options has to succeed with these files, and the
    // refusal has to come from constructing the server.
    const Settings settings =
        loadSettings({"--database", QString::fromStdString(database.location()), "--port", "0", "--tls-certificate",
                      QString::fromStdString(c.certificate), "--tls-key", QString::fromStdString(c.key)},
                     {});
    try {
      InProcessServer server(settings);
      // Reached only if the constructor did not throw.
      ADD_FAILURE() << "started";
    } catch (const std::runtime_error& refused) {
      // Looks for the reason within the message, so the server may put other text around it.
      EXPECT_NE(std::string(refused.what()).find(c.reason), std::string::npos) << refused.what();
    }
  }
}

}  // namespace
}  // namespace appserver::test
