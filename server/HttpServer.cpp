#include "server/HttpServer.h"

#include <arpa/inet.h>
#include <malloc.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

namespace appserver {

struct HttpServer::Request {
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  std::string body;
  bool begun = false;  // the access handler has seen its headers
  bool answered = false;
  bool dispatched = false;         // handed to a worker; its connection is suspended meanwhile
  bool done = false;               // the worker has left its reply
  size_t reserved = 0;             // bytes of the body budget it holds
  unsigned refusal = 0;            // the status its body was refused with while it arrived
  std::optional<size_t> declared;  // its Content-Length
  int socket = -1;
  HttpReply reply;
  RequestSummary summary;
};

// One TCP connection and the deadline of the request that is arriving on it.
struct HttpServer::Peer {
  int socket = -1;
  bool running = false;  // a worker has its request: no deadline
  bool cut = false;      // closed by its deadline
  std::chrono::steady_clock::time_point headersBy, requestBy;
  bool headersDone = false;
};

namespace {

thread_local int tlsRequestSocket = -1;

std::string sha256(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

HttpServer::Peer* peerOf(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info ? static_cast<HttpServer::Peer*>(info->socket_context) : nullptr;
}

// What a request's headers must be, beyond what libmicrohttpd checks: no control character
// in a name or value (a NUL would cut a value short for one reader and not another), one
// Content-Length, and Host on HTTP/1.1.
struct HeaderCheck {
  std::string problem;
  std::optional<std::string_view> contentLength;
  bool host = false;
  std::vector<std::pair<const char*, const char*>> spans;  // each header's name start and value end
};

// libmicrohttpd reads the header block in place and ends every value at its first NUL, so
// that a value with a NUL reads as its part before the NUL. Between a value's end and the
// next header's name (or the block's end) stand only the line end and blanks; anything else
// is the rest of a value cut short.
bool hidesCutValue(const HeaderCheck& check, const char* blockStart, size_t blockSize) {
  for (size_t i = 0; i < check.spans.size(); ++i) {
    const char* from = check.spans[i].second;
    const char* to = i + 1 < check.spans.size() ? check.spans[i + 1].first : blockStart + blockSize;
    if (to < from || to - from > 4096) continue;  // not laid out as read: nothing to tell
    for (const char* c = from; c < to; ++c)
      if (*c != '\0' && *c != '\r' && *c != '\n' && *c != ' ' && *c != '\t') return true;
  }
  return false;
}

MHD_Result checkHeader(void* state, MHD_ValueKind /*kind*/, const char* key, size_t keySize, const char* value,
                       size_t valueSize) {
  auto& check = *static_cast<HeaderCheck*>(state);
  const std::string_view name(key, keySize), text(value ? value : "", value ? valueSize : 0);
  for (char c : name)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) check.problem = "a control character in a header name";
  for (char c : text)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
      check.problem = "a control character in a header value";
  if (name.size() == 4 && strncasecmp(name.data(), MHD_HTTP_HEADER_HOST, name.size()) == 0) check.host = true;
  if (name.size() == 14 && strncasecmp(name.data(), MHD_HTTP_HEADER_CONTENT_LENGTH, name.size()) == 0) {
    if (check.contentLength && *check.contentLength != text) check.problem = "two different Content-Length headers";
    check.contentLength = text;
  }
  check.spans.emplace_back(key, text.data() + text.size());
  return check.problem.empty() ? MHD_YES : MHD_NO;
}

}  // namespace

struct HttpCallbacks {
  static MHD_Result access(void* self, MHD_Connection* connection, const char* url, const char* method,
                           const char* version, const char* upload, size_t* uploadSize, void** state) {
    auto*& request = *reinterpret_cast<HttpServer::Request**>(state);
    return static_cast<HttpServer*>(self)->access(connection, url, method, version, upload, uploadSize, request)
               ? MHD_YES
               : MHD_NO;
  }

  // Called once a request line is read: the request exists from here on, so that the
  // answers libmicrohttpd gives by itself (a header too large, an HTTP version it does not
  // speak) are logged like any other.
  static void* requestLine(void* self, const char* /*uri*/, MHD_Connection* /*connection*/) {
    auto* request = new HttpServer::Request;
    auto* server = static_cast<HttpServer*>(self);
    std::lock_guard lock(server->mutex_);
    ++server->underWay_;
    return request;
  }

  static void completed(void* self, MHD_Connection* connection, void** state, MHD_RequestTerminationCode /*reason*/) {
    static_cast<HttpServer*>(self)->completed(connection, static_cast<HttpServer::Request*>(*state));
    *state = nullptr;
  }

  static void connection(void* self, MHD_Connection* connection, void** socketState,
                         MHD_ConnectionNotificationCode code) {
    auto* server = static_cast<HttpServer*>(self);
    auto*& peer = *reinterpret_cast<HttpServer::Peer**>(socketState);
    if (code == MHD_CONNECTION_NOTIFY_STARTED)
      server->connectionStarted(connection, peer);
    else
      server->connectionClosed(peer), peer = nullptr;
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
    : options_(std::move(options)),
      handler_(std::move(handler)),
      rejections_(std::move(rejections)),
      logger_(std::move(logger)) {
  if (options_.token) tokenDigest_ = sha256(*options_.token);
}

HttpServer::~HttpServer() { stop(std::chrono::milliseconds(0)); }

void HttpServer::start() {
  if (daemon_) return;
  sockaddr_storage address{};
  // poll(), not epoll: libmicrohttpd 0.9.75 takes the listening socket out of an epoll set
  // both in MHD_quiesce_daemon and in its I/O threads, without a lock, and aborts the
  // process when it loses that race (seen at stop). Its poll() side signals the I/O threads
  // through the inter-thread channel instead.
  unsigned flags =
      MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL | MHD_USE_ITC | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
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
      {MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<intptr_t>(options_.connectionsPerAddress), nullptr},
      {MHD_OPTION_CONNECTION_TIMEOUT, static_cast<intptr_t>(options_.idleTimeoutSeconds), nullptr},
      {MHD_OPTION_URI_LOG_CALLBACK, reinterpret_cast<intptr_t>(&HttpCallbacks::requestLine), this},
      {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&HttpCallbacks::completed), this},
      {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&HttpCallbacks::connection), this},
  };
  if (tls) {
    items.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(options_.tlsKeyPem.c_str())});
    items.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(options_.tlsCertificatePem.c_str())});
  }
  items.push_back({MHD_OPTION_END, 0, nullptr});

  // The logger comes first, so that libmicrohttpd reports even the other options' faults
  // through it.
  daemon_ =
      MHD_start_daemon(flags, options_.port, nullptr, nullptr, &HttpCallbacks::access, this, MHD_OPTION_EXTERNAL_LOGGER,
                       &HttpCallbacks::log, this, MHD_OPTION_ARRAY, items.data(), MHD_OPTION_END);
  if (!daemon_)
    throw std::runtime_error("cannot listen on " + options_.address + " port " + std::to_string(options_.port) +
                             (tls ? " (check the TLS certificate and key)" : ""));
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
  port_ = info ? info->port : options_.port;
  stopping_ = false;
  draining_ = false;
  for (unsigned i = 0; i < std::max(1u, options_.workers); ++i) workers_.emplace_back([this] { work(); });
  watching_ = true;
  deadlineWatch_ = std::thread([this] { enforceDeadlines(); });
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
    tlsRequestSocket = task.request->socket;
    task.request->reply = handler_(task.request->body);
    tlsRequestSocket = -1;
    std::string().swap(task.request->body);
    release(*task.request);
    task.request->done = true;
    // libmicrohttpd calls the access handler again, which sends the reply; the request
    // counts as running until it has ended (completed), so a stop cannot come in between.
    MHD_resume_connection(task.connection);
  }
}

bool HttpServer::requestStillConnected() {
  if (tlsRequestSocket < 0) return true;
  pollfd watched{tlsRequestSocket, POLLIN | POLLRDHUP, 0};
  if (poll(&watched, 1, 0) <= 0) return true;
  if (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) return false;
  // Readable without a hang-up: a next request already sent, or the end of the stream.
  char byte;
  return recv(tlsRequestSocket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) != 0;
}

void HttpServer::stop(std::chrono::milliseconds grace) {
  if (!daemon_) return;
  draining_ = true;
  const MHD_socket listener = MHD_quiesce_daemon(daemon_);
  {
    std::unique_lock lock(mutex_);
    idle_.wait_for(lock, grace, [this] { return underWay_ == 0; });
    // A request handed to a worker runs to its end, however long the grace was, and its
    // reply is sent before libmicrohttpd stops.
    idle_.wait(lock, [this] { return running_ == 0; });
  }
  // Requests still waiting for their turn are refused (503) before libmicrohttpd stops.
  stopping_ = true;
  admitWaiting();
  MHD_stop_daemon(daemon_);
  daemon_ = nullptr;
  if (listener != MHD_INVALID_SOCKET) close(listener);
  { std::lock_guard lock(queueMutex_); }
  queued_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  {
    std::lock_guard lock(peersMutex_);
    watching_ = false;
  }
  peersChanged_.notify_all();
  if (deadlineWatch_.joinable()) deadlineWatch_.join();
}

bool HttpServer::authorized(MHD_Connection* connection) const {
  if (!options_.token) return true;
  const char* header = nullptr;
  size_t size = 0;
  if (MHD_lookup_connection_value_n(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_AUTHORIZATION,
                                    std::strlen(MHD_HTTP_HEADER_AUTHORIZATION), &header, &size) != MHD_YES ||
      !header)
    return false;
  // The whole value counts, a NUL and what follows it included. The scheme's name is
  // case-insensitive (RFC 7235).
  std::string_view value(header, size);
  constexpr std::string_view scheme = "Bearer ";
  if (value.size() <= scheme.size() || strncasecmp(value.data(), scheme.data(), scheme.size()) != 0) return false;
  value.remove_prefix(scheme.size());
  // The digests are compared in constant time: the answer's timing tells nothing of the
  // token, its length included.
  const std::string presented = sha256(value);
  return presented.size() == tokenDigest_.size() &&
         CRYPTO_memcmp(presented.data(), tokenDigest_.data(), tokenDigest_.size()) == 0;
}

bool HttpServer::reserve(Request& request, size_t bytes) {
  size_t held = bodiesInFlight_.load();
  do {
    if (held + bytes > options_.bodyBudgetBytes) return false;
  } while (!bodiesInFlight_.compare_exchange_weak(held, held + bytes));
  for (size_t peak = bodiesPeak_.load();
       peak < held + bytes && !bodiesPeak_.compare_exchange_weak(peak, held + bytes);) {
  }
  request.reserved += bytes;
  return true;
}

void HttpServer::admitWaiting() {
  std::vector<Waiting> admitted;
  {
    std::lock_guard lock(waitingMutex_);
    while (!waiting_.empty() && (stopping_ || reserve(*waiting_.front().request, waiting_.front().bytes))) {
      admitted.push_back(waiting_.front());
      waiting_.pop_front();
    }
  }
  const auto now = std::chrono::steady_clock::now();
  for (const Waiting& turn : admitted) {
    if (stopping_) turn.request->refusal = MHD_HTTP_SERVICE_UNAVAILABLE;
    turn.request->body.reserve(turn.bytes);
    if (Peer* peer = peerOf(turn.connection)) {
      std::lock_guard lock(peersMutex_);
      peer->running = false;
      peer->requestBy = now + std::chrono::seconds(options_.requestTimeoutSeconds);
    }
    MHD_resume_connection(turn.connection);
  }
}

void HttpServer::release(Request& request) {
  if (request.reserved == 0) return;
  const size_t left = bodiesInFlight_.fetch_sub(request.reserved) - request.reserved;
  request.reserved = 0;
  admitWaiting();
  if (left != 0) return;
  // The last body of a burst is gone: give the freed memory back to the system, so that
  // the arenas a burst grew do not stay at their peak. Small requests alone grow nothing
  // worth the walk through the arenas.
  constexpr size_t kWorthTrimming = 8u << 20;
  if (bodiesPeak_.exchange(0) >= kWorthTrimming) malloc_trim(0);
}

int HttpServer::begin(MHD_Connection* connection, const char* url, const char* method, const char* version,
                      Request& request) {
  request.begun = true;
  if (Peer* peer = peerOf(connection)) {
    request.socket = peer->socket;
    std::lock_guard lock(peersMutex_);
    peer->headersDone = true;
  }
  HeaderCheck check;
  MHD_get_connection_values_n(connection, MHD_HEADER_KIND, &checkHeader, &check);
  const MHD_ConnectionInfo* headerSize = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
  if (check.problem.empty() && headerSize && hidesCutValue(check, method, headerSize->header_size))
    check.problem = "a NUL in a header";
  if (check.problem.empty() && std::strcmp(version, MHD_HTTP_VERSION_1_1) == 0 && !check.host)
    check.problem = "no Host header";
  if (!check.problem.empty()) {
    request.summary.outcome = "http 400";
    return respond(connection, request, MHD_HTTP_BAD_REQUEST, rejections_.badRequest(check.problem));
  }
  if (std::strcmp(url, "/rpc") != 0) {
    request.summary.outcome = "http 404";
    return respond(connection, request, MHD_HTTP_NOT_FOUND, "");
  }
  if (std::strcmp(method, MHD_HTTP_METHOD_POST) != 0) {
    request.summary.outcome = "http 405";
    return respond(connection, request, MHD_HTTP_METHOD_NOT_ALLOWED, "");
  }
  if (!authorized(connection)) {
    request.summary.outcome = "http 401";
    return respond(connection, request, MHD_HTTP_UNAUTHORIZED, rejections_.unauthorized());
  }
  if (check.contentLength) {
    const std::string length(*check.contentLength);
    char* end = nullptr;
    const unsigned long long declared = std::strtoull(length.c_str(), &end, 10);
    if (end != length.c_str()) request.declared = static_cast<size_t>(declared);
    if (end != length.c_str() && declared > options_.maxBodyBytes) {
      request.summary.outcome = "http 413";
      return respond(connection, request, MHD_HTTP_CONTENT_TOO_LARGE, rejections_.tooLarge());
    }
    // The declared body is held against the budget before a byte of it is read; past the
    // budget the request waits, its connection suspended, until the bodies before it are
    // gone.
    if (!reserve(request, declared)) {
      if (Peer* peer = peerOf(connection)) {
        std::lock_guard lock(peersMutex_);
        peer->running = true;  // no deadline while it waits for its turn
      }
      MHD_suspend_connection(connection);
      {
        std::lock_guard lock(waitingMutex_);
        waiting_.push_back({connection, &request, static_cast<size_t>(declared)});
      }
      admitWaiting();  // the bodies it waited for may have gone meanwhile
      return 1;
    }
    request.body.reserve(declared);
  }
  return 1;
}

int HttpServer::access(MHD_Connection* connection, const char* url, const char* method, const char* version,
                       const char* upload, size_t* uploadSize, Request*& request) {
  if (!request) request = static_cast<Request*>(HttpCallbacks::requestLine(this, url, connection));
  if (!request->begun) return begin(connection, url, method, version, *request);
  if (*uploadSize > 0) {
    const size_t size = *uploadSize;
    *uploadSize = 0;
    if (request->answered || request->refusal) return 1;  // the rest of a body already refused
    // A body without a declared length (chunked) is refused as it grows past the limit or
    // the budget. libmicrohttpd takes an answer only once the body has ended: until then
    // the rest is read and dropped (the request deadline bounds how long).
    if (request->body.size() + size > options_.maxBodyBytes) {
      std::string().swap(request->body);
      release(*request);
      request->refusal = MHD_HTTP_CONTENT_TOO_LARGE;
      return 1;
    }
    const size_t needed = request->body.size() + size;
    if (needed > request->reserved && !reserve(*request, needed - request->reserved)) {
      std::string().swap(request->body);
      release(*request);
      request->refusal = MHD_HTTP_SERVICE_UNAVAILABLE;
      return 1;
    }
    request->body.append(upload, size);
    return 1;
  }
  if (request->answered) return 1;
  // libmicrohttpd calls once more without data when a connection that waited for its turn
  // is resumed: the body is whole only when all the declared bytes are there.
  if (!request->dispatched && !request->refusal && request->declared && request->body.size() < *request->declared)
    return 1;
  if (request->refusal == MHD_HTTP_CONTENT_TOO_LARGE) {
    request->summary.outcome = "http 413";
    return respond(connection, *request, MHD_HTTP_CONTENT_TOO_LARGE, rejections_.tooLarge());
  }
  if (request->refusal == MHD_HTTP_SERVICE_UNAVAILABLE) {
    request->summary.outcome = "http 503";
    return respond(connection, *request, MHD_HTTP_SERVICE_UNAVAILABLE, rejections_.busy());
  }
  if (!request->dispatched) {
    request->dispatched = true;
    {
      std::lock_guard lock(mutex_);
      ++running_;
    }
    if (Peer* peer = peerOf(connection)) {
      std::lock_guard lock(peersMutex_);
      peer->running = true;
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
  if (status == MHD_HTTP_SERVICE_UNAVAILABLE) MHD_add_response_header(response, MHD_HTTP_HEADER_RETRY_AFTER, "1");
  // A request refused before its body was read leaves that body unread: the connection
  // cannot carry another request.
  if (draining_ || status == MHD_HTTP_BAD_REQUEST || status == MHD_HTTP_SERVICE_UNAVAILABLE ||
      status == MHD_HTTP_CONTENT_TOO_LARGE)
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
  const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(status), response);
  MHD_destroy_response(response);
  return queued == MHD_YES ? 1 : 0;
}

void HttpServer::completed(MHD_Connection* connection, Request* request) {
  if (!request) return;
  Peer* peer = peerOf(connection);
  if (request->summary.outcome.empty()) {
    // An answer libmicrohttpd gave by itself, or a request that never got one.
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_HTTP_STATUS);
    const unsigned status = info ? info->http_status : 0;
    bool cut = false;
    if (peer) {
      std::lock_guard lock(peersMutex_);
      cut = peer->cut;
    }
    request->summary.outcome = cut ? "timed out" : status ? "http " + std::to_string(status) : "broken off";
  }
  release(*request);
  if (logger_) logger_(request->summary, std::chrono::steady_clock::now() - request->started);
  const bool dispatched = request->dispatched;
  delete request;
  if (peer) {
    // The connection's next request has its deadlines counted from here, once the idle
    // time that any client may take between two requests has passed.
    const auto now = std::chrono::steady_clock::now();
    const auto idle = std::chrono::seconds(options_.idleTimeoutSeconds);
    std::lock_guard lock(peersMutex_);
    peer->running = false;
    peer->headersDone = false;
    peer->headersBy = now + idle + std::chrono::seconds(options_.headerTimeoutSeconds);
    peer->requestBy = now + idle + std::chrono::seconds(options_.requestTimeoutSeconds);
  }
  std::lock_guard lock(mutex_);
  if (dispatched) --running_;
  --underWay_;
  idle_.notify_all();
}

void HttpServer::connectionStarted(MHD_Connection* connection, Peer*& peer) {
  peer = new Peer;
  const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  peer->socket = info ? info->connect_fd : -1;
  const auto now = std::chrono::steady_clock::now();
  peer->headersBy = now + std::chrono::seconds(options_.headerTimeoutSeconds);
  peer->requestBy = now + std::chrono::seconds(options_.requestTimeoutSeconds);
  std::lock_guard lock(peersMutex_);
  peers_.push_back(peer);
}

void HttpServer::connectionClosed(Peer* peer) {
  if (!peer) return;
  {
    // Removed before libmicrohttpd closes the socket, so that the watch never shuts a
    // socket number that a new connection has taken over.
    std::lock_guard lock(peersMutex_);
    peers_.erase(std::remove(peers_.begin(), peers_.end(), peer), peers_.end());
  }
  delete peer;
}

void HttpServer::enforceDeadlines() {
  std::unique_lock lock(peersMutex_);
  while (watching_) {
    peersChanged_.wait_for(lock, std::chrono::milliseconds(200));
    const auto now = std::chrono::steady_clock::now();
    for (Peer* peer : peers_) {
      if (peer->running || peer->cut || peer->socket < 0) continue;
      if (now > peer->requestBy || (!peer->headersDone && now > peer->headersBy)) {
        // libmicrohttpd sees the end of the stream and closes the connection itself.
        peer->cut = true;
        ::shutdown(peer->socket, SHUT_RDWR);
      }
    }
  }
}

}  // namespace appserver
