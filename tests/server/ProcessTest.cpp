// bin/sup-appserver as a process: its log lines, a stop by SIGTERM that lets the request
// under way finish, a SIGKILL in the middle of a batch that leaves no quotation half-stored
// and a server that starts again on the same database, and the starts it refuses.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/server/support/QuotationText.h"
#include "tests/server/support/TestServer.h"

namespace appserver::test {
namespace {

using nlohmann::json;

TEST(Process, LogsOneLinePerRequestWithoutTextOrToken) {
  TestDatabase database(Engine::Sqlite);
  ServerProcess server({"--database", database.location()}, {{"SUP_APPSERVER_TOKEN", "tok-4711-secret"}});
  RpcClient client(server.url());
  client.setBearer("tok-4711-secret");
  TestQuotation q;
  q.notes = {"NOTA-SECRETA-DO-FORNECEDOR"};
  EXPECT_TRUE(marksOf(client.importQuotation("0001", q.wire())).empty());
  q.items[0].price = "0,00000";
  EXPECT_EQ(marksOf(client.importQuotation("0001", q.wire())), (std::vector<std::string>{"X1000"}));
  EXPECT_EQ(client.call("Sup03300.rdmImportPedCol.Nada", json::array())["error"]["code"], -32601);
  RpcClient stranger(server.url());
  EXPECT_EQ(stranger.post("{}").status, 401);
  server.signal(SIGTERM);
  ASSERT_EQ(server.wait(), 0);

  const std::string log = server.errorOutput();
  EXPECT_EQ(log.find("NOTA-SECRETA"), std::string::npos) << log;
  EXPECT_EQ(log.find("tok-4711"), std::string::npos) << log;
  const std::string stamp = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z )";
  const std::string import = R"(method="Sup03300.rdmImportPedCol.ImportarPedCol" )";
  for (const std::string& line :
       {stamp + "id=1 " + import + R"(outcome=ok rows=0 ms=\d+\.\d)",
        stamp + "id=2 " + import + R"(outcome=ok rows=1 ms=\d+\.\d)",
        stamp + R"(id=3 method="Sup03300.rdmImportPedCol.Nada" outcome=error -32601 rows=- ms=\d+\.\d)",
        stamp + R"(id=- method=- outcome=http 401 rows=- ms=\d+\.\d)"}) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(std::regex_search(
        log, std::regex("(^|\n)" + line + R"( client=127\.0\.0\.1 rid=[0-9a-f]{8}-\d+ in=\d+ out=\d+)" + "\n")))
        << log;
  }
}

// Requests that do not read are answered by the server itself, each with its line in the log.
TEST(Process, LogsTheAnswersToRequestsThatDoNotRead) {
  TestDatabase database(Engine::Sqlite);
  ServerProcess server({"--database", database.location()});
  struct Case {
    std::string bytes;
    int status;
  };
  const std::vector<Case> cases{
      {"POST /rpc\r\nHost: x\r\n\r\n", 400},
      {"GET /rpc\r\n", 400},
      {"POST /rpc HTTP/2.0\r\nHost: x\r\n\r\n", 505},
      {"POST /rpc HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(70000, 'a') + "\r\n\r\n", 431},
      {"POST /" + std::string(70000, 'r') + " HTTP/1.1\r\n\r\n", 414}};
  for (const Case& c : cases) EXPECT_EQ(rawExchange(server.port(), c.bytes).status, c.status);
  server.signal(SIGTERM);
  ASSERT_EQ(server.wait(), 0);
  const std::string log = server.errorOutput();
  for (const Case& c : cases) {
    const std::string line = R"(Z id=- method=- outcome=http )" + std::to_string(c.status) +
                             R"( rows=- ms=\d+\.\d client=127\.0\.0\.1 rid=\S+ in=0 out=\d+\n)";
    EXPECT_TRUE(std::regex_search(log, std::regex(line))) << c.status << "\n" << log;
  }
}

// Sends a request in two parts over a plain socket, so that the test knows the server has
// begun it before the stop and is still waiting for its body when the stop comes. The
// request asks for a 100 (Continue): the server sends it once it has read the headers.
class SplitRequest {
 public:
  SplitRequest(uint16_t port, const std::string& body) : body_(body) {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      throw std::runtime_error("cannot connect");
    send(
        "POST /rpc HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nExpect: 100-continue\r\n"
        "Content-Length: " +
        std::to_string(body_.size()) + "\r\n\r\n");
    const std::string interim = receiveHead();
    if (interim.rfind("HTTP/1.1 100 ", 0) != 0) throw std::runtime_error("no 100 (Continue): " + interim);
    send(body_.substr(0, body_.size() / 2));
  }
  ~SplitRequest() { ::close(socket_); }

  /// Sends the rest of the body and reads the answer to its end.
  std::string finish() {
    send(body_.substr(body_.size() / 2));
    std::string answer = afterHead_;
    char buffer[65536];
    for (ssize_t n; (n = ::recv(socket_, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(n));
    return answer;
  }

 private:
  void send(const std::string& bytes) {
    for (size_t at = 0; at < bytes.size();) {
      const ssize_t n = ::send(socket_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) throw std::runtime_error("send failed");
      at += static_cast<size_t>(n);
    }
  }
  // Reads up to the end of an answer's head; what came after it stays for finish().
  std::string receiveHead() {
    std::string text;
    char buffer[4096];
    size_t end;
    while ((end = text.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
      if (n <= 0) throw std::runtime_error("closed before an answer: " + text);
      text.append(buffer, static_cast<size_t>(n));
    }
    afterHead_ = text.substr(end + 4);
    return text.substr(0, end);
  }
  std::string body_;
  std::string afterHead_;
  int socket_;
};

TEST(Process, SigtermLetsTheRequestUnderWayFinish) {
  TestDatabase database(Engine::Sqlite, 1000);
  ServerProcess server({"--database", database.location(), "--workers", "2"});
  const json request = {{"jsonrpc", "2.0"},
                        {"id", 42},
                        {"method", "Sup03300.rdmImportPedCol.ImportarPedCol"},
                        {"params", {"0001", generatedQuotation(1000, 0).wire(), "S"}}};
  SplitRequest split(server.port(), request.dump());  // the server has read the headers
  server.signal(SIGTERM);
  // The server is stopping, waiting for the body.
  ASSERT_TRUE(fileComesToHold(server.folder() / "stderr", "stopping on SIGTERM")) << server.errorOutput();
  const std::string answer = split.finish();
  ASSERT_EQ(answer.substr(0, 15), "HTTP/1.1 200 OK") << answer.substr(0, 200);
  const json reply = json::parse(answer.substr(answer.find("\r\n\r\n") + 4));
  EXPECT_EQ(reply["id"], 42);
  EXPECT_TRUE(marksOf(reply["result"]).empty()) << reply.dump();
  EXPECT_EQ(server.wait(), 0) << server.errorOutput();
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM ITCOTACAOFORN"), 1000);

  // The request's line comes after the stop's, and no connection is taken any more.
  const std::string log = server.errorOutput();
  const size_t stopping = log.find("stopping on SIGTERM");
  const size_t line = log.find("id=42");
  ASSERT_NE(stopping, std::string::npos) << log;
  EXPECT_LT(stopping, line) << log;
  EXPECT_NE(log.find("stopped"), std::string::npos) << log;
  EXPECT_THROW(SplitRequest(server.port(), "{}"), std::runtime_error);
}

// The signals an operator sends: SIGHUP takes a new token, certificate and key and a log file
// moved away by log rotation; SIGUSR1 and SIGUSR2 do nothing.
TEST(Process, SignalsAnOperatorSends) {
  TestDatabase database(Engine::Sqlite);
  TempFolder folder;
  const auto file = [&](const char* name) { return (folder.path() / name).string(); };
  writeSelfSignedCertificate(file("one.pem"), file("one.key"));
  writeSelfSignedCertificate(file("two.pem"), file("two.key"));
  std::filesystem::copy_file(file("one.pem"), file("server.pem"));
  std::filesystem::copy_file(file("one.key"), file("server.key"));
  const auto writeToken = [&](const std::string& token) {
    std::ofstream(file("token.new")) << token << "\n";
    std::filesystem::permissions(file("token.new"), std::filesystem::perms::owner_read);
    std::filesystem::rename(file("token.new"), file("token"));
  };
  writeToken("first-token");
  ServerProcess server({"--database", database.location(), "--token-file", file("token"), "--tls-certificate",
                        file("server.pem"), "--tls-key", file("server.key"), "--log-file", file("log")});
  const std::string url = "https://127.0.0.1:" + std::to_string(server.port()) + "/rpc";
  // Whether a new connection that trusts `certificate` and presents `token` is answered.
  const auto answers = [&](const std::string& certificate, const std::string& token) -> long {
    RpcClient client(url);
    client.setCertificateAuthority(file(certificate.c_str()));
    client.setBearer(token);
    client.setTimeoutSeconds(10);
    try {
      return client.post(R"({"jsonrpc":"2.0","id":1,"method":"system.objects","params":[]})").status;
    } catch (const std::runtime_error&) {
      return 0;  // no TLS connection
    }
  };
  EXPECT_EQ(answers("one.pem", "first-token"), 200);

  server.signal(SIGUSR1);
  server.signal(SIGUSR2);
  EXPECT_TRUE(fileComesToHold(file("log"), "ignoring SIGUSR2"));
  EXPECT_EQ(answers("one.pem", "first-token"), 200);

  // Log rotation moves the file away; the new token, certificate and key are in place.
  std::filesystem::rename(file("log"), file("log.1"));
  writeToken("second-token");
  std::filesystem::copy_file(file("two.pem"), file("server.pem"), std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(file("two.key"), file("server.key"), std::filesystem::copy_options::overwrite_existing);
  server.signal(SIGHUP);
  ASSERT_TRUE(fileComesToHold(file("log"), "reloaded the log file")) << server.errorOutput();
  EXPECT_EQ(answers("two.pem", "second-token"), 200);
  EXPECT_EQ(answers("two.pem", "first-token"), 401);
  EXPECT_EQ(answers("one.pem", "second-token"), 0);

  // A key that cannot serve changes nothing, and the log says why.
  std::ofstream(file("server.key")) << "not a key\n";
  writeToken("third-token");
  server.signal(SIGHUP);
  EXPECT_TRUE(fileComesToHold(file("log"), "reload failed"));
  EXPECT_EQ(answers("two.pem", "second-token"), 200);

  server.signal(SIGTERM);
  EXPECT_EQ(server.wait(), 0) << server.errorOutput();
  // The lines before the rotation stay in the file moved away; no token in either.
  EXPECT_TRUE(fileComesToHold(file("log.1"), "ignoring SIGUSR1"));
  for (const char* name : {"log", "log.1"}) {
    std::ostringstream text;
    text << std::ifstream(file(name)).rdbuf();
    EXPECT_EQ(text.str().find("-token"), std::string::npos) << text.str();
    if (HasFailure()) ADD_FAILURE() << name << ":\n" << text.str();
  }
}

// One answer read from a kept-alive connection: its head and its body of Content-Length bytes.
std::string oneAnswer(int socket) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const size_t head = text.find("\r\n\r\n");
    if (head != std::string::npos) {
      const size_t length = text.find("Content-Length: ");
      const size_t body = length == std::string::npos ? 0 : std::stoul(text.substr(length + 16));
      if (text.size() >= head + 4 + body) return text;
    }
    const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
    if (n <= 0) return text;
    text.append(buffer, static_cast<size_t>(n));
  }
}

// A request that comes on a kept-alive connection while the server stops is answered, with
// Connection: close, not lost with the connection.
TEST(Process, SigtermAnswersARequestOnAKeptAliveConnection) {
  TestDatabase database(Engine::Sqlite);
  ServerProcess server({"--database", database.location()});
  const std::string body = R"({"jsonrpc":"2.0","id":1,"method":"system.objects","params":[]})";
  const std::string request =
      "POST /rpc HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  const int kept = openSocket(server.port());
  ASSERT_GE(kept, 0);
  ASSERT_EQ(::send(kept, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  const std::string first = oneAnswer(kept);
  EXPECT_EQ(first.substr(0, 15), "HTTP/1.1 200 OK") << first;
  EXPECT_EQ(first.find("Connection: close"), std::string::npos) << first;

  server.signal(SIGTERM);
  for (int probe; (probe = openSocket(server.port())) >= 0;) ::close(probe);  // no longer accepting
  ASSERT_EQ(::send(kept, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  const std::string last = oneAnswer(kept);
  EXPECT_EQ(last.substr(0, 15), "HTTP/1.1 200 OK") << last;
  EXPECT_NE(last.find("Connection: close"), std::string::npos) << last;
  ::close(kept);
  EXPECT_EQ(server.wait(), 0) << server.errorOutput();
}

// Under a unit of Type=notify: ready once it listens, reloading and ready again on SIGHUP,
// stopping on SIGTERM.
TEST(Process, TellsTheServiceManagerHowItStands) {
  TestDatabase database(Engine::Sqlite);
  TempFolder folder;
  NotifySocket notices(folder.path() / "notify");
  ServerProcess server({"--database", database.location()}, {{"NOTIFY_SOCKET", notices.path()}});
  const std::string ready = notices.next();
  EXPECT_NE(ready.find("READY=1"), std::string::npos) << ready;
  EXPECT_NE(ready.find("MAINPID=" + std::to_string(server.pid())), std::string::npos) << ready;
  // Ready means listening.
  EXPECT_TRUE(RpcClient(server.url()).call("system.objects", json::array()).contains("result"));
  server.signal(SIGHUP);
  EXPECT_EQ(notices.next(), "RELOADING=1");
  EXPECT_EQ(notices.next(), "READY=1");
  server.signal(SIGTERM);
  EXPECT_EQ(notices.next(), "STOPPING=1");
  EXPECT_EQ(server.wait(), 0) << server.errorOutput();
}

// The unit in the project asks for readiness, a restart on failure and a sandbox.
TEST(Process, TheUnitFileAsksForReadinessRestartAndASandbox) {
  std::ifstream unit(std::string(SUP_SOURCE_DIR) + "/packaging/systemd/sup-appserver.service");
  std::ostringstream text;
  text << unit.rdbuf();
  for (const char* line : {"Type=notify\n", "ExecReload=/bin/kill -HUP $MAINPID\n", "Restart=on-failure\n",
                           "ProtectSystem=strict\n", "NoNewPrivileges=yes\n", "StateDirectory=sup-appserver\n"})
    EXPECT_NE(text.str().find(line), std::string::npos) << line;
}

class Kill : public ::testing::TestWithParam<Engine> {};

TEST_P(Kill, SigkillDuringABatchLeavesNoQuotationHalfStored) {
  constexpr int kItems = 1000;
  TestDatabase database(GetParam(), kItems);
  auto server = std::make_unique<ServerProcess>(std::vector<std::string>{"--database", database.location()});
  const std::string url = server->url();

  std::atomic<int> acknowledged{0};
  std::atomic<bool> failed{false};
  std::thread batch([&] {
    RpcClient client(url);
    for (int j = 0; j < 200 && !failed; ++j) {
      try {
        if (marksOf(client.importQuotation("0001", generatedQuotation(kItems, j).wire())).empty()) ++acknowledged;
      } catch (const std::exception&) {
        failed = true;  // the run ends with its error: no HTTP answer
      }
    }
  });
  while (acknowledged < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  server->signal(SIGKILL);
  batch.join();
  EXPECT_EQ(server->wait(), 128 + SIGKILL);
  EXPECT_TRUE(failed);

  // Every stored quotation is whole; the one under way is there whole or not at all.
  const long stored = database.number("SELECT COUNT(*) FROM COTACAOFORN");
  EXPECT_GE(stored, acknowledged);
  EXPECT_LE(stored, acknowledged + 1);
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM ITCOTACAOFORN"), stored * kItems);
  EXPECT_EQ(database.strayRows(), 0);

  // A server starts again on the same database and takes the rest of the batch.
  server = std::make_unique<ServerProcess>(std::vector<std::string>{"--database", database.location()});
  RpcClient client(server->url());
  for (int j = 0; j <= acknowledged + 1; ++j)
    EXPECT_TRUE(marksOf(client.importQuotation("0001", generatedQuotation(kItems, j).wire())).empty()) << j;
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM COTACAOFORN"), acknowledged + 2);
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM ITCOTACAOFORN"), (acknowledged + 2) * kItems);
  EXPECT_EQ(database.strayRows(), 0);
  server->signal(SIGTERM);
  EXPECT_EQ(server->wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, Kill, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName());

// The server run as an ordinary user, so that file modes hold for it even when the tests run
// as root.
std::vector<std::string> asOrdinaryUser() {
  // Root is not held back by file modes, so the read-only cases would start normally. The prefix
  // switches to user and group 65534 and drops the other groups; "--" ends setpriv's own options,
  // and the server's command follows it. For any other user no prefix is needed.
  if (geteuid() != 0) return {};
  return {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
}

TEST(Process, RefusesToStartWithAMessage) {
  TestDatabase empty(Engine::Sqlite, 0, false);
  TestDatabase good(Engine::Sqlite);
  TestDatabase readOnlyFile(Engine::Sqlite);
  TestDatabase readOnlyFolder(Engine::Sqlite);
  // The location has a prefix of seven characters before the path; the file functions and the
  // expected messages need the bare path.
  const std::filesystem::path fileOnly = readOnlyFile.location().substr(7);
  const std::filesystem::path inFolder = readOnlyFolder.location().substr(7);
  using std::filesystem::perms;
  std::filesystem::permissions(fileOnly, perms::owner_read | perms::group_read | perms::others_read);
  // The file itself is open to everyone, so that the folder's mode alone can cause the refusal.
  // SQLite creates its journal beside the database and needs to write in the folder for that.
  std::filesystem::permissions(inFolder, perms::all);
  std::filesystem::permissions(inFolder.parent_path(), perms::owner_read | perms::owner_exec | perms::group_read |
                                                           perms::group_exec | perms::others_read | perms::others_exec);
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    // 2 for a setting that is rejected, 1 for a start that fails on something outside, such as a
    // database, address or port file.
    int status;
    std::string message;
    std::vector<std::string> launcher = {};
    // The default has to be a text that does not occur in the output. An empty one would not do,
    // since find() reports it at position 0.
    std::string absent = "\x01";  // a text the error output must not hold
  };
  const std::vector<Case> cases{
      {"bad setting", {"--database", empty.location(), "--workers", "none"}, 2, "workers must be"},
      {"database without schema", {"--database", empty.location()}, 1, "no schema"},
      {"database file missing", {"--database", "/nonexistent/folder/compras.db"}, 1, "cannot open"},
      {"PostgreSQL not there", {"--database", "pg:host=127.0.0.1 port=1 dbname=x"}, 1, "cannot connect"},
      {"listen address not an address", {"--database", good.location(), "--listen", "localhost"}, 1, "not an IP"},
      {"database file read-only",
       {"--database", readOnlyFile.location()},
       1,
       "cannot open the SQLite database " + fileOnly.string() + ": the file is read-only",
       asOrdinaryUser()},
      {"database folder read-only",
       {"--database", readOnlyFolder.location()},
       1,
       "cannot open the SQLite database " + inFolder.string(),
       asOrdinaryUser()},
      {"port file cannot be written",
       {"--database", good.location(), "--port-file", "/nonexistent/folder/port"},
       1,
       "cannot write the port file /nonexistent/folder/port"},
      {"PostgreSQL address that does not read, with a password",
       {"--database", "postgresql://buyer:hunter2@[db.local/compras"},
       1,
       "connection string",
       {},
       "hunter2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerProcess server(c.arguments, {}, c.launcher);
    // No signal is sent: the server has to end by itself, and wait() returns its status.
    EXPECT_EQ(server.wait(), c.status) << server.errorOutput();
    EXPECT_NE(server.errorOutput().find(c.message), std::string::npos) << server.errorOutput();
    EXPECT_EQ(server.errorOutput().find(c.absent), std::string::npos) << server.errorOutput();
  }
  // Removing a file needs write permission on its folder, so the owner gets it back before the
  // databases go out of scope.
  std::filesystem::permissions(inFolder.parent_path(), perms::owner_all);
}

TEST(Process, WarnsOfUnsafeSettingsAtStart) {
  TestDatabase database(Engine::Sqlite);
  TempFolder folder;
  const std::string tokenFile = (folder.path() / "token").string();
  // The bearer used below is the first line alone, so the second must not become part of the
  // token. The temporary stream is closed at the end of this statement, and the file is complete
  // before the server starts.
  std::ofstream(tokenFile) << "tok-first-line\nsecond line\n";
  // Read permission for others is what the first warning is about.
  std::filesystem::permissions(tokenFile, std::filesystem::perms::owner_read | std::filesystem::perms::others_read);
  ServerProcess server({"--database", database.location(), "--listen", "0.0.0.0", "--token-file", tokenFile});
  RpcClient client(server.url());
  client.setBearer("tok-first-line");
  // The warnings do not stop the server from serving: the call is answered with a result.
  EXPECT_TRUE(client.call("system.objects", json::array()).contains("result"));
  server.signal(SIGTERM);
  EXPECT_EQ(server.wait(), 0);
  const std::string log = server.errorOutput();
  EXPECT_NE(log.find("warning: the token file " + tokenFile + " can be read by other users"), std::string::npos) << log;
  EXPECT_NE(log.find("warning: listening on 0.0.0.0 without TLS"), std::string::npos) << log;

  // With no token set, a client without a bearer gets its result too, and the warning for the open
  // address names the missing token.
  ServerProcess open({"--database", database.location(), "--listen", "0.0.0.0"});
  RpcClient anyone(open.url());
  EXPECT_TRUE(anyone.call("system.objects", json::array()).contains("result"));
  open.signal(SIGTERM);
  EXPECT_EQ(open.wait(), 0);
  EXPECT_NE(open.errorOutput().find("warning: listening on 0.0.0.0 without a token"), std::string::npos)
      << open.errorOutput();
}

}  // namespace
}  // namespace appserver::test
