#include "server/HttpServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace appserver {

struct HttpServer::Request {
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  std::string body;
  bool answered = false;
  bool dispatched = false;  // handed to a worker; its connection is suspended meanwhile
  bool done = false;        // the worker has left its reply
  HttpReply reply;
  RequestSummary summary;
};

struct HttpCallbacks {
  static MHD_Result access(void* self, MHD_Connection* connection, const char* url, const char* method,
                           const char* /*version*/, const char* upload, size_t* uploadSize, void** state) {
    auto*& request = *reinterpret_cast<HttpServer::Request**>(state);
    return static_cast<HttpServer*>(self)->access(connection, url, method, upload, uploadSize, request) ? MHD_YES
                                                                                                         : MHD_NO;
  }

  static void completed(void* self, MHD_Connection* /*connection*/, void** state,
                        MHD_RequestTerminationCode /*reason*/) {
    static_cast<HttpServer*>(self)->completed(static_cast<HttpServer::Request*>(*state));
    *state = nullptr;
  }

  // libmicrohttpd's own messages, printf-style with its formats.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  static void log(void* /*self*/, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
#pragma GCC diagnostic pop
    std::string line(text);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    std::fprintf(stderr, "http: %s\n", line.c_str());
  }
};

HttpServer::HttpServer(HttpOptions options, Handler handler, HttpRejections rejections, Logger logger)
    : options_(std::move(options)), handler_(std::move(handler)), rejections_(std::move(rejections)),
      logger_(std::move(logger)) {}

HttpServer::~HttpServer() { stop(std::chrono::milliseconds(0)); }

void HttpServer::start() {
  if (daemon_) return;
  sockaddr_storage address{};
  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
  if (inet_pton(AF_INET, options_.address.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(options_.port);
  } else if (inet_pton(AF_INET6, options_.address.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(options_.port);
    flags |= MHD_USE_IPv6;
  } else {
    throw std::runtime_error("the listen address is not an IP address: " + options_.address);
  }
  const bool tls = !options_.tlsCertificatePem.empty() || !options_.tlsKeyPem.empty();
  if (tls) {
    if (options_.tlsCertificatePem.empty() || options_.tlsKeyPem.empty())
      throw std::runtime_error("TLS needs both a certificate and a key");
    if (MHD_is_feature_supported(MHD_FEATURE_TLS) != MHD_YES)
      throw std::runtime_error("this libmicrohttpd is built without TLS");
    flags |= MHD_USE_TLS;
  }

  std::vector<MHD_OptionItem> items{
      {MHD_OPTION_SOCK_ADDR, 0, &address},
      {MHD_OPTION_THREAD_POOL_SIZE, static_cast<intptr_t>(options_.ioThreads == 0 ? 1 : options_.ioThreads), nullptr},
      {MHD_OPTION_LISTEN_BACKLOG_SIZE, static_cast<intptr_t>(options_.backlog), nullptr},
      {MHD_OPTION_CONNECTION_LIMIT, static_cast<intptr_t>(options_.connectionLimit), nullptr},
      {MHD_OPTION_CONNECTION_TIMEOUT, static_cast<intptr_t>(options_.idleTimeoutSeconds), nullptr},
      {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&HttpCallbacks::completed), this},
  };
  if (tls) {
    items.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(options_.tlsKeyPem.c_str())});
    items.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(options_.tlsCertificatePem.c_str())});
  }
  items.push_back({MHD_OPTION_END, 0, nullptr});

  // The logger comes first, so that libmicrohttpd reports even the other options' faults
  // through it.
  daemon_ = MHD_start_daemon(flags, options_.port, nullptr, nullptr, &HttpCallbacks::access, this,
                             MHD_OPTION_EXTERNAL_LOGGER, &HttpCallbacks::log, this, MHD_OPTION_ARRAY, items.data(),
                             MHD_OPTION_END);
  if (!daemon_)
    throw std::runtime_error("cannot listen on " + options_.address + " port " + std::to_string(options_.port) +
                             (tls ? " (check the TLS certificate and key)" : ""));
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
  port_ = info ? info->port : options_.port;
  stopping_ = false;
  for (unsigned i = 0; i < std::max(1u, options_.workers); ++i) workers_.emplace_back([this] { work(); });
}

void HttpServer::work() {
  for (;;) {
    Task task{};
    {
      std::unique_lock lock(queueMutex_);
      queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      task = queue_.front();
      queue_.pop_front();
    }
    task.request->reply = handler_(task.request->body);
    std::string().swap(task.request->body);
    task.request->done = true;
    {
      std::lock_guard lock(mutex_);
      --suspended_;
      idle_.notify_all();
    }
    // libmicrohttpd calls the access handler again, which sends the reply.
    MHD_resume_connection(task.connection);
  }
}

void HttpServer::stop(std::chrono::milliseconds grace) {
  if (!daemon_) return;
  draining_ = true;
  const MHD_socket listener = MHD_quiesce_daemon(daemon_);
  {
    std::unique_lock lock(mutex_);
    idle_.wait_for(lock, grace, [this] { return underWay_ == 0; });
    // A suspended connection must be given back before libmicrohttpd stops: the workers
    // finish what they were handed, however long the grace was.
    idle_.wait(lock, [this] { return suspended_ == 0; });
  }
  MHD_stop_daemon(daemon_);
  daemon_ = nullptr;
  if (listener != MHD_INVALID_SOCKET) close(listener);
  {
    std::lock_guard lock(queueMutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

bool HttpServer::authorized(MHD_Connection* connection) const {
  if (!options_.token) return true;
  const char* header = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_AUTHORIZATION);
  if (!header) return false;
  std::string_view value(header);
  constexpr std::string_view scheme = "Bearer ";
  if (value.size() <= scheme.size() || strncasecmp(value.data(), scheme.data(), scheme.size()) != 0) return false;
  value.remove_prefix(scheme.size());
  const std::string& token = *options_.token;
  // Compared in constant time, so that the answer's timing tells nothing about the token.
  return value.size() == token.size() && CRYPTO_memcmp(value.data(), token.data(), token.size()) == 0;
}

int HttpServer::access(MHD_Connection* connection, const char* url, const char* method, const char* upload,
                       size_t* uploadSize, Request*& request) {
  if (!request) {
    request = new Request;
    {
      std::lock_guard lock(mutex_);
      ++underWay_;
    }
    if (std::strcmp(url, "/rpc") != 0) {
      request->summary.outcome = "http 404";
      return respond(connection, *request, MHD_HTTP_NOT_FOUND, "");
    }
    if (std::strcmp(method, MHD_HTTP_METHOD_POST) != 0) {
      request->summary.outcome = "http 405";
      return respond(connection, *request, MHD_HTTP_METHOD_NOT_ALLOWED, "");
    }
    if (!authorized(connection)) {
      request->summary.outcome = "http 401";
      return respond(connection, *request, MHD_HTTP_UNAUTHORIZED, rejections_.unauthorized());
    }
    if (const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH)) {
      char* end = nullptr;
      const unsigned long long declared = std::strtoull(length, &end, 10);
      if (end != length && declared > options_.maxBodyBytes) {
        request->summary.outcome = "http 413";
        return respond(connection, *request, MHD_HTTP_CONTENT_TOO_LARGE, rejections_.tooLarge());
      }
    }
    return 1;
  }
  if (*uploadSize > 0) {
    const size_t size = *uploadSize;
    *uploadSize = 0;
    if (request->answered) return 1;  // the rest of a body already refused
    if (request->body.size() + size > options_.maxBodyBytes) {
      request->body.clear();
      request->summary.outcome = "http 413";
      return respond(connection, *request, MHD_HTTP_CONTENT_TOO_LARGE, rejections_.tooLarge());
    }
    request->body.append(upload, size);
    return 1;
  }
  if (request->answered) return 1;
  if (!request->dispatched) {
    request->dispatched = true;
    {
      std::lock_guard lock(mutex_);
      ++suspended_;
    }
    MHD_suspend_connection(connection);
    {
      std::lock_guard lock(queueMutex_);
      queue_.push_back({connection, request});
    }
    queued_.notify_one();
    return 1;
  }
  if (!request->done) return 1;
  request->summary = std::move(request->reply.summary);
  return respond(connection, *request, request->reply.status, request->reply.body);
}

int HttpServer::respond(MHD_Connection* connection, Request& request, int status, const std::string& body) {
  request.answered = true;
  MHD_Response* response =
      MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
  if (!response) return 0;
  if (!body.empty()) MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "application/json; charset=utf-8");
  if (status == MHD_HTTP_UNAUTHORIZED) MHD_add_response_header(response, MHD_HTTP_HEADER_WWW_AUTHENTICATE, "Bearer");
  if (status == MHD_HTTP_METHOD_NOT_ALLOWED) MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "POST");
  if (draining_) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
  const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(status), response);
  MHD_destroy_response(response);
  return queued == MHD_YES ? 1 : 0;
}

void HttpServer::completed(Request* request) {
  if (!request) return;
  if (request->summary.outcome.empty()) request->summary.outcome = "broken off";
  if (logger_) logger_(request->summary, std::chrono::steady_clock::now() - request->started);
  delete request;
  std::lock_guard lock(mutex_);
  if (--underWay_ == 0) idle_.notify_all();
}

}  // namespace appserver
