// Opening and closing the connection to the application server.

#include <gtest/gtest.h>

#include "NetTestSupport.h"

using namespace sup;
using namespace sup::nettest;
using sup::test::Reply;
using sup::test::RpcServer;

// Opens, closes and calls through a TNetConnection against local RPC servers, and checks the
// state, the messages and the requests that result. An open runs BeforeConnect, which copies host
// and port from a Target the test can change at any time, and then asks the server for its objects
// with system.objects. A failed open leaves its reason in LastError and raises only when the
// connection was told to; a later call opens again by itself and does raise. Answers are queued on
// the server before the call that takes them, while an unprepared system.objects gets a list that
// lets the open succeed.
TEST(NetConnection, EveryOpenTakesHostAndPortFromBeforeConnect) {
  RpcServer first;
  RpcServer second;
  Target target;
  target.port = first.port();
  auto net = makeConnection(target);

  net->SetConnected(true);
  ASSERT_TRUE(net->Connected()) << net->LastError().toStdString();
  EXPECT_EQ(target.beforeConnectRuns, 1);
  net->SetConnected(true);  // already open: nothing runs again
  EXPECT_EQ(target.beforeConnectRuns, 1);

  // Closing first is what makes the next SetConnected(true) run the handler again and pick up the
  // new port.
  net->SetConnected(false);
  EXPECT_FALSE(net->Connected());
  target.port = second.port();
  net->SetConnected(true);
  ASSERT_TRUE(net->Connected());
  EXPECT_EQ(target.beforeConnectRuns, 2);
  EXPECT_EQ(net->Port(), second.port());

  // An open costs one request, the list of objects; the second SetConnected(true) above added
  // none.
  ASSERT_EQ(first.requests().size(), 1u);
  ASSERT_EQ(second.requests().size(), 1u);
  const auto opening = second.requests()[0];
  EXPECT_EQ(opening.method, "system.objects");
  EXPECT_EQ(opening.params, nlohmann::json::array());
  EXPECT_EQ(opening.httpMethod, "POST");
  EXPECT_EQ(opening.path, "/rpc");
  EXPECT_EQ(opening.header("content-type"), "application/json; charset=utf-8");
  // makeConnection sets an empty token, and with that no authorization is sent.
  EXPECT_EQ(opening.header("authorization"), "");

  // Calls go where the latest open went.
  second.answerNext(kImport, Reply::errorRows({}));
  net->AppServer().Call("ImportarPedCol", {});
  // Still just the opening request: the closed connection to the first server is not used again.
  EXPECT_EQ(first.requests().size(), 1u);
  EXPECT_EQ(second.requests(kImport).size(), 1u);
}

// With throwException off, the open is silent and the user hears of it at the first call. That
// call makes its own attempt to open and raises the same text that LastError already held.
TEST(NetConnection, ServerDownWithoutThrowExceptionFailsAtTheNextCall) {
  Target target;
  target.port = sup::test::unusedPort();
  auto net = makeConnection(target, /*throwException=*/false);

  EXPECT_NO_THROW(net->SetConnected(true));
  EXPECT_FALSE(net->Connected());
  const QString expected = QStringLiteral(
                               "Não foi possível conectar ao servidor de aplicação %1: o servidor não está acessível; "
                               "verifique se o servidor de aplicação está no ar.")
                               .arg(endpoint(target.port));
  EXPECT_EQ(net->LastError(), expected);

  // Passed by reference below; a call that fails has to leave the caller's value as it was.
  QString flag = QStringLiteral("S");
  const QString message = messageOf<ESocketConnectionError>([&] {
    net->AppServer().Call("ImportarPedCol", {ByVal("0001"), ByVal("x"), ByRef(flag)});
  });
  // The call raises although throwException is off: the setting governs the open, not the call.
  EXPECT_EQ(message, expected);
  EXPECT_EQ(target.beforeConnectRuns, 2) << "the call opens again, running BeforeConnect";
  EXPECT_EQ(flag, QStringLiteral("S"));
  EXPECT_FALSE(net->Connected());
}

TEST(NetConnection, ServerDownWithThrowExceptionFailsAtOpen) {
  Target target;
  target.port = sup::test::unusedPort();
  auto net = makeConnection(target, /*throwException=*/true);
  const QString message = messageOf<ESocketConnectionError>([&] { net->SetConnected(true); });
  // Only the beginning is compared here; the full wording is checked by the test for a silent
  // open.
  EXPECT_TRUE(message.startsWith(
      QStringLiteral("Não foi possível conectar ao servidor de aplicação %1: ").arg(endpoint(target.port))))
      << message.toStdString();
  EXPECT_FALSE(net->Connected());
  // The reason is kept as well as raised, so both ways of learning it agree.
  EXPECT_EQ(net->LastError(), message);
}

// A failed open is not final. Since the handler reads the Target at each attempt, correcting the
// port is enough and the next call opens without a SetConnected in between.
TEST(NetConnection, TheCallAfterAFailedOpenReachesAServerThatIsUpByThen) {
  RpcServer server;
  // Queued for the import method alone, so the opening request made by the same call does not use
  // it up.
  server.answerNext(kImport, Reply::errorRows({}));
  Target target;
  target.port = sup::test::unusedPort();
  auto net = makeConnection(target);
  net->SetConnected(true);
  ASSERT_FALSE(net->Connected());

  target.port = server.port();  // the settings now name a server that answers
  const TRemoteValue reply = net->AppServer().Call("ImportarPedCol", {});
  EXPECT_TRUE(net->Connected());
  // A successful open clears the reason left by the failed one.
  EXPECT_TRUE(net->LastError().isEmpty());
  EXPECT_EQ(reply.kind(), TRemoteValue::Kind::DataPacket);
}

// Opens that reach a server but fail there, each with the reason the user reads.
TEST(NetConnection, OpenFailsWhenTheServerDoesNotOfferTheObjectOrTheProtocol) {
  // One answer to system.objects and the reason expected from it; the surrounding sentence is the
  // same for all cases and is added in the loop.
  struct Case {
    const char* name;
    Reply objects;
    const char* reason;
  };
  // The opening call of a new connection has id 1, so the answer with id 99 is refused even though
  // its list names the right object. The nested answer carries id 1 and is otherwise well formed,
  // which leaves its depth as the cause: 100,000 levels against a limit of 32.
  const Case cases[] = {
      {"object not listed", Reply::value(nlohmann::json::array({"Sup09999.rdmOutro"})),
       "o servidor não oferece o objeto Sup03300.rdmImportPedCol"},
      {"no objects", Reply::value(nlohmann::json::array()), "o servidor não oferece o objeto Sup03300.rdmImportPedCol"},
      {"error object", Reply::error(-32601, "Unknown method: system.objects"),
       "o servidor respondeu com o erro -32601: Unknown method: system.objects"},
      {"not a list", Reply::value("Sup03300.rdmImportPedCol"),
       "a resposta está fora do protocolo: a lista de objetos do servidor não é uma lista"},
      {"not JSON", Reply::http(200, "<html>ok</html>", "text/html"),
       "a resposta está fora do protocolo: a resposta não é JSON"},
      {"other HTTP status", Reply::http(404, ""), "a resposta está fora do protocolo (HTTP 404)"},
      {"another call's id", Reply::value(nlohmann::json::array({"Sup03300.rdmImportPedCol"})).id(99),
       "a resposta está fora do protocolo: a resposta é de outra chamada"},
      {"dropped", Reply::drop(),
       "a conexão foi interrompida antes da resposta; verifique se o servidor de aplicação está no ar e tente de novo"},
      {"nested 100,000 levels", Reply::http(200, deeplyNestedAnswer(100'000)),
       "a resposta está fora do protocolo: a resposta passa de 32 níveis de aninhamento"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both settings give the same reason; they differ in whether it is raised. A new server and
    // connection for each run start the ids at 1 again.
    for (bool throwException : {false, true}) {
      RpcServer server;
      server.answerNext("system.objects", c.objects);
      Target target;
      target.port = server.port();
      auto net = makeConnection(target, throwException);
      // Both arguments go in with one arg() call, so a percent sign inside the reason could not be
      // taken for a placeholder.
      const QString expected = QStringLiteral("Não foi possível conectar ao servidor de aplicação %1: %2.")
                                   .arg(endpoint(target.port), QString::fromUtf8(c.reason));
      const QString raised = messageOf<ESocketConnectionError>([&] { net->SetConnected(true); });
      EXPECT_EQ(raised, throwException ? expected : QStringLiteral("<none>"));
      EXPECT_FALSE(net->Connected());
      EXPECT_EQ(net->LastError(), expected);
    }
  }
}

// An address that cannot work ends the open with a reason of its own. The cases are an empty host,
// port 0, a port above 65535 and a host holding path and query characters.
TEST(NetConnection, OpenNeedsAnAddress) {
  struct Case {
    const char* host;
    int port;
  };
  for (const Case& c : {Case{"", 8211}, Case{"127.0.0.1", 0}, Case{"127.0.0.1", 70000}, Case{"host/rpc?x", 8211}}) {
    SCOPED_TRACE(std::string(c.host) + ":" + std::to_string(c.port));
    Target target;
    target.host = QString::fromUtf8(c.host);
    target.port = c.port;
    auto net = makeConnection(target);
    net->SetConnected(true);
    EXPECT_FALSE(net->Connected());
    // Compares the end alone, because the text before it varies with the address.
    EXPECT_TRUE(
        net->LastError().endsWith(QStringLiteral(": o endereço do servidor não está definido ou não é válido.")))
        << net->LastError().toStdString();
  }
}

// A wrong or absent token and one that could break the header all keep the connection closed, and
// no message may quote the token.
TEST(NetConnection, TokenTravelsAsBearerAndIsNeverShown) {
  const QString secret = QStringLiteral("s3cr3t-token");
  struct Case {
    const char* name;
    QString clientToken;
    bool opens;
  };
  // A line end inside a header value would start a new header, here X-Injected, so that token must
  // not travel as it stands.
  const Case cases[] = {
      {"right token", secret, true},
      {"wrong token", QStringLiteral("other-token"), false},
      {"no token", QString(), false},
      {"token with a line break", secret + QStringLiteral("\r\nX-Injected: 1"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RpcServer::Options options;
    options.token = secret.toStdString();
    RpcServer server(options);
    Target target;
    target.port = server.port();
    auto net = makeConnection(target);
    net->SetToken(c.clientToken);
    net->SetConnected(true);
    EXPECT_EQ(net->Connected(), c.opens) << net->LastError().toStdString();
    // Looks for a part of the secret, so a shortened token in the message would be caught too.
    EXPECT_FALSE(net->LastError().contains(QStringLiteral("s3cr3t")));
    // Any text contains the empty string, so for the empty token the check looks for a character
    // the message does not hold.
    EXPECT_FALSE(net->LastError().contains(c.clientToken.isEmpty() ? QStringLiteral("\x01") : c.clientToken));
    // Holds for whatever requests arrived, and also when there were none.
    for (const auto& request : server.requests()) {
      EXPECT_TRUE(request.header("x-injected").empty());
    }
    if (c.opens) {
      ASSERT_EQ(server.requests().size(), 1u);
      EXPECT_EQ(server.requests()[0].header("authorization"), "Bearer s3cr3t-token");
    } else if (!c.clientToken.contains(QLatin1Char('\n'))) {
      // The token with a line end is left out here; for it the test fixes no wording, just that
      // the open fails.
      EXPECT_TRUE(net->LastError().endsWith(QStringLiteral("o servidor recusou o acesso (token ausente ou inválido).")))
          << net->LastError().toStdString();
    }
  }
}

// One opening request and three calls make four requests over a single TCP connection, so calls do
// not pay for a new connection each time.
TEST(NetConnection, CallsShareOneKeptAliveConnection) {
  RpcServer server;
  // answerNext would serve one call; this answer has to last for three.
  server.answerAlways(kImport, Reply::errorRows({}));
  Target target;
  target.port = server.port();
  auto net = makeConnection(target);
  net->SetConnected(true);
  for (int i = 0; i < 3; ++i) net->AppServer().Call("ImportarPedCol", {});
  EXPECT_EQ(server.requests().size(), 4u);
  EXPECT_EQ(server.connectionsOpened(), 1);

  // The ids number the calls of the connection.
  std::vector<int> ids;
  for (const auto& r : server.requests()) ids.push_back(r.id.get<int>());
  // The opening request takes id 1, so the three calls are 2, 3 and 4.
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4}));
}

// The connection still counts as open when the server goes away, so the failure shows at the call
// and is worded as a communication failure, not as a failed open.
TEST(NetConnection, CallOnAServerThatStoppedAfterTheOpenRaises) {
  Target target;
  auto net = makeConnection(target);
  {
    // The server lives in this block alone; its end stops it, while the port stays in target for
    // the expected message.
    RpcServer server;
    target.port = server.port();
    net->SetConnected(true);
    ASSERT_TRUE(net->Connected());
  }
  const QString message = messageOf<ESocketConnectionError>([&] { net->AppServer().Call("ImportarPedCol", {}); });
  EXPECT_TRUE(message.startsWith(
      QStringLiteral("Falha na comunicação com o servidor de aplicação %1: ").arg(endpoint(target.port))))
      << message.toStdString();
  // The buyer is told what to do, in the buyer's words: no method of the service.
  EXPECT_TRUE(message.contains(QStringLiteral("verifique se o servidor de aplicação está no ar")))
      << message.toStdString();
  EXPECT_FALSE(message.contains(QStringLiteral("ImportarPedCol"))) << message.toStdString();
}
