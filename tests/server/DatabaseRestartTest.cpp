// The test run's PostgreSQL server restarts while the application server is idle: every
// pooled connection is gone, and yet no request fails. And a connection that the database
// server ends in the middle of a request is made anew and the request run again. And the
// server frozen (SIGSTOP, not down): the requests that need it are told so in bounded time,
// the others are answered meanwhile.

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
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

// The test run's PostgreSQL server and every process of it stopped by SIGSTOP (by their
// process ids, from its pid file and their parent), and let go on again however the test ends.
class FrozenPostgres {
 public:
  FrozenPostgres() {
    // The state folder names the server's folder (see pgtest.sh).
    std::ifstream serverFolder(std::string(SUP_BINARY_DIR) + "/pgtest/server");
    std::string folder;
    std::getline(serverFolder, folder);
    std::ifstream pidFile(folder + "/data/postmaster.pid");
    int postmaster = 0;
    pidFile >> postmaster;
    if (postmaster <= 0) throw std::runtime_error("no pid file of the test run's PostgreSQL server");
    processes_.push_back(postmaster);
    // Its children: the processes whose parent it is.
    if (DIR* proc = opendir("/proc")) {
      while (const dirent* entry = readdir(proc)) {
        const int pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const size_t end = line.rfind(')');
        if (end == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(line.c_str() + end + 1, " %c %d", &state, &parent) == 2 && parent == postmaster)
          processes_.push_back(pid);
      }
      closedir(proc);
    }
    for (int pid : processes_) ::kill(pid, SIGSTOP);
  }
  ~FrozenPostgres() { thaw(); }
  void thaw() {
    for (int pid : processes_) ::kill(pid, SIGCONT);
    processes_.clear();
  }

 private:
  std::vector<int> processes_;
};

TEST(DatabaseRestart, AFrozenDatabaseHoldsNoRequestForEver) {
  constexpr unsigned kWorkers = 2;
  TestDatabase database(Engine::Postgres, 5);
  // A new connection to the frozen server gives up after 2 s, a request's statements after 5 s.
  Settings settings = testSettings(database.location() + " connect_timeout=2", kWorkers);
  settings.databaseTimeoutSeconds = 5;
  InProcessServer server(settings);
  ASSERT_TRUE(marksOf(RpcClient(server.url()).importQuotation("0001", generatedQuotation(5, 0).wire())).empty());

  FrozenPostgres frozen;
  // More imports than workers: each worker is held by the frozen database, the rest wait.
  constexpr int kImports = 4;
  std::vector<nlohmann::json> answers(kImports);
  std::vector<std::thread> imports;
  for (int k = 0; k < kImports; ++k) {
    imports.emplace_back([&, k] {
      try {
        RpcClient client(server.url());
        answers[k] = client.importQuotation("0001", generatedQuotation(5, 1 + k).wire());
      } catch (const std::exception& e) {
        answers[k] = e.what();
      }
    });
  }
  while (server.server().pool().state().leased < kWorkers) std::this_thread::yield();
  // With every worker held, a request that needs no database is answered, before the
  // held ones are cut.
  RpcClient other(server.url());
  EXPECT_TRUE(other.call("system.objects", nlohmann::json::array()).contains("result"));
  EXPECT_EQ(server.server().pool().state().interrupted, 0u);
  // Each import is told the database is out of service.
  for (auto& import : imports) import.join();
  for (const nlohmann::json& answer : answers) {
    ASSERT_TRUE(answer.is_object() && answer.contains("code")) << answer.dump();
    EXPECT_EQ(answer["code"], -32000);
    EXPECT_NE(answer["message"].get<std::string>().find("fora do ar"), std::string::npos) << answer.dump();
  }
  EXPECT_GE(server.server().pool().state().interrupted, 1u);  // the connections made before the freeze

  // Going on again, the server works as before, and none of the imports told "fora do ar"
  // was stored.
  frozen.thaw();
  EXPECT_TRUE(marksOf(RpcClient(server.url()).importQuotation("0001", generatedQuotation(5, 9).wire())).empty());
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM COTACAOFORN"), 2);
  EXPECT_EQ(database.strayRows(), 0);
}

}  // namespace
}  // namespace appserver::test
