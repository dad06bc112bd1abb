// HTTPS against the project's own application server with a certificate the test made: the
// certificate and the host name are always verified, and each way they can fail is a clear
// Portuguese error.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "NetTestSupport.h"
#include "tests/support/QtCoreTestApp.h"
#include "tests/support/tls/TlsServer.h"

using namespace sup;
using namespace sup::nettest;

namespace {

// One server is started for the whole suite and shared by its tests, so that certificates and
// start-up are paid for once. The pointer is null before the suite starts and after it ends.
class Https : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new test::TlsServer(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  // A fatal failure in SetUp keeps the test body from running, so the tests can use the server's
  // port and files without checking again.
  void SetUp() override { ASSERT_TRUE(server_->started()) << server_->problem().toStdString(); }

  static test::TlsServer* server_;
};
test::TlsServer* Https::server_ = nullptr;

TEST_F(Https, TheServerIsReachedWithItsAuthoritysCertificate) {
  Target target;
  target.port = server_->port();
  auto net = makeConnection(target);
  // The certificate was made by the test, so it verifies only because its authority's file is
  // passed here. This has to happen before the open, which is when the certificate is checked.
  net->SetTls(true, server_->caFile());
  net->SetConnected(true);
  ASSERT_TRUE(net->Connected()) << net->LastError().toStdString();
  // A call of the service over the same secure connection: a quotation of nothing, refused by
  // the service in its own words.
  QString flag = QStringLiteral("N");
  const TRemoteValue reply = net->AppServer().Call("ImportarPedCol", {ByVal("0001"), ByVal(""), ByRef(flag)});
  // The check asks only that some value came back through the secure connection; what the service
  // says about an empty quotation is not tested here.
  EXPECT_NE(reply.kind(), TRemoteValue::Kind::Null);
}

// Every case reaches the same running server, and only the host name and the authorities' file
// vary, so each message can be traced to one cause.
TEST_F(Https, ACertificateThatDoesNotVerifyIsAClearError) {
  const QString missingCa = server_->folder() + QStringLiteral("/nao-existe.pem");
  struct Case {
    const char* name;
    QString host;
    bool tls;
    QString caFile;
    QString reason;
  };
  // An empty caFile means the system's own authorities are used. The localhost case passes the
  // right authority, so the certificate's issuer is accepted and only the name is left to fail.
  const Case cases[] = {
      {"the system's authorities do not know it", "127.0.0.1", true, QString(),
       "o certificado do servidor não foi aceito: não foi emitido por uma autoridade confiável; confira o arquivo de "
       "autoridades ([server] caFile) das configurações"},
      {"another authority", "127.0.0.1", true, server_->otherCaFile(),
       "o certificado do servidor não foi aceito: não foi emitido por uma autoridade confiável; confira o arquivo de "
       "autoridades ([server] caFile) das configurações"},
      {"another host name", "localhost", true, server_->caFile(),
       "o certificado do servidor não vale para o endereço localhost; use nas configurações o nome que o certificado "
       "traz"},
      {"a CA file that is not there", "127.0.0.1", true, missingCa,
       QStringLiteral("o arquivo de autoridades %1 ([server] caFile) não pôde ser lido ou não traz certificados")
           .arg(missingCa)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Target target;
    target.host = c.host;
    target.port = server_->port();
    auto net = makeConnection(target);
    net->SetTls(c.tls, c.caFile);
    net->SetConnected(true);
    EXPECT_FALSE(net->Connected());
    const QString endpoint = QStringLiteral("%1:%2").arg(c.host).arg(server_->port());
    // Both values are filled in by one arg call, so a percent sign inside the reason, such as one
    // in a temporary path, is not taken for a placeholder. The conversion to std::string makes a
    // mismatch readable in the test output.
    EXPECT_EQ(net->LastError().toStdString(),
              QStringLiteral("Não foi possível conectar ao servidor de aplicação %1: %2.")
                  .arg(endpoint, c.reason)
                  .toStdString());
  }
}

TEST_F(Https, PlainHttpToATlsServerFailsWithoutAnAnswer) {
  Target target;
  target.port = server_->port();
  auto net = makeConnection(target);
  // The server expects a TLS handshake and may never answer plain HTTP, so the timeout bounds how
  // long the test can take. Only the start of the message is checked, since the reason can depend
  // on how the exchange ends.
  net->SetTimeout(std::chrono::seconds(5));
  net->SetConnected(true);
  EXPECT_FALSE(net->Connected());
  EXPECT_TRUE(net->LastError().startsWith(QStringLiteral("Não foi possível conectar ao servidor de aplicação ")))
      << net->LastError().toStdString();
}

// The reverse mix: a TLS client against a plain HTTP server. It needs no certificate, so it does
// without the fixture and its server.
TEST(HttpsToAPlainServer, IsTheSecureConnectionError) {
  test::RpcServer plain;
  Target target;
  target.port = plain.port();
  auto net = makeConnection(target);
  net->SetTls(true, QString());
  net->SetConnected(true);
  EXPECT_FALSE(net->Connected());
  EXPECT_EQ(
      net->LastError().toStdString(),
      QStringLiteral("Não foi possível conectar ao servidor de aplicação 127.0.0.1:%1: não foi possível estabelecer "
                     "a conexão segura (TLS) com o servidor; confira se o servidor usa TLS ([server] tls).")
          .arg(plain.port())
          .toStdString());
  // The handshake comes before any HTTP, so when it fails no request, and with it no token or
  // parameter, may have reached the server.
  EXPECT_TRUE(plain.requests().empty()) << "nothing was sent in clear";
}

}  // namespace
