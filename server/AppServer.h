#pragma once
// The application server as one object: the settings, the connection pool, the hosted
// server objects, the JSON-RPC dispatcher and the HTTP workers. The executable is a thin
// wrapper around it, and tests run it in-process on a free port.

#include <cstdint>
#include <memory>
#include <string>

#include "server/RequestLog.h"
#include "server/Settings.h"

// The parts are held by pointer, so that a file that runs the server does not read the
// services' and the dispatcher's headers (nor the JSON library they use).
namespace appserver {

namespace db {
class ConnectionPool;
}
namespace rpc {
class Dispatcher;
}
class AnswerBudget;
class HttpServer;
class ImportService;
class Metrics;
class PurchaseOrderService;
class QuotationMapService;
class RequestService;

class AppServer {
 public:
  /// Opens the first database connection and brings the schema up to date; throws when
  /// the database cannot be used.
  explicit AppServer(const Settings& settings);
  ~AppServer();

  void start();
  uint16_t port() const;
  /// Takes the log file, the token and the TLS certificate and key of `fresh` (the settings
  /// read anew); a part that cannot be used leaves all of them as they were, and the log
  /// says which. The other settings take effect on a restart.
  void reload(const Settings& fresh);
  /// Lets the requests under way finish (up to the shutdown grace), then stops.
  void stop();

  RequestLog& log() { return log_; }
  /// The text GET /metrics answers.
  std::string metricsText() const;
  db::ConnectionPool& pool() { return *pool_; }

 private:
  Settings settings_;
  RequestLog log_;
  // The map's answers held at once; it outlives the HTTP side, whose answers hold it.
  std::unique_ptr<AnswerBudget> answers_;
  std::unique_ptr<db::ConnectionPool> pool_;
  std::unique_ptr<db::ConnectionPool> readiness_;  // one connection for GET /ready
  std::unique_ptr<ImportService> service_;
  std::unique_ptr<QuotationMapService> map_;
  std::unique_ptr<RequestService> requests_;
  std::unique_ptr<PurchaseOrderService> orders_;
  std::unique_ptr<rpc::Dispatcher> dispatcher_;
  std::unique_ptr<Metrics> metrics_;
  std::unique_ptr<HttpServer> http_;
};

}  // namespace appserver
