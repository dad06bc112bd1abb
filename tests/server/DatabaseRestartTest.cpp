// The test run's PostgreSQL server restarts while the application server is idle: every
// pooled connection is gone, and yet no request fails.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <thread>

#include "tests/server/support/QuotationText.h"
#include "tests/server/support/TestServer.h"

namespace appserver::test {
namespace {

void restartPostgres() {
  const std::string command =
      std::string("bash ") + SUP_PGTEST_SCRIPT + " restart " + SUP_BINARY_DIR + "/pgtest > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

const char* const kCheck = "Sup03300.rdmImportPedCol.VerificarPedCol";

// The marks of a VerificarPedCol answer, or its error's message.
std::vector<std::string> checkMarks(RpcClient& client, const std::string& text) {
  const nlohmann::json answer = client.call(kCheck, {"0001", text, "N"});
  if (!answer.contains("result")) return {answer.dump()};
  return marksOf(answer["result"]);
}

TEST(DatabaseRestart, NoRequestFailsAfterPostgresRestartedWhileTheServerWasIdle) {
  constexpr unsigned kWorkers = 8;
  TestDatabase database(Engine::Postgres, 5);
  InProcessServer server(testSettings(database.location(), kWorkers));

  // Requests at once until every worker has a connection of its own in the pool.
  using Call = std::function<std::vector<std::string>(RpcClient&, const std::string&)>;
  auto allAtOnce = [&](int offset, const Call& call) {
    std::vector<std::thread> clients;
    std::vector<std::vector<std::string>> marks(kWorkers);
    for (unsigned k = 0; k < kWorkers; ++k) {
      clients.emplace_back([&, k] {
        try {
          RpcClient client(server.url());
          marks[k] = call(client, generatedQuotation(5, offset + static_cast<int>(k)).wire());
        } catch (const std::exception& e) {
          marks[k] = {e.what()};
        }
      });
    }
    for (auto& c : clients) c.join();
    return marks;
  };
  const Call import = [](RpcClient& client, const std::string& text) {
    return marksOf(client.importQuotation("0001", text));
  };
  for (const auto& marks : allAtOnce(0, import)) EXPECT_TRUE(marks.empty()) << marks.front();

  restartPostgres();
  for (const auto& marks : allAtOnce(100, import)) EXPECT_TRUE(marks.empty()) << marks.front();
  // And one after another, each on a connection the pool had kept.
  RpcClient client(server.url());
  for (int j = 0; j < static_cast<int>(kWorkers); ++j)
    EXPECT_TRUE(marksOf(client.importQuotation("0001", generatedQuotation(5, 200 + j).wire())).empty()) << j;
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM COTACAOFORN"), 3 * kWorkers);

  // The check method meets the same broken connections after the next restart.
  restartPostgres();
  for (const auto& marks : allAtOnce(300, checkMarks)) EXPECT_TRUE(marks.empty()) << marks.front();
  for (int j = 0; j < static_cast<int>(kWorkers); ++j)
    EXPECT_TRUE(checkMarks(client, generatedQuotation(5, 400 + j).wire()).empty()) << j;
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM COTACAOFORN"), 3 * kWorkers);
}

}  // namespace
}  // namespace appserver::test
