// Many clients at once: 16 clients sending 50 quotations each against one server (SQLite
// and PostgreSQL) and against two servers sharing one PostgreSQL database. Clients k and
// k + 8 send the very same quotations at the same time (to different servers when there
// are two), and every tenth quotation has a problem: each clean quotation must be stored
// exactly once and whole, and every request must get its reply.

#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/server/support/QuotationText.h"
#include "tests/server/support/TestServer.h"

namespace appserver::test {
namespace {

constexpr int kClients = 16;
constexpr int kPerClient = 50;
constexpr int kItems = 5;

bool hasProblem(int j) { return j % 10 == 9; }

struct Batch {
  std::atomic<int> replies{0};
  std::atomic<int> wrong{0};
  std::vector<std::string> failures;
  std::mutex mutex;
};

void runClients(const std::vector<std::string>& urls, Batch& batch) {
  std::vector<std::thread> clients;
  for (int k = 0; k < kClients; ++k) {
    clients.emplace_back([&, k] {
      // Clients k and k + 8 send the same quotations; with two servers, to different ones.
      RpcClient client(urls[static_cast<size_t>(k / 8) % urls.size()]);
      for (int j = 0; j < kPerClient; ++j) {
        TestQuotation q = generatedQuotation(kItems, (k % 8) * kPerClient + j);
        if (hasProblem(j)) q.items[2].price = "0,00000";
        try {
          const auto marks = marksOf(client.importQuotation("0001", q.wire(), "N"));
          ++batch.replies;
          if (marks != (hasProblem(j) ? std::vector<std::string>{"X1000"} : std::vector<std::string>{})) ++batch.wrong;
        } catch (const std::exception& e) {
          std::lock_guard lock(batch.mutex);
          batch.failures.push_back(e.what());
        }
      }
    });
  }
  for (auto& c : clients) c.join();
}

void expectEachCleanQuotationStoredOnce(const TestDatabase& database, const Batch& batch) {
  EXPECT_TRUE(batch.failures.empty()) << batch.failures.size() << " requests failed, first: " << batch.failures.front();
  EXPECT_EQ(batch.replies, kClients * kPerClient);
  EXPECT_EQ(batch.wrong, 0);
  const long clean = 8L * kPerClient * 9 / 10;
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM COTACAOFORN"), clean);
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM ITCOTACAOFORN"), clean * kItems);
  EXPECT_EQ(database.strayRows(), 0);
  EXPECT_EQ(database.number("SELECT COUNT(DISTINCT DTINIVALCOT) FROM COTACAOFORN"), clean);
}

class Load : public ::testing::TestWithParam<Engine> {};

TEST_P(Load, SixteenClientsAgainstOneServer) {
  TestDatabase database(GetParam(), kItems);
  InProcessServer server(testSettings(database.location(), 4));
  Batch batch;
  runClients({server.url()}, batch);
  expectEachCleanQuotationStoredOnce(database, batch);
}

INSTANTIATE_TEST_SUITE_P(Engines, Load, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName());

TEST(LoadTwoServers, SixteenClientsAgainstTwoServersOnOnePostgresDatabase) {
  TestDatabase database(Engine::Postgres, kItems);
  ServerProcess first({"--database", database.location(), "--workers", "4"});
  ServerProcess second({"--database", database.location(), "--workers", "4"});
  Batch batch;
  runClients({first.url(), second.url()}, batch);
  expectEachCleanQuotationStoredOnce(database, batch);
  first.signal(SIGTERM);
  second.signal(SIGTERM);
  EXPECT_EQ(first.wait(), 0) << first.errorOutput();
  EXPECT_EQ(second.wait(), 0) << second.errorOutput();
}

}  // namespace
}  // namespace appserver::test
