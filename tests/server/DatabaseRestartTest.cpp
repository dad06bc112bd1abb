// The test run's PostgreSQL server restarts while the application server is idle: every
// pooled connection is gone, and yet no request fails. And a connection that the database
// server ends in the middle of a request is made anew and the request run again.

#include <gtest/gtest.h>

#include <chrono>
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

// The request's connection waits for a lock held here, and the database server ends it
// meanwhile (as a restart or a lost network would): the request starts over on a new
// connection and succeeds, import and check alike.
TEST(DatabaseRestart, AConnectionEndedInTheMiddleOfARequestIsMadeAnew) {
  TestDatabase database(Engine::Postgres, 5);
  InProcessServer server(testSettings(database.location(), 1));
  struct Case {
    const char* name;
    std::function<std::vector<std::string>(RpcClient&, const std::string&)> call;
  };
  const Case cases[] = {
      {"ImportarPedCol",
       [](RpcClient& c, const std::string& text) { return marksOf(c.importQuotation("0001", text)); }},
      {"VerificarPedCol", checkMarks},
  };
  int offset = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto locker = database.connect();
    locker->script("BEGIN; LOCK TABLE PRODFORN IN ACCESS EXCLUSIVE MODE");
    std::vector<std::string> marks{"no answer"};
    std::thread request([&] {
      try {
        RpcClient client(server.url());
        marks = c.call(client, generatedQuotation(5, offset++).wire());
      } catch (const std::exception& e) {
        marks = {e.what()};
      }
    });
    // The request's connection, waiting for the lock.
    const std::string waiting =
        "SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND wait_event_type = 'Lock'";
    long pid = 0;
    for (int tries = 0; tries < 500 && (pid = database.number(waiting)) == 0; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NE(pid, 0);
    database.number("SELECT COUNT(*) FROM (SELECT pg_terminate_backend(?::integer)) ended", {std::to_string(pid)});
    locker->script("ROLLBACK");
    request.join();
    EXPECT_TRUE(marks.empty()) << marks.front();
  }
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM COTACAOFORN"), 1);
}

}  // namespace
}  // namespace appserver::test
