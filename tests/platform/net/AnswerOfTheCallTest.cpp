// An answer belongs to its call: bytes a server leaves after an answer (a Content-Length shorter
// than what it sent, a second answer behind the first, written apart from the answer) are
// never read as the next call's answer, and an answer with another call's id is refused; either way the connection is
// closed and the next call goes on a new one.

#include <gtest/gtest.h>

#include <atomic>

#include "NetTestSupport.h"
#include "tests/support/rpcserver/RawHttpServer.h"

using namespace sup;
using namespace sup::nettest;
using nlohmann::json;
using sup::test::httpAnswer;
using sup::test::RawHttpServer;
using sup::test::RawRequest;

namespace {

std::string result(const json& id, const json& value) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"result", {{"value", value}, {"params", {nullptr, nullptr, nullptr}}}}}
      .dump();
}

json rowsWithMarks(const std::string& marks) {
  json row = json::array();
  for (const auto& field : sup::test::errorRowFields()) row.push_back(field.name == "DSERRO" ? json(marks) : json(""));
  return sup::test::datasetValue(sup::test::errorRowFields(), {row});
}

json noRows() { return sup::test::datasetValue(sup::test::errorRowFields(), {}); }

std::vector<std::string> objects(const RawRequest& r) {
  return {httpAnswer(
      json{{"jsonrpc", "2.0"}, {"id", r.id}, {"result", {{"value", {kObject}}, {"params", json::array()}}}}.dump())};
}

/// The marks of the one row of an answer, or "none".
QString marksOf(const TRemoteValue& reply) {
  if (reply.kind() != TRemoteValue::Kind::DataPacket || reply.dataPacket().rows.empty()) return "none";
  return *reply.dataPacket().rows.front()[6];
}

}  // namespace

TEST(AnswerOfTheCall, WhatAServerLeavesBehindAnAnswerIsNeverTheNextAnswer) {
  // The first import's answer is followed by bytes of the script's choosing; the second
  // import's own answer is the row "X0100".
  const struct {
    const char* name;
    RawHttpServer::Script firstAnswer;
    QString firstMarks;  // empty: the first call fails
  } cases[] = {
      {"a whole answer for the next call behind the first",
       [](const RawRequest& r) {
         return std::vector{httpAnswer(result(r.id, rowsWithMarks("X1000"))),
                            httpAnswer(result(r.id.get<int>() + 1, noRows()))};
       },
       "X1000"},
      {"a length that stops before the body's end",
       [](const RawRequest& r) {
         const std::string body = result(r.id, rowsWithMarks("X1000"));
         const std::string stray = httpAnswer(result(r.id.get<int>() + 1, noRows()));
         return std::vector{httpAnswer(body, static_cast<long>(body.size())), stray};
       },
       "X1000"},
      {"a length that cuts the answer itself",
       [](const RawRequest& r) {
         const std::string body = result(r.id, rowsWithMarks("X1000"));
         return std::vector{httpAnswer(body, static_cast<long>(body.size()) - 10)};
       },
       ""},
      {"the answer of another call",
       [](const RawRequest& r) {
         return std::vector{httpAnswer(result(r.id.get<int>() + 1, noRows())),
                            httpAnswer(result(r.id, rowsWithMarks("X1000")))};
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> imports = 0;
    RawHttpServer server([&](const RawRequest& r) {
      if (r.method == "system.objects") return objects(r);
      if (imports++ == 0) return c.firstAnswer(r);
      return std::vector{httpAnswer(result(r.id, rowsWithMarks("X0100")))};
    });
    Target target;
    target.port = server.port();
    auto net = makeConnection(target);
    net->SetConnected(true);
    ASSERT_TRUE(net->Connected()) << net->LastError().toStdString();
    QString flag = "S";
    const auto importar = [&] {
      return net->AppServer().Call("ImportarPedCol", {ByVal("0001"), ByVal("LINHA\r\n"), ByRef(flag)});
    };

    if (c.firstMarks.isEmpty()) {
      EXPECT_TRUE(messageOf<ESocketConnectionError>(importar).contains("fora do protocolo"));
    } else {
      EXPECT_EQ(marksOf(importar()), c.firstMarks);
    }
    server.waitForAnswers(2);  // every byte the server sent after the answer has arrived
    EXPECT_EQ(marksOf(importar()), "X0100") << "the second call gets its own answer";
    EXPECT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(server.connectionsOpened(), 2) << "the connection left with bytes is never used again";
  }
}

TEST(AnswerOfTheCall, AConnectionThatEndsItsAnswersCleanlyIsKept) {
  RawHttpServer server([](const RawRequest& r) {
    return r.method == "system.objects" ? objects(r) : std::vector{httpAnswer(result(r.id, rowsWithMarks("X1000")))};
  });
  Target target;
  target.port = server.port();
  auto net = makeConnection(target);
  net->SetConnected(true);
  ASSERT_TRUE(net->Connected()) << net->LastError().toStdString();
  QString flag = "S";
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(marksOf(net->AppServer().Call("ImportarPedCol", {ByVal("0001"), ByVal("LINHA\r\n"), ByRef(flag)})),
              "X1000");
  }
  EXPECT_EQ(server.connectionsOpened(), 1);
}
