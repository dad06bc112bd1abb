/*
 * Checks that creating the screen opens its connection with the port then held in the client
 * settings, and that a failed connection leaves the screen usable and silent. A test sets the port
 * before it runs IniProc, because a screen already open is not expected to follow a later change.
 */
#include "ScreenHarness.h"
#include "platform/net/NetConnection.h"
#include "platform/settings/ClientSettings.h"
#include "platform/ui/MessageSink.h"
#include "tests/support/ClientContextGuard.h"
#include "tests/support/rpcserver/RecordedRequest.h"
#include "tests/support/rpcserver/RpcServer.h"

namespace {

class Connection : public ::testing::Test {
 protected:
  void TearDown() override { module.closeScreen(); }
  void pointClientAt(int port) { context.useServer(QStringLiteral("127.0.0.1"), port); }
  // Declared before module, so it is destroyed after it: the saved settings come back only once
  // the module object is gone.
  sup::test::ClientContextGuard context;
  ScreenModule module;
};

TEST_F(Connection, OpensOnCreateWithHostAndPortReadAnewEachTime) {
  sup::test::RpcServer first;
  sup::test::RpcServer second;
  pointClientAt(first.port());
  module.IniProc();
  auto* net = module.screen()->netImportPedCol;
  EXPECT_TRUE(net->Connected()) << net->LastError().toStdString();
  EXPECT_EQ(net->ServerName(), QStringLiteral("Sup03300.rdmImportPedCol"));
  EXPECT_FALSE(net->ThrowException());
  EXPECT_EQ(net->Port(), first.port());
  EXPECT_EQ(first.requests("system.objects").size(), 1u);

  // Closing destroys the first screen and its components, so net dangles from here until it is
  // fetched again from the new screen.
  module.closeScreen();
  pointClientAt(second.port());
  module.IniProc();
  net = module.screen()->netImportPedCol;
  EXPECT_TRUE(net->Connected());
  EXPECT_EQ(net->Port(), second.port());
  EXPECT_EQ(second.requests("system.objects").size(), 1u);
  // Still one request: the second opening did not go back to the first server.
  EXPECT_EQ(first.requests("system.objects").size(), 1u);
}

TEST_F(Connection, AServerThatIsDownLeavesTheScreenUsable) {
  pointClientAt(sup::test::unusedPort());
  sup::messageSink().clearShown();
  module.IniProc();
  ASSERT_TRUE(module.boStCriado());
  auto* net = module.screen()->netImportPedCol;
  EXPECT_FALSE(net->Connected());
  EXPECT_FALSE(net->LastError().isEmpty());
  EXPECT_TRUE(sup::messageSink().shown().isEmpty()) << "nothing is reported at creation";
  EXPECT_TRUE(module.screen()->isVisible());
  EXPECT_TRUE(module.screen()->isEnabled());
}

}  // namespace
