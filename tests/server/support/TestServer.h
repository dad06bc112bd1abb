#pragma once
// The real parts the server's tests run on: a database (a SQLite file in a temporary
// folder, or a new database on the test run's PostgreSQL server) with the schema and a
// small purchasing register; the server in-process or as its own process on a free port
// of 127.0.0.1; and a JSON-RPC client over libcurl. The JSON values it gives are only declared
// here: a test that reads them includes <nlohmann/json.hpp> itself.

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "server/AppServer.h"
#include "server/Database.h"
#include "server/Settings.h"

namespace appserver::test {

enum class Engine { Sqlite, Postgres };
const char* engineName(Engine engine);
/// Names the instances of a test over both engines.
struct EngineName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return engineName(info.param);
  }
};

/// A temporary folder removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// A database with the newest schema and the register the tests quote against:
///   branches 0001 (central) and 0002 (buys through 0001); regions 012, 013, 014; buyer
///   COMPRAS01; supplier 000123 (registration 12345678000199, trade name EXEMPLO) serving
///   012 and 013, qualified for 1001234 and 1001250; supplier 000124 serving 012;
///   products 1001234, 1001250, 1001300; brands 00012 (for all three) and 00013 (none).
/// With `generatedProducts`, also P0000001 ... qualified for 000123 under brand 00012.
class TestDatabase {
 public:
  explicit TestDatabase(Engine engine, int generatedProducts = 0, bool withSchema = true);
  Engine engine() const { return engine_; }
  /// The database setting of the server ("sqlite:..." or "pg:...").
  const std::string& location() const { return location_; }
  std::unique_ptr<db::Connection> connect() const;
  /// The single number a query gives.
  long number(const std::string& sql, const std::vector<db::Value>& params = {}) const;
  /// Items, terms and notes of no stored quotation, and stored quotations without NRITENS
  /// items: what the service must never leave (a quotation's rows keep no foreign key).
  long strayRows() const;
  void loadRegister(int generatedProducts) const;

 private:
  static void sqlite3Create(const std::string& file);
  Engine engine_;
  TempFolder folder_;
  std::string location_;
};

/// Settings for a test server on a free port of 127.0.0.1.
Settings testSettings(const std::string& database, unsigned workers = 4);

/// The server in this process, started; stopped when destroyed.
class InProcessServer {
 public:
  explicit InProcessServer(const Settings& settings);
  ~InProcessServer();
  uint16_t port() const { return server_->port(); }
  std::string url() const;
  AppServer& server() { return *server_; }

 private:
  std::unique_ptr<AppServer> server_;
};

/// bin/sup-appserver as a process of its own, with its standard error in a file.
class ServerProcess {
 public:
  /// `launcher` comes before the program on its command line (setpriv ..., to run it as
  /// another user); `program` is the server's executable (empty: the build tree's).
  ServerProcess(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment = {},
                const std::vector<std::string>& launcher = {}, const std::string& program = {});
  int pid() const { return pid_; }
  const std::filesystem::path& folder() const { return folder_.path(); }
  ~ServerProcess();
  /// Waits until the server listens and gives its port; throws when it exits first.
  uint16_t port();
  std::string url();
  void signal(int number);
  /// Waits for the process to end; gives its exit status (128 + n for signal n).
  int wait();
  std::string errorOutput() const;

 private:
  TempFolder folder_;
  int pid_ = -1;
  int status_ = -1;
  uint16_t port_ = 0;
};

/// A datagram socket of the test, named as a service manager names its own in NOTIFY_SOCKET.
class NotifySocket {
 public:
  explicit NotifySocket(const std::filesystem::path& path);
  ~NotifySocket();
  NotifySocket(const NotifySocket&) = delete;
  NotifySocket& operator=(const NotifySocket&) = delete;
  const std::string& path() const { return path_; }
  /// The next notice, or "" when none comes within 30 s.
  std::string next();

 private:
  std::string path_;
  int socket_ = -1;
};

struct HttpAnswer {
  long status = 0;
  std::string body;
  std::map<std::string, std::string> headers;  // names in lower case
  nlohmann::json json() const;
};

/// The rows of an answer's data packet, each as a map from field name to cell.
std::vector<std::map<std::string, nlohmann::json>> packetRows(const nlohmann::json& answer);

/// A JSON-RPC client on one kept-alive libcurl handle.
class RpcClient {
 public:
  explicit RpcClient(std::string url);
  ~RpcClient();
  RpcClient(const RpcClient&) = delete;
  RpcClient& operator=(const RpcClient&) = delete;

  void setBearer(std::string token) { bearer_ = std::move(token); }
  void setCertificateAuthority(std::string file) { caFile_ = std::move(file); }
  void setTimeoutSeconds(long seconds) { timeout_ = seconds; }

  /// One POST of `body`; throws std::runtime_error when no HTTP answer comes.
  HttpAnswer post(const std::string& body, const std::string& path = "/rpc", const std::string& method = "POST");
  /// A request of the protocol; gives the whole answer.
  nlohmann::json call(const std::string& method, const nlohmann::json& params);
  /// ImportarPedCol: the answer's result or error object.
  nlohmann::json importQuotation(const std::string& branch, const std::string& text, const std::string& flag = "N");

 private:
  std::string url_;
  void* curl_;
  std::string bearer_;
  std::string caFile_;
  long timeout_ = 60;
  long nextId_ = 1;
};

/// An HTTP exchange over a plain socket, for what no HTTP client sends: the bytes go as they
/// are, the answer is read until the server closes the connection (or `timeoutMs` passes).
struct RawAnswer {
  int status = 0;    // 0: no answer
  std::string head;  // status line and headers
  std::string body;
};
RawAnswer rawExchange(uint16_t port, const std::string& bytes, int timeoutMs = 10000);

/// A connected plain socket to 127.0.0.1:port; -1 when the connection fails.
int openSocket(uint16_t port);

/// A self-signed certificate for 127.0.0.1 and its key, written as PEM files.
void writeSelfSignedCertificate(const std::string& certificateFile, const std::string& keyFile);

/// Waits (up to 30 s) until the file holds `text`; gives whether it came.
bool fileComesToHold(const std::filesystem::path& file, const std::string& text);

/// The marks (DSERRO) of an import's rows, in reply order; "error <code>" for an error.
std::vector<std::string> marksOf(const nlohmann::json& answer);

}  // namespace appserver::test
