#pragma once
// Shared pieces of the connection tests: a connection set up the way the import screen sets up
// its own, pointed at a port through its before-connect handler.

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/net/NetConnection.h"
#include "tests/support/rpcserver/RecordedRequest.h"
#include "tests/support/rpcserver/RpcServer.h"

namespace sup::nettest {

inline const std::string kObject = "Sup03300.rdmImportPedCol";
inline const std::string kImport = "Sup03300.rdmImportPedCol.ImportarPedCol";

/// Where the before-connect handler sends the connection, and how often it ran.
struct Target {
  QString host = QStringLiteral("127.0.0.1");
  int port = 0;
  int beforeConnectRuns = 0;
};

inline std::unique_ptr<TNetConnection> makeConnection(Target& target, bool throwException = false) {
  auto net = std::make_unique<TNetConnection>();
  net->setObjectName(QStringLiteral("netImportPedCol"));
  net->SetServerName(QString::fromStdString(kObject));
  net->SetThrowException(throwException);
  net->SetToken(QString());
  TNetConnection* raw = net.get();
  net->BeforeConnect = [raw, &target](QObject* sender) {
    EXPECT_EQ(sender, raw);
    ++target.beforeConnectRuns;
    raw->SetHost(target.host);
    raw->SetPort(target.port);
  };
  return net;
}

/// An answer whose result value is an array nested levels deep, as one hostile body.
inline std::string deeplyNestedAnswer(int levels) {
  return R"({"jsonrpc":"2.0","id":1,"result":{"value":)" + std::string(static_cast<std::size_t>(levels), '[') +
         std::string(static_cast<std::size_t>(levels), ']') + R"(,"params":[]}})";
}

inline QString endpoint(int port) { return QStringLiteral("127.0.0.1:%1").arg(port); }

/// Runs f and returns the message of the exception E it raised ("<none>" when it raised none).
template <typename E, typename F>
QString messageOf(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.message();
  }
  return QStringLiteral("<none>");
}

}  // namespace sup::nettest
