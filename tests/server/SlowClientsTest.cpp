// Slow clients against the connection slots: connections of four addresses dripping their
// requests hold every slot, and a normal request is still answered (it takes the slot of the
// connection whose request has lagged longest); a request that arrives slower than the
// minimum transfer rate is cut, however long its deadlines would let it drip.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "tests/server/support/QuotationText.h"
#include "tests/server/support/TestServer.h"

namespace appserver::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// A connected socket to the server from a loopback address of its own (127.0.0.2, ...).
int connectFrom(const std::string& source, uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The value of one series of the server's metrics, read in the process (no connection of
// its own); -1 when the metrics have no such series.
double metric(AppServer& server, const std::string& series) {
  const std::string text = server.metricsText();
  const size_t at = text.find("\n" + series + " ");
  return at == std::string::npos ? -1 : std::stod(text.substr(at + series.size() + 2));
}

// Waits (up to 30 s) until the series has the value.
bool metricComesTo(AppServer& server, const std::string& series, double value) {
  for (int attempt = 0; attempt < 3000; ++attempt) {
    if (metric(server, series) == value) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// Connections that each send `start`, then a byte every 200 ms until closed.
class Drippers {
 public:
  Drippers(uint16_t port, const std::vector<std::string>& sources, int perSource, const std::string& start) {
    for (const std::string& source : sources)
      for (int i = 0; i < perSource; ++i) {
        const int socket = connectFrom(source, port);
        if (socket >= 0) ::send(socket, start.data(), start.size(), MSG_NOSIGNAL);
        sockets_.push_back(socket);
      }
    thread_ = std::thread([this] {
      while (!stop_) {
        for (int socket : sockets_)
          if (socket >= 0) ::send(socket, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        std::this_thread::sleep_for(200ms);  // the drip itself, not a wait for the server
      }
    });
  }
  ~Drippers() {
    stop_ = true;
    thread_.join();
    for (int socket : sockets_)
      if (socket >= 0) ::close(socket);
  }
  size_t connected() const {
    return std::count_if(sockets_.begin(), sockets_.end(), [](int s) { return s >= 0; });
  }

 private:
  std::vector<int> sockets_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(SlowClients, FourAddressesOfDrippersDoNotStopAFastClient) {
  TestDatabase database(Engine::Sqlite);
  Settings settings = testSettings(database.location());
  // The defaults of the slots; the deadlines and the rate far off, so that only the slots
  // stand between the drippers and the fast client.
  ASSERT_EQ(settings.maxConnections, 256u);
  ASSERT_EQ(settings.maxConnectionsPerAddress, 64u);
  settings.headerTimeoutSeconds = 600;
  settings.requestTimeoutSeconds = 600;
  settings.minTransferRate = 0;
  InProcessServer server(settings);
  const std::vector<std::string> sources{"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
  struct Case {
    const char* name;
    std::string start;
  };
  for (const Case& c : {Case{"headers", "POST /rpc HTTP/1.1\r\nHost: x\r\nX-Drip: "},
                        Case{"body", "POST /rpc HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n["}}) {
    SCOPED_TRACE(c.name);
    // The connections of the case before have ended (their addresses' counts with them).
    ASSERT_TRUE(metricComesTo(server.server(), "sup_appserver_connections_open", 0));
    Drippers drippers(server.port(), sources, 64, c.start);
    ASSERT_EQ(drippers.connected(), 256u);
    // Every slot held, by requests that lag.
    ASSERT_TRUE(metricComesTo(server.server(), "sup_appserver_connections_lagging", 256));
    EXPECT_EQ(metric(server.server(), "sup_appserver_connections_open"), 256);

    RpcClient client(server.url());
    EXPECT_TRUE(client.call("system.objects", json::array()).contains("result"));
    EXPECT_TRUE(marksOf(client.importQuotation("0001", TestQuotation{}.wire())).empty());
    EXPECT_GE(metric(server.server(), R"(sup_appserver_requests_total{method="-",outcome="evicted"})"), 1);
  }
}

// Bytes that come slower than min_transfer_rate: the connection is cut, long before its
// deadlines, and told so in the log and the metrics.
TEST(SlowClients, ARequestSlowerThanTheMinimumRateIsCut) {
  TestDatabase database(Engine::Sqlite);
  Settings settings = testSettings(database.location());
  settings.headerTimeoutSeconds = 600;
  settings.requestTimeoutSeconds = 600;
  ASSERT_GT(settings.minTransferRate, 0u);
  InProcessServer server(settings);
  for (const std::string start : {"POST /rpc HTTP/1.1\r\nHost: x\r\nX-Drip: ",
                                  "POST /rpc HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n["}) {
    SCOPED_TRACE(start);
    const int socket = openSocket(server.port());
    ASSERT_GE(socket, 0);
    ASSERT_EQ(::send(socket, start.data(), start.size(), MSG_NOSIGNAL), static_cast<ssize_t>(start.size()));
    // A byte every 100 ms until the server closes the connection (the poll paces the drip).
    bool closed = false;
    for (int drops = 0; drops < 1200 && !closed; ++drops) {
      pollfd watched{socket, POLLIN, 0};
      if (::poll(&watched, 1, 100) > 0) {
        char buffer[256];
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
        closed = n == 0 || (n < 0 && errno != EAGAIN);
      } else if (::send(socket, "a", 1, MSG_NOSIGNAL) != 1) {
        closed = true;
      }
    }
    ::close(socket);
    EXPECT_TRUE(closed);
  }
  // Logged (and counted) once the server has seen its read end, just after the close.
  EXPECT_TRUE(metricComesTo(server.server(), R"(sup_appserver_requests_total{method="-",outcome="too slow"})", 2));
  RpcClient client(server.url());
  EXPECT_TRUE(marksOf(client.importQuotation("0001", TestQuotation{}.wire())).empty());
}

}  // namespace
}  // namespace appserver::test
