// The example messages of docs/protocol.md (kept in protocol/): the client sends exactly the
// documented requests and reads the documented answers as documented.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "NetTestSupport.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/net/CheckResultServ.h"

using namespace sup;
using namespace sup::nettest;
using nlohmann::json;
using sup::test::Reply;
using sup::test::RpcServer;

namespace {

// Reads in binary mode so that the bytes reach the test unchanged. A missing file is recorded as a
// failure without stopping, since a fatal assertion cannot be used in a function that returns a
// value; the caller then gets an empty string.
std::string example(const std::string& name) {
  const std::string path = std::string(SUP_PROTOCOL_EXAMPLES) + "/" + name;
  std::ifstream in(path, std::ios::binary);
  if (!in) ADD_FAILURE() << "missing example " << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Both at() calls throw when params or the position is missing, and get throws when the value is
// not a string, so a malformed example ends the test.
QString param(const json& request, std::size_t i) {
  return QString::fromStdString(request.at("params").at(i).get<std::string>());
}

}  // namespace

// The three import answers are used up in the order they are queued, so the calls below must keep
// the same order: rows, flag, failure.
TEST(ProtocolExamples, TheClientSendsAndReadsTheDocumentedMessages) {
  RpcServer server;
  server.answerNext("system.objects", Reply::http(200, example("system-objects.answer.json")));
  server.answerNext(kImport, Reply::http(200, example("importar-rows.answer.json")));
  server.answerNext(kImport, Reply::http(200, example("importar-flag.answer.json")));
  server.answerNext(kImport, Reply::http(200, example("importar-failure.answer.json")));
  Target target;
  target.port = server.port();
  auto net = makeConnection(target, /*throwException=*/true);
  net->SetConnected(true);

  TClientDataSet cdsErro;
  for (const auto& field : sup::test::errorRowFields()) {
    cdsErro.AddStringField(QString::fromStdString(field.name), field.size);
  }
  const json rowsRequest = json::parse(example("importar-rows.request.json"));
  const json flagRequest = json::parse(example("importar-flag.request.json"));
  // One flag variable serves all calls and takes what each answer writes back. The first answer
  // leaves "S", which is then sent as the third parameter of the second request.
  QString flag = param(rowsRequest, 2);
  auto importar = [&](const json& request) {
    const TRemoteValue reply =
        net->AppServer().Call("ImportarPedCol", {ByVal(param(request, 0)), ByVal(param(request, 1)), ByRef(flag)});
    cdsErro.setData(CheckResultServ(reply, true, 4));
  };

  importar(rowsRequest);
  EXPECT_EQ(flag, QStringLiteral("S"));
  ASSERT_EQ(cdsErro.RecordCount(), 2);
  EXPECT_EQ(cdsErro.FieldByName(QStringLiteral("CDARVPROD")).AsString(), QStringLiteral("1001234"));
  EXPECT_EQ(cdsErro.FieldByName(QStringLiteral("DSERRO")).AsString(), QStringLiteral("X1000"));
  // The first record is current after the load, so this moves to the second and last one.
  cdsErro.Next();
  EXPECT_EQ(cdsErro.FieldByName(QStringLiteral("CDREGIAO")).AsString(), QStringLiteral("001"));
  EXPECT_TRUE(cdsErro.FieldByName(QStringLiteral("CDARVPROD")).IsNull());

  importar(flagRequest);
  EXPECT_EQ(flag, QStringLiteral("N"));
  // The second answer carries no rows, and setting it must clear the two left by the first.
  EXPECT_TRUE(cdsErro.IsEmpty());

  EXPECT_EQ(messageOf<EServerError>([&] { importar(flagRequest); }),
            QStringLiteral("Arquivo de cotação sem a linha do fornecedor."));

  const auto sent = server.requests();
  ASSERT_EQ(sent.size(), 4u);
  // Comparing parsed JSON ignores spacing and key order but not the ids, so the examples must be
  // numbered in call order. The fourth request is not compared: by then the flag is "N", unlike
  // the flag request it was built from.
  EXPECT_EQ(json::parse(sent[0].body), json::parse(example("system-objects.request.json")));
  EXPECT_EQ(json::parse(sent[1].body), rowsRequest);
  EXPECT_EQ(json::parse(sent[2].body), flagRequest);
}
