#pragma once
// The HTTP side of the application server, on Boost.Beast and Boost.Asio: a few threads that
// read and write the connections, a listen backlog, a connection limit and an idle timeout;
// request bodies up to a limit (413 past it); an optional bearer token (401 without it);
// optional TLS. It knows one route, POST /rpc. Every answer is its own, a request that does
// not read included (400, 431, 505), so that each carries the protocol's JSON error and a
// line in the request log.
//
// A complete request body goes to a pool of worker threads that run the handler, while its
// connection waits: a slow import never holds up the other connections that the same I/O
// thread serves, and the workers bound how many requests run at once.
//
// Hostile or broken clients are bounded: a deadline for a request's headers and one for the
// whole request, and a minimum transfer rate within them (a client that sends a byte now and
// then holds no connection for long); at the connection limit a new connection takes the slot
// of the request that lags longest (drips from a few addresses cannot hold every slot); a
// limit of connections per client address, and a budget of request-body bytes held at once
// (past it a request with a declared length waits for its turn; a chunked one that grows
// past it gets 503 with Retry-After).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace appserver {

/// What the server writes in a request's log line, besides the time and the duration.
struct RequestSummary {
  std::string id = "-";      // the JSON-RPC id as JSON, or "-"
  std::string method = "-";  // the JSON-RPC method, or "-"
  std::string outcome;       // "ok", "error -32602", "http 413", ...
  long rows = -1;            // error rows of an import; -1 when there are none to count
  // Filled by the HTTP side.
  std::string client = "-";     // the peer's address, or the one a trusted proxy forwarded
  std::string requestId = "-";  // X-Request-Id of a trusted proxy, else one of the server's own
  size_t bytesIn = 0;           // of the request's body
  size_t bytesOut = 0;          // of the answer's body
};

/// An address or a network (address/prefix), IPv4 or IPv6, as the trusted proxies are given.
struct AddressRange {
  int family = 0;  // AF_INET or AF_INET6
  unsigned char bytes[16] = {};
  unsigned prefix = 0;
  /// Nothing when the text is neither.
  static std::optional<AddressRange> parse(std::string_view text);
  bool contains(const std::string& address) const;
};

struct HttpReply {
  int status = 200;
  std::string body;  // empty for 204
  RequestSummary summary;
  std::shared_ptr<void> held;  // what the body holds of a budget: let go once it has been sent
};

/// Bodies of the answers the HTTP side gives by itself (400, 401, 413, 431, 503, 505), in the
/// protocol's form.
struct HttpRejections {
  std::function<std::string()> tooLarge;
  std::function<std::string()> unauthorized;
  std::function<std::string(const std::string& reason)> badRequest;
  std::function<std::string()> busy;
};

struct HttpOptions {
  std::string address = "127.0.0.1";
  uint16_t port = 8211;  // 0: any free port
  unsigned ioThreads = 2;
  unsigned workers = 4;
  unsigned backlog = 128;
  unsigned connectionLimit = 256;
  unsigned idleTimeoutSeconds = 30;
  unsigned headerTimeoutSeconds = 10;    // from a request's start to its last header
  unsigned requestTimeoutSeconds = 300;  // from a request's start to its body's last byte
  unsigned connectionsPerAddress = 64;   // open connections of one client address at most
  // Bytes a second a request must keep arriving at, from its first bytes on, after a few
  // seconds' grace (0: no such floor); the deadlines above still hold.
  unsigned minTransferRate = 1024;
  size_t maxBodyBytes = 16u << 20;
  size_t bodyBudgetBytes = 64u << 20;  // bytes of request bodies held at once (wait or 503 past it)
  // Requests that need no database run on workers of their own: a database that stops
  // answering holds every other worker, never these.
  std::function<bool(const std::string& body)> needsDatabase;  // unset: every request may
  unsigned lightWorkers = 2;
  // Balancers in front: not limited as one client; their X-Forwarded-For and X-Request-Id
  // are taken.
  std::vector<AddressRange> trustedProxies;
  // GET /ready: whether the server can serve now (the database answers); run on a worker
  // that needs no database. Unset: ready whenever it runs.
  std::function<bool()> ready;
  // GET /metrics: the text of the metrics (unset: no such route), with the token unless
  // `metricsWithoutToken`.
  std::function<std::string()> metrics;
  bool metricsWithoutToken = false;
  std::optional<std::string> token;  // bearer token every request must carry
  std::string tlsCertificatePem;     // both set: HTTPS
  std::string tlsKeyPem;
};

class HttpServer {
 public:
  using Handler = std::function<HttpReply(const std::string& body)>;
  using Logger = std::function<void(const RequestSummary&, std::chrono::steady_clock::duration)>;

  HttpServer(HttpOptions options, Handler handler, HttpRejections rejections, Logger logger);
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;
  ~HttpServer();

  /// Binds and starts the workers; throws std::runtime_error when it cannot.
  void start();
  /// The port actually bound (the chosen one when the options asked for 0).
  uint16_t port() const { return port_; }
  /// Stops taking connections, lets the requests under way finish (up to `grace`), answers
  /// with Connection: close a request that comes meanwhile on a kept-alive connection (for up
  /// to five seconds after the last request under way, within `grace` and the idle timeout),
  /// then closes every
  /// connection and stops the workers.
  void stop(std::chrono::milliseconds grace = std::chrono::seconds(30));

  /// Replaces the token (none: no token needed) and the TLS certificate and key for the
  /// connections made from here on. Throws std::runtime_error, and changes nothing, when the
  /// certificate or key cannot serve or TLS would be turned on or off (that takes a restart).
  void reload(const std::optional<std::string>& token, const std::string& certificatePem, const std::string& keyPem);

  /// What the HTTP side holds now, for the metrics. Zero before start.
  struct Load {
    size_t connections = 0;       // open client connections
    size_t lagging = 0;           // connections whose request has been arriving for more than a second
    size_t bodyBytes = 0;         // of the body budget held
    size_t bodyBudget = 0;        // the budget
    size_t waitingForBudget = 0;  // requests waiting for room in the budget, their bodies unread
    size_t waitingForWorker = 0;  // requests read whole, waiting for a worker
    long running = 0;             // requests a worker runs
  };
  Load load() const;

  /// For the handler, on its worker thread: whether the client of the request it runs still
  /// holds its connection open (false once the client has closed or reset it).
  static bool requestStillConnected();

  struct Core;

 private:
  HttpOptions options_;
  Handler handler_;
  HttpRejections rejections_;
  Logger logger_;
  std::unique_ptr<Core> core_;  // while started
  uint16_t port_ = 0;
};

}  // namespace appserver
