// Clients that would hold the server: a drip of header or body bytes, many connections from
// one address, a burst of large bodies, a client that gives up before the reply.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "tests/server/support/QuotationText.h"
#include "tests/server/support/TestServer.h"

namespace appserver::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Whether the server has closed the socket within `within` (what it sends is read and dropped).
bool closedByServer(int socket, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  char buffer[4096];
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd watched{socket, POLLIN, 50};
    if (::poll(&watched, 1, 50) <= 0) continue;
    const ssize_t n = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN)) return true;
  }
  return false;
}

// Sockets that send `start` and then one byte every 100 ms, until the server closes them or
// `longest` has passed.
class Drip {
 public:
  Drip(uint16_t port, int count, const std::string& start, std::chrono::milliseconds longest) {
    for (int i = 0; i < count; ++i) {
      const int socket = openSocket(port);
      if (socket >= 0) ::send(socket, start.data(), start.size(), MSG_NOSIGNAL);
      sockets_.push_back(socket);
    }
    thread_ = std::thread([this, longest] {
      const auto end = std::chrono::steady_clock::now() + longest;
      while (!stop_ && std::chrono::steady_clock::now() < end) {
        for (int socket : sockets_)
          if (socket >= 0) ::send(socket, "x", 1, MSG_NOSIGNAL);
        std::this_thread::sleep_for(100ms);
      }
    });
  }
  ~Drip() {
    stop_ = true;
    thread_.join();
    for (int socket : sockets_)
      if (socket >= 0) ::close(socket);
  }
  const std::vector<int>& sockets() const { return sockets_; }

 private:
  std::vector<int> sockets_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Tries a call until it is answered, for at most `within`.
bool answeredWithin(const std::string& url, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < deadline) {
    try {
      RpcClient client(url);
      client.setTimeoutSeconds(2);
      if (client.call("system.objects", json::array()).contains("result")) return true;
    } catch (const std::exception&) {
      std::this_thread::sleep_for(50ms);
    }
  }
  return false;
}

TEST(HostileClients, ADripOfHeaderOrBodyBytesIsCutAtItsDeadline) {
  TestDatabase database(Engine::Sqlite);
  Settings settings = testSettings(database.location());
  settings.maxConnections = 8;
  settings.headerTimeoutSeconds = 1;
  settings.requestTimeoutSeconds = 2;
  InProcessServer server(settings);

  struct Case {
    const char* name;
    std::string start;  // what each socket sends before its drip
  };
  for (const Case& c : {Case{"headers", "POST /rpc HTTP/1.1\r\nHost: x\r\nX-Drip: "},
                        Case{"body", "POST /rpc HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n"}}) {
    SCOPED_TRACE(c.name);
    // Every connection slot taken by a client that sends a byte now and then, for longer
    // than the test waits: a drip that ends is one the server cut (the waits only bound a hang).
    Drip drip(server.port(), 8, c.start, 120s);
    EXPECT_TRUE(answeredWithin(server.url(), 30s));
    for (int socket : drip.sockets()) EXPECT_TRUE(closedByServer(socket, 30000ms));
  }
}

TEST(HostileClients, ConnectionsOfOneAddressAreLimited) {
  TestDatabase database(Engine::Sqlite);
  Settings settings = testSettings(database.location());
  settings.maxConnectionsPerAddress = 3;
  InProcessServer server(settings);
  std::vector<int> held;
  for (int i = 0; i < 3; ++i) held.push_back(openSocket(server.port()));
  // The fourth is told to come back (not a closed socket a balancer would take for a dead
  // server), and closed.
  const RawAnswer fourth = rawExchange(server.port(), "POST /rpc HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}");
  EXPECT_EQ(fourth.status, 503) << fourth.head;
  EXPECT_NE(fourth.head.find("\r\nRetry-After: 1"), std::string::npos) << fourth.head;
  EXPECT_EQ(json::parse(fourth.body)["error"]["code"], -32000) << fourth.body;
  ::close(held.back());
  held.pop_back();
  EXPECT_TRUE(answeredWithin(server.url(), 30s));
  for (int socket : held) ::close(socket);
}

// How a client's upload ends before its last byte.
enum class Cut { Fin, Reset, Timeout };

// Ends an upload under way the way a client's network or the client itself would.
void cutUpload(int socket, Cut cut) {
  if (cut == Cut::Reset) {
    const linger abort{1, 0};  // close sends RST
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  }
  if (cut == Cut::Timeout) {
    EXPECT_TRUE(closedByServer(socket, 10000ms));  // the request deadline cuts it
  }
  ::close(socket);
}

TEST(HostileClients, AnUploadCutOffGivesItsBudgetBack) {
  TestDatabase database(Engine::Sqlite);
  Settings settings = testSettings(database.location());
  // Every upload below declares or may grow to the whole budget: one that kept its share
  // would make every later body wait for ever.
  settings.maxRequestBytes = 256u << 10;
  settings.bodyBudgetBytes = settings.maxRequestBytes;
  settings.requestTimeoutSeconds = 1;
  InProcessServer server(settings);
  const std::string head = "POST /rpc HTTP/1.1\r\nHost: x\r\n";
  const std::string declared = head + "Content-Length: " + std::to_string(settings.maxRequestBytes) + "\r\n\r\n";
  struct Kind {
    const char* name;
    std::string start;   // what the client sends before it is cut
    bool behindAnother;  // waits for its turn behind an upload that holds the budget
  };
  const std::vector<Kind> kinds{
      {"declared length", declared + std::string(1000, 'x'), false},
      {"chunked", head + "Transfer-Encoding: chunked\r\n\r\n3e8\r\n" + std::string(1000, 'x') + "\r\n", false},
      {"waiting for 100-continue", head + "Expect: 100-continue\r\nContent-Length: 5000\r\n\r\n", false},
      {"waiting for its turn", declared, true},
  };
  for (const Kind& kind : kinds) {
    for (Cut cut : {Cut::Fin, Cut::Reset, Cut::Timeout}) {
      SCOPED_TRACE(std::string(kind.name) + (cut == Cut::Fin ? ", FIN" : cut == Cut::Reset ? ", RST" : ", timeout"));
      const int holder = kind.behindAnother ? openSocket(server.port()) : -1;
      if (holder >= 0) ::send(holder, declared.data(), declared.size(), MSG_NOSIGNAL);
      const int socket = openSocket(server.port());
      ASSERT_GE(socket, 0);
      ::send(socket, kind.start.data(), kind.start.size(), MSG_NOSIGNAL);
      cutUpload(socket, cut);
      if (holder >= 0) cutUpload(holder, cut);
      // The next import waits for the room the cut upload held, and gets it.
      RpcClient client(server.url());
      client.setTimeoutSeconds(20);
      EXPECT_TRUE(marksOf(client.importQuotation("0001", TestQuotation{}.wire())).empty());
    }
  }
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM COTACAOFORN"), 1);
  EXPECT_EQ(database.strayRows(), 0);
}

// The answer to `bytes` once the server has room for this address's connection again: the
// connections closed just before may not have ended on its side yet (30 s bound a hang).
RawAnswer exchangeOnceAdmitted(uint16_t port, const std::string& bytes) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  RawAnswer answer = rawExchange(port, bytes);
  while (answer.status == 503 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
    answer = rawExchange(port, bytes);
  }
  return answer;
}

// A balancer in front is many clients: its connections are not limited as one address's, and
// the address and request id it forwards are the ones logged. From anyone else they are not.
TEST(HostileClients, ATrustedProxyIsManyClients) {
  TestDatabase database(Engine::Sqlite);
  TempFolder folder;
  const std::string forwarded =
      "POST /rpc HTTP/1.1\r\nHost: x\r\nConnection: close\r\nX-Forwarded-For: 198.51.100.1, 203.0.113.7\r\n"
      "X-Request-Id: lb-42\r\nContent-Length: 62\r\n\r\n"
      R"({"jsonrpc":"2.0","id":1,"method":"system.objects","params":[]})";
  for (const bool trusted : {true, false}) {
    SCOPED_TRACE(trusted ? "trusted" : "not trusted");
    Settings settings = testSettings(database.location());
    settings.maxConnectionsPerAddress = 3;
    if (trusted) settings.trustedProxies = {"10.0.0.0/8", "127.0.0.1"};
    settings.logFile = (folder.path() / (trusted ? "trusted.log" : "other.log")).string();
    InProcessServer server(settings);
    // The address's limit taken by three connections; the server counts a connection until
    // it has seen it closed, so they come first, on a server no one has used.
    std::vector<int> held;
    for (int i = 0; i < 3; ++i) held.push_back(openSocket(server.port()));
    EXPECT_EQ(rawExchange(server.port(), forwarded).status, trusted ? 200 : 503);
    for (int socket : held) ::close(socket);
    const RawAnswer answered = exchangeOnceAdmitted(server.port(), forwarded);
    EXPECT_EQ(answered.status, 200) << answered.head;
    EXPECT_EQ(answered.head.find("\r\nX-Request-Id: lb-42") != std::string::npos, trusted) << answered.head;
    const std::string line = trusted ? "client=203.0.113.7 rid=lb-42 in=62 out=" : "client=127.0.0.1 rid=";
    EXPECT_TRUE(fileComesToHold(settings.logFile, line));
  }
}

long statusField(int pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));  // kB
  return -1;
}

TEST(HostileClients, ABurstOfLargeBodiesWaitsWithinTheBodyBudget) {
  TestDatabase database(Engine::Sqlite);
  constexpr size_t kBody = 3u << 20;
  ServerProcess server({"--database", database.location(), "--workers", "2", "--max-request-bytes",
                        std::to_string(4u << 20), "--body-budget-bytes", std::to_string(8u << 20)});
  const std::string url = server.url();
  const long atRest = statusField(server.pid(), "VmRSS");
  const std::string body = json{{"jsonrpc", "2.0"},
                                {"id", 1},
                                {"method", "Sup03300.rdmImportPedCol.ImportarPedCol"},
                                {"params", {"0001", std::string(kBody, 'x'), "N"}}}
                               .dump();
  constexpr int kClients = 32;
  std::atomic<int> ok{0}, busy{0}, other{0};
  std::vector<std::thread> clients;
  for (int k = 0; k < kClients; ++k) {
    clients.emplace_back([&] {
      try {
        RpcClient client(url);
        const HttpAnswer answer = client.post(body);
        if (answer.status == 200 && answer.json().contains("result"))
          ++ok;
        else if (answer.status == 503 && answer.headers.count("retry-after"))
          ++busy;
        else
          ++other;
      } catch (const std::exception&) {
        ++other;
      }
    });
  }
  for (auto& c : clients) c.join();
  // Each request waits for its turn and is answered.
  EXPECT_EQ(ok, kClients) << busy << " busy, " << other << " other";
  // Measured under the sanitizers: about 150 MiB with the budget of 8 MiB (the two requests
  // being worked on cost most of it), about 220 MiB for the same burst without a budget. The
  // bound sits half-way, so that neither the machine's noise nor a lost budget goes unseen.
  const long peak = statusField(server.pid(), "VmHWM");
  EXPECT_LT(peak - atRest, 190 * 1024) << "at rest " << atRest << " kB, peak " << peak << " kB";
  EXPECT_TRUE(RpcClient(url).call("system.objects", json::array()).contains("result"));
}

// Waits (30 s at most) until a worker runs `count` requests, as the server's metrics tell.
bool requestsRunningComesTo(AppServer& server, int count) {
  const std::string series = "\nsup_appserver_requests_running " + std::to_string(count) + "\n";
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (server.metricsText().find(series) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

uint16_t localPort(int socket) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
  return ntohs(address.sin_port);
}

// Waits (30 s at most) until the server's end of the connection from `clientPort` has had
// the client's close: no longer established in the kernel's table of TCP sockets.
bool serverSawTheCloseOf(uint16_t serverPort, uint16_t clientPort) {
  char local[16], remote[16];
  std::snprintf(local, sizeof local, ":%04X", serverPort);
  std::snprintf(remote, sizeof remote, ":%04X", clientPort);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  for (;;) {
    bool established = false;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the column names
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      std::string slot, from, to, state;
      fields >> slot >> from >> to >> state;
      if (from.ends_with(local) && to.ends_with(remote) && state == "01") established = true;
    }
    if (!established) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
}

TEST(HostileClients, ARequestWhoseClientGaveUpIsNotCommitted) {
  TestDatabase database(Engine::Sqlite);
  InProcessServer server(testSettings(database.location(), 1));
  // The database's write lock, held here: the import waits for it before it can store.
  auto holder = database.connect();
  holder->beginWrite();

  const std::string body = json{{"jsonrpc", "2.0"},
                                {"id", 1},
                                {"method", "Sup03300.rdmImportPedCol.ImportarPedCol"},
                                {"params", {"0001", TestQuotation{}.wire(), "N"}}}
                               .dump();
  const int socket = openSocket(server.port());
  const std::string request =
      "POST /rpc HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  ASSERT_EQ(::send(socket, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  ASSERT_TRUE(requestsRunningComesTo(server.server(), 1));  // the import is waiting for the lock
  const uint16_t clientPort = localPort(socket);
  ::close(socket);  // the client gives up
  EXPECT_TRUE(serverSawTheCloseOf(server.port(), clientPort));
  holder->script("ROLLBACK");

  // The one worker takes the next request once the first has ended.
  TestQuotation other;
  other.validTo = "30032024";
  EXPECT_TRUE(marksOf(RpcClient(server.url()).importQuotation("0001", other.wire())).empty());
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM COTACAOFORN"), 1);
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM COTACAOFORN WHERE DTFINVALCOT = '2024-03-30'"), 1);
  EXPECT_EQ(database.strayRows(), 0);
}

}  // namespace
}  // namespace appserver::test
