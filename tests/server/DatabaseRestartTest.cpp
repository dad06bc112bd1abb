// The program's own PostgreSQL server (OWN_POSTGRES) restarts while the application server is idle: every
// pooled connection is gone, and yet no request fails. And a connection that the database
// server ends in the middle of a request is made anew and the request run again. And the
// server frozen (SIGSTOP, not down): the requests that need it are told so in bounded time,
// the others are answered meanwhile.

#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "server/ConnectionPool.h"
#include "server/Stamps.h"
#include "tests/server/support/QuotationText.h"
#include "tests/server/support/TestServer.h"
#include "tests/support/postgres/PgTestServer.h"

namespace appserver::test {
namespace {

// The tests restart and freeze their server: one of this program's own (OWN_POSTGRES), named
// to PgTestServer before any test runs.
[[maybe_unused]] const bool kOwnServer = ::setenv("SUP_PGTEST_STATE", SUP_PGTEST_OWN_STATE, 1) == 0;

// `mode` is pg_ctl's: fast (the clients are told and disconnected) or immediate (the server
// processes end at once, as in a crash, and the server recovers from its log at the start).
void restartPostgres(const std::string& mode = "fast") {
  const std::string command = std::string("bash ") + SUP_PGTEST_SCRIPT + " restart " +
                              sup::test::PgTestServer::stateFolder().toStdString() + " " + mode + " > /dev/null";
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
    for (int tries = 0; tries < 3000 && (pid = database.number(waiting)) == 0; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NE(pid, 0);
    database.number("SELECT COUNT(*) FROM (SELECT pg_terminate_backend(?::integer)) ended", {std::to_string(pid)});
    locker->script("ROLLBACK");
    request.join();
    EXPECT_TRUE(marks.empty()) << marks.front();
  }
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM COTACAOFORN"), 1);
}

// Imports run from many clients while the database server restarts, fast and then immediate:
// a request whose connection was lost before its commit runs again once the database answers,
// one whose commit was under way is found by its text's hash. Every answer is true: each
// quotation answered as stored is there once, each failure stored nothing.
TEST(DatabaseRestart, ImportsUnderLoadOutliveARestartEitherWay) {
  constexpr unsigned kClients = 8;
  TestDatabase database(Engine::Postgres, 20);
  // The test run's server answers a commit before its log is written (synchronous_commit is
  // off there, for speed), which an immediate stop may undo; a deployment's default writes it
  // first, and so does this database.
  database.connect()->script(
      "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET synchronous_commit = on', current_database()); END $$");
  InProcessServer server(testSettings(database.location(), kClients));

  struct Answer {
    std::string hash;
    std::string failure;  // empty: stored
  };
  std::mutex mutex;
  std::condition_variable answered;
  std::vector<Answer> answers;
  std::atomic<bool> done{false};
  std::vector<std::thread> clients;
  for (unsigned k = 0; k < kClients; ++k) {
    clients.emplace_back([&, k] {
      RpcClient client(server.url());
      for (int n = 0; !done; ++n) {
        const TestQuotation quotation = generatedQuotation(20, static_cast<int>(k) * 10000 + n);
        Answer answer{sha256Hex(quotation.bytes()), {}};
        try {
          const nlohmann::json reply = client.importQuotation("0001", quotation.wire());
          if (reply.contains("message"))
            answer.failure = reply["message"].get<std::string>();
          else if (!marksOf(reply).empty())
            answer.failure = "rows " + reply.dump().substr(0, 200);
        } catch (const std::exception& e) {
          answer.failure = std::string("no answer: ") + e.what();
        }
        std::lock_guard lock(mutex);
        answers.push_back(std::move(answer));
        answered.notify_all();
      }
    });
  }
  // Some answers before each restart and after the last one.
  auto awaitAnswers = [&](size_t more) {
    std::unique_lock lock(mutex);
    const size_t target = answers.size() + more;
    return answered.wait_for(lock, std::chrono::seconds(120), [&] { return answers.size() >= target; });
  };
  EXPECT_TRUE(awaitAnswers(40));
  restartPostgres("fast");
  EXPECT_TRUE(awaitAnswers(40));
  restartPostgres("immediate");
  EXPECT_TRUE(awaitAnswers(40));
  done = true;
  for (auto& c : clients) c.join();

  size_t stored = 0, failed = 0, unknown = 0;
  for (const Answer& answer : answers) {
    const long copies = database.number("SELECT COUNT(*) FROM COTACAOFORN WHERE DSHASHTEXTO = ?", {answer.hash});
    if (answer.failure.empty()) {
      ++stored;
      EXPECT_EQ(copies, 1) << "answered as stored";
    } else if (answer.failure.find("não foi possível confirmar") != std::string::npos) {
      ++unknown;  // true either way; a second send finds it by its hash
      EXPECT_LE(copies, 1) << answer.failure;
    } else {
      ++failed;
      EXPECT_EQ(copies, 0) << "answered as failed, yet stored: " << answer.failure;
    }
  }
  std::printf("%zu imports across the restarts: %zu stored, %zu failed, %zu of unknown outcome\n", answers.size(),
              stored, failed, unknown);
  // A restart takes a few seconds, well within the request's deadline: none is lost.
  EXPECT_EQ(failed, 0u);
  EXPECT_EQ(unknown, 0u);
  EXPECT_EQ(database.strayRows(), 0);
}

// A TCP relay on 127.0.0.1 between the application server and the test run's PostgreSQL
// server that ends a connection at the database's answer to a COMMIT, before the answer
// passes: the transaction is kept, the application server only knows that its connection went
// during COMMIT. It does so once, once armed; with `refuseAfterwards` it then ends every new
// connection at once, as a database host that went away would.
class CommitCuttingRelay {
 public:
  CommitCuttingRelay(int databasePort, bool refuseAfterwards)
      : databasePort_(databasePort), refuseAfterwards_(refuseAfterwards) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("the relay cannot listen");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  ~CommitCuttingRelay() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  int port() const { return port_; }
  int cuts() const { return cuts_; }
  void arm() { armed_ = true; }

 private:
  struct Pair {
    int client, database;
  };

  void run() {
    std::vector<Pair> pairs;
    std::vector<char> buffer(1 << 16);
    // The database's CommandComplete of a COMMIT: 'C', its length (11), the tag.
    static const std::string kCommitDone(
        "C\0\0\0\x0b"
        "COMMIT\0",
        12);
    while (!stop_) {
      std::vector<pollfd> watched{{listener_, POLLIN, 0}};
      for (const Pair& p : pairs) {
        watched.push_back({p.client, POLLIN, 0});
        watched.push_back({p.database, POLLIN, 0});
      }
      if (::poll(watched.data(), watched.size(), 50) <= 0) continue;
      const size_t watchedPairs = pairs.size();
      if (watched[0].revents & POLLIN) {
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client >= 0 && cuts_ > 0 && refuseAfterwards_) {
          ::close(client);
        } else if (client >= 0) {
          const int database = ::socket(AF_INET, SOCK_STREAM, 0);
          sockaddr_in address{};
          address.sin_family = AF_INET;
          address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
          address.sin_port = htons(static_cast<uint16_t>(databasePort_));
          if (::connect(database, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            pairs.push_back({client, database});
          } else {
            ::close(client);
            ::close(database);
          }
        }
      }
      std::vector<Pair> kept(pairs.begin() + static_cast<long>(watchedPairs), pairs.end());  // just accepted
      for (size_t i = 0; i < watchedPairs; ++i) {
        const Pair p = pairs[i];
        bool open = true;
        for (const bool fromDatabase : {false, true}) {
          const pollfd& side = watched[1 + 2 * i + (fromDatabase ? 1 : 0)];
          if (!open || !(side.revents & (POLLIN | POLLHUP | POLLERR))) continue;
          const ssize_t got = ::read(side.fd, buffer.data(), buffer.size());
          if (got <= 0) {
            open = false;
            break;
          }
          const std::string_view bytes(buffer.data(), static_cast<size_t>(got));
          if (fromDatabase && armed_ && cuts_ == 0 && bytes.find(kCommitDone) != std::string_view::npos) {
            ++cuts_;
            open = false;
            break;
          }
          if (::send(fromDatabase ? p.client : p.database, bytes.data(), bytes.size(), MSG_NOSIGNAL) != got)
            open = false;
        }
        if (open) {
          kept.push_back(p);
        } else {
          ::close(p.client);
          ::close(p.database);
        }
      }
      pairs = std::move(kept);
    }
    for (const Pair& p : pairs) ::close(p.client), ::close(p.database);
  }

  int databasePort_;
  bool refuseAfterwards_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<int> cuts_{0};
  std::atomic<bool> armed_{false};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The connection goes during COMMIT, after the database kept the quotation. When the database
// answers again within the request's deadline, the import looks the quotation up by its
// text's hash and answers it as stored; when it does not, the answer says that the outcome is
// unknown, never that the database is out of service. Either way it is stored once; sent
// again, it is found, not stored twice.
TEST(DatabaseRestart, AConnectionLostDuringCommitIsAnsweredByWhatWasStored) {
  struct Case {
    const char* name;
    bool databaseComesBack;
  };
  for (const Case c : {Case{"the database answers again", true}, Case{"the database stays away", false}}) {
    SCOPED_TRACE(c.name);
    TestDatabase database(Engine::Postgres, 5);
    const std::smatch port = [&] {
      std::smatch found;
      static const std::regex portSetting("port=([0-9]+)");
      if (!std::regex_search(database.location(), found, portSetting)) throw std::runtime_error("no port");
      return found;
    }();
    CommitCuttingRelay relay(std::stoi(port[1].str()), !c.databaseComesBack);
    const std::string throughRelay =
        std::regex_replace(database.location(), std::regex("port=[0-9]+"), "port=" + std::to_string(relay.port()));
    Settings settings = testSettings(throughRelay, 1);
    settings.databaseTimeoutSeconds = 3;  // the request's deadline
    InProcessServer server(settings);
    relay.arm();
    RpcClient client(server.url());
    const TestQuotation quotation = generatedQuotation(5, 0);
    const nlohmann::json answer = client.importQuotation("0001", quotation.wire());
    EXPECT_EQ(relay.cuts(), 1);
    const std::string copies = "SELECT COUNT(*) FROM COTACAOFORN WHERE DSHASHTEXTO = ?";
    EXPECT_EQ(database.number(copies, {sha256Hex(quotation.bytes())}), 1);
    if (c.databaseComesBack) {
      EXPECT_TRUE(marksOf(answer).empty()) << answer.dump();
      EXPECT_TRUE(marksOf(client.importQuotation("0001", quotation.wire())).empty());
      EXPECT_EQ(database.number(copies, {sha256Hex(quotation.bytes())}), 1);
      EXPECT_EQ(database.number("SELECT COUNT(*) FROM COTACAOFORN"), 1);
      continue;
    }
    ASSERT_TRUE(answer.contains("message")) << answer.dump();
    const std::string message = answer["message"].get<std::string>();
    EXPECT_EQ(message.find("fora do ar"), std::string::npos) << message;
    EXPECT_NE(message.find("não foi possível confirmar se ela foi gravada"), std::string::npos) << message;
  }
}

// The program's PostgreSQL server and every process of it stopped by SIGSTOP (by their
// process ids, from its pid file and their parent), and let go on again however the test ends.
class FrozenPostgres {
 public:
  FrozenPostgres() {
    // The state folder names the server's folder (see pgtest.sh).
    std::ifstream serverFolder(sup::test::PgTestServer::stateFolder().toStdString() + "/server");
    std::string folder;
    std::getline(serverFolder, folder);
    std::ifstream pidFile(folder + "/data/postmaster.pid");
    int postmaster = 0;
    pidFile >> postmaster;
    if (postmaster <= 0) throw std::runtime_error("no pid file of the program's PostgreSQL server");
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
    // A process of its own lets the server go on after a minute whatever becomes of this one
    // (a crash, a timeout's kill): the test run's other tests need their database.
    keeper_ = fork();
    if (keeper_ == 0) {
      ::sleep(60);
      for (int pid : processes_) ::kill(pid, SIGCONT);
      _exit(0);
    }
    for (int pid : processes_) ::kill(pid, SIGSTOP);
  }
  ~FrozenPostgres() { thaw(); }
  void thaw() {
    for (int pid : processes_) ::kill(pid, SIGCONT);
    processes_.clear();
    if (keeper_ > 0) {
      ::kill(keeper_, SIGKILL);
      ::waitpid(keeper_, nullptr, 0);
      keeper_ = -1;
    }
  }

 private:
  std::vector<int> processes_;
  pid_t keeper_ = -1;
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
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (server.server().pool().state().leased < kWorkers && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  EXPECT_EQ(server.server().pool().state().leased, kWorkers);
  // With every worker held, a request that needs no database is answered, before the
  // held ones are cut.
  RpcClient other(server.url());
  EXPECT_TRUE(other.call("system.objects", nlohmann::json::array()).contains("result"));
  EXPECT_EQ(server.server().pool().state().interrupted, 0u);
  // The readiness check says the server cannot serve now.
  EXPECT_EQ(other.post("", "/ready", "GET").status, 503);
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
