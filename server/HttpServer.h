#pragma once
// The HTTP side of the application server, on libmicrohttpd: a few threads that read and
// write the connections (libmicrohttpd's thread pool), a listen backlog, a connection
// limit and an idle timeout; request bodies up to a limit (413 past it); an optional bearer
// token (401 without it); optional TLS. It knows one route, POST /rpc.
//
// A complete request body goes to a pool of worker threads that run the handler, while its
// connection is suspended: a slow import never holds up the other connections that the
// same I/O thread serves, and the workers bound how many requests run at once.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct MHD_Daemon;
struct MHD_Connection;

namespace appserver {

/// What the server writes in a request's log line, besides the time and the duration.
struct RequestSummary {
  std::string id = "-";       // the JSON-RPC id as JSON, or "-"
  std::string method = "-";   // the JSON-RPC method, or "-"
  std::string outcome;        // "ok", "error -32602", "http 413", ...
  long rows = -1;             // error rows of an import; -1 when there are none to count
};

struct HttpReply {
  int status = 200;
  std::string body;            // empty for 204
  RequestSummary summary;
};

/// Bodies of the answers the HTTP side gives by itself (413, 401), in the protocol's form.
struct HttpRejections {
  std::function<std::string()> tooLarge;
  std::function<std::string()> unauthorized;
};

struct HttpOptions {
  std::string address = "127.0.0.1";
  uint16_t port = 8211;               // 0: any free port
  unsigned ioThreads = 2;
  unsigned workers = 4;
  unsigned backlog = 128;
  unsigned connectionLimit = 256;
  unsigned idleTimeoutSeconds = 30;
  size_t maxBodyBytes = 16u << 20;
  std::optional<std::string> token;   // bearer token every request must carry
  std::string tlsCertificatePem;      // both set: HTTPS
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
  /// Stops taking connections, lets the requests under way finish (up to `grace`), then
  /// closes every connection and stops the workers.
  void stop(std::chrono::milliseconds grace = std::chrono::seconds(30));

  struct Request;

 private:
  friend struct HttpCallbacks;
  int access(MHD_Connection* connection, const char* url, const char* method, const char* upload,
             size_t* uploadSize, Request*& request);
  void completed(Request* request);
  int respond(MHD_Connection* connection, Request& request, int status, const std::string& body);
  bool authorized(MHD_Connection* connection) const;
  void work();

  HttpOptions options_;
  Handler handler_;
  HttpRejections rejections_;
  Logger logger_;
  MHD_Daemon* daemon_ = nullptr;
  uint16_t port_ = 0;
  std::atomic<bool> draining_{false};
  std::mutex mutex_;
  std::condition_variable idle_;
  long underWay_ = 0;    // requests from their headers to their last byte sent
  long suspended_ = 0;   // requests handed to the workers and not yet given back

  struct Task {
    MHD_Connection* connection;
    Request* request;
  };
  std::mutex queueMutex_;
  std::condition_variable queued_;
  std::deque<Task> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace appserver
