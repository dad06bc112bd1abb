// A balancer in front: HAProxy (from Debian) on a free port of 127.0.0.1 before two servers on
// one PostgreSQL database, checking each server's readiness. 256 clients at once send their
// quotations through it, clients k and k + 128 the very same ones: every request is answered
// truly, and each clean quotation is stored exactly once.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/server/support/QuotationText.h"
#include "tests/server/support/TestServer.h"

namespace appserver::test {
namespace {

// A port that was free a moment ago (HAProxy takes no port 0 and tells it).
uint16_t freePort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);
  return ntohs(address.sin_port);
}

// HAProxy in the foreground with a configuration of its own, stopped when destroyed.
class Balancer {
 public:
  Balancer(const std::filesystem::path& folder, const std::vector<uint16_t>& servers) {
    for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
      port_ = freePort();
      const std::string configuration = (folder / "haproxy.cfg").string();
      std::ofstream out(configuration);
      out << "global\n  maxconn 2048\n"
             "defaults\n  mode http\n  timeout connect 5s\n  timeout client 120s\n  timeout server 120s\n"
             "  timeout queue 120s\n  option forwardfor\n  retries 3\n"
             "frontend quotations\n  bind 127.0.0.1:"
          << port_
          << "\n  default_backend servers\n"
             "backend servers\n  balance roundrobin\n  option httpchk GET /ready\n  http-check expect status 200\n";
      for (size_t i = 0; i < servers.size(); ++i)
        out << "  server s" << i << " 127.0.0.1:" << servers[i] << " check inter 500ms maxconn 100\n";
      out.close();
      const std::string log = (folder / "haproxy.log").string();
      const pid_t child = fork();
      if (child == 0) {
        const int file = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, 1);
        dup2(file, 2);
        execlp("haproxy", "haproxy", "-db", "-f", configuration.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      // Up when its port answers the servers' health check through it; ended when it could not bind.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) break;
        try {
          RpcClient probe(url());
          probe.setTimeoutSeconds(2);
          if (probe.post("", "/health", "GET").status == 200) {
            pid_ = child;
            break;
          }
        } catch (const std::exception&) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (pid_ < 0) {
        ::kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
      }
    }
    if (pid_ < 0) throw std::runtime_error("HAProxy did not start");
  }
  ~Balancer() {
    ::kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/rpc"; }

 private:
  pid_t pid_ = -1;
  uint16_t port_ = 0;
};

TEST(Balancer, TwoServersBehindHaproxyStoreEachQuotationOnce) {
  constexpr int kClients = 256;
  constexpr int kPerClient = 2;
  constexpr int kItems = 3;
  TestDatabase database(Engine::Postgres, kItems);
  // The balancer's connections come from 127.0.0.1, more than the per-address limit of 64.
  const std::vector<std::string> arguments{"--database", database.location(), "--workers",
                                           "4",          "--trusted-proxies", "127.0.0.1"};
  ServerProcess first(arguments);
  ServerProcess second(arguments);
  TempFolder folder;
  Balancer balancer(folder.path(), {first.port(), second.port()});

  std::atomic<int> answered{0}, wrong{0};
  std::vector<std::string> failures;
  std::mutex failuresMutex;
  std::vector<std::thread> clients;
  for (int k = 0; k < kClients; ++k) {
    clients.emplace_back([&, k] {
      RpcClient client(balancer.url());
      for (int j = 0; j < kPerClient; ++j) {
        TestQuotation quotation = generatedQuotation(kItems, (k % (kClients / 2)) * kPerClient + j);
        const bool problem = j == 1 && k % 8 == 0;
        if (problem) quotation.items[1].price = "0,00000";
        try {
          const auto marks = marksOf(client.importQuotation("0001", quotation.wire(), "N"));
          ++answered;
          if (marks != (problem ? std::vector<std::string>{"X1000"} : std::vector<std::string>{})) ++wrong;
        } catch (const std::exception& e) {
          std::lock_guard lock(failuresMutex);
          failures.push_back(e.what());
        }
      }
    });
  }
  for (auto& client : clients) client.join();
  EXPECT_TRUE(failures.empty()) << failures.size() << " failed, first: " << failures.front();
  EXPECT_EQ(answered, kClients * kPerClient);
  EXPECT_EQ(wrong, 0);
  const long distinct = kClients / 2 * kPerClient;
  const long problems = kClients / 2 / 8;
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM COTACAOFORN"), distinct - problems);
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM ITCOTACAOFORN"), (distinct - problems) * kItems);
  EXPECT_EQ(database.strayRows(), 0);
  // Both servers took requests, and logged the balancer's client.
  for (ServerProcess* server : {&first, &second}) {
    server->signal(SIGTERM);
    EXPECT_EQ(server->wait(), 0) << server->errorOutput();
    EXPECT_NE(server->errorOutput().find("ImportarPedCol\" outcome=ok rows=0"), std::string::npos);
    EXPECT_EQ(server->errorOutput().find("connection limit"), std::string::npos);
  }
}

}  // namespace
}  // namespace appserver::test
