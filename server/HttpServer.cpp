#include "server/HttpServer.h"

#include <arpa/inet.h>
#include <malloc.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>  // before Asio, whose awaitable.hpp uses std::exchange without it
//
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <condition_variable>
#include <deque>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_set>
#include <vector>

namespace appserver {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// Room for a request line and headers: far more than any client of the protocol sends.
constexpr size_t kHeaderLimit = 32u << 10;
// The room a body is read into at a time.
constexpr size_t kBodyReads = 64u << 10;
// The most a connection's read buffer holds: what the parser has not taken yet, a line it
// waits to see the end of (a chunk-size line, the trailers) included. A longer line is
// refused rather than buffered whole.
constexpr size_t kReadBufferLimit = kHeaderLimit + kBodyReads;
// What simdjson wants readable past the end of a text it reads in place (SIMDJSON_PADDING).
constexpr size_t kJsonReaderPadding = 64;
// How long a connection closed after a refusal keeps reading what its client still sends,
// so that the client reads the answer instead of a reset.
constexpr auto kLingering = std::chrono::seconds(2);
// How long after the end of a burst its memory goes back to the system (see trimSoon).
constexpr auto kTrimDelay = std::chrono::seconds(3);
// How long a stop keeps the kept-alive connections that are idle (at most the grace and the
// idle timeout): long enough for a request a client had sent as the stop began.
constexpr auto kIdleDrain = std::chrono::seconds(5);
// The time a request gets before the minimum transfer rate counts (a client's first
// round trips, a window that opens slowly), from its first byte and again from its body's.
constexpr auto kRateGrace = std::chrono::seconds(5);
// A request under way this long is lagging: at the connection limit its slot may go to a
// new connection. A burst of fast clients lags none of its own.
constexpr auto kLagging = std::chrono::seconds(1);

int64_t ticks(Clock::time_point when) { return when.time_since_epoch().count(); }

thread_local int tlsRequestSocket = -1;

std::string sha256(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

// The answer to a request that the parser could not read.
struct Unreadable {
  int status;
  std::string reason;
};

Unreadable unreadable(const beast::error_code& error) {
  switch (static_cast<http::error>(error.value())) {
    case http::error::header_limit:
      return {431, "the request line and headers are longer than " + std::to_string(kHeaderLimit) + " bytes"};
    case http::error::bad_method:
    case http::error::bad_target:
    case http::error::bad_version:
      return {400, "a malformed request line"};
    case http::error::bad_field:
      return {400, "a malformed header name (a control character, for one)"};
    case http::error::bad_value:
    case http::error::bad_obs_fold:
      return {400, "a malformed header value (a control character or a NUL, for one)"};
    case http::error::bad_content_length:
      return {400, "two different Content-Length headers, or one that is not a number"};
    case http::error::bad_transfer_encoding:
      return {400, "Transfer-Encoding together with Content-Length, or twice"};
    case http::error::bad_chunk:
    case http::error::bad_chunk_extension:
      return {400, "a malformed chunk of the body"};
    case http::error::body_limit:
      return {413, ""};
    case http::error::buffer_overflow:
      return {400, "a chunk-size line or the trailers longer than " + std::to_string(kReadBufferLimit) + " bytes"};
    default:
      return {400, "a request that does not read"};
  }
}

// The HTTP version of a line (with its line end) that has the form of a request line, a
// method, a target and a version one space apart, as 10 * major + minor; -1 for any other
// line. The parser judges the rest.
int requestLineVersion(std::string_view line) {
  const auto token = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
  };
  size_t at = 0;
  while (at < line.size() && line[at] != '\0' && token(line[at])) ++at;
  if (at == 0 || at >= line.size() || line[at] != ' ') return -1;
  const size_t target = ++at;
  while (at < line.size() && static_cast<unsigned char>(line[at]) > 0x20 && line[at] != 0x7f) ++at;
  if (at == target || at >= line.size() || line[at] != ' ') return -1;
  std::string_view version = line.substr(at + 1);
  if (version.size() >= 2 && version.substr(version.size() - 2) == "\r\n")
    version.remove_suffix(2);
  else if (!version.empty() && version.back() == '\n')
    version.remove_suffix(1);
  const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || !digit(version[5]) || version[6] != '.' ||
      !digit(version[7]))
    return -1;
  return 10 * (version[5] - '0') + (version[7] - '0');
}

// The path of a request target, in origin form (/rpc?x) or in absolute form
// (http://host:port/rpc?x), without its query.
std::string_view pathOf(beast::string_view given) {
  std::string_view target(given.data(), given.size());
  for (std::string_view scheme : {"http://", "https://"}) {
    if (target.size() >= scheme.size() && strncasecmp(target.data(), scheme.data(), scheme.size()) == 0) {
      const size_t path = target.find_first_of("/?", scheme.size());
      target = path == std::string_view::npos ? std::string_view("/") : target.substr(path);
      break;
    }
  }
  return target.substr(0, target.find('?'));
}

bool isParseError(const beast::error_code& error) {
  return error.category() == http::make_error_code(http::error::bad_method).category() &&
         error != http::error::end_of_stream && error != http::error::partial_message &&
         error != http::error::need_more && error != http::error::short_read;
}

std::string addressOf(const tcp::socket& socket) {
  beast::error_code error;
  const tcp::endpoint peer = socket.remote_endpoint(error);
  return error ? std::string() : peer.address().to_string();
}

// A request body in a string, its memory taken only once the body budget has room for it:
// the library's string body reserves a declared length as soon as the headers are read, so
// that every request waiting for its turn would already hold its body's memory.
struct BudgetedBody {
  using value_type = std::string;

  static std::uint64_t size(const value_type& body) { return body.size(); }

  class reader {
   public:
    template <bool isRequest, class Fields>
    reader(http::header<isRequest, Fields>& /*header*/, value_type& body) : body_(body) {}
    void init(const boost::optional<std::uint64_t>& /*length*/, beast::error_code& error) { error = {}; }
    template <class Buffers>
    size_t put(const Buffers& buffers, beast::error_code& error) {
      error = {};
      size_t taken = 0;
      for (auto part = asio::buffer_sequence_begin(buffers); part != asio::buffer_sequence_end(buffers); ++part) {
        const asio::const_buffer bytes = *part;
        body_.append(static_cast<const char*>(bytes.data()), bytes.size());
        taken += bytes.size();
      }
      return taken;
    }
    void finish(beast::error_code& error) { error = {}; }

   private:
    value_type& body_;
  };
};

// OpenSSL's reason for a failure, for a message to the operator.
std::string reasonOf(const beast::error_code& error) {
  ERR_clear_error();
  return error.message();
}

std::shared_ptr<asio::ssl::context> tlsContext(const std::string& certificatePem, const std::string& keyPem) {
  if (certificatePem.empty() || keyPem.empty()) throw std::runtime_error("TLS needs both a certificate and a key");
  auto context = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_server);
  context->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                       asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1 |
                       asio::ssl::context::single_dh_use);
  ERR_clear_error();
  beast::error_code error;
  context->use_certificate_chain(asio::buffer(certificatePem), error);
  if (error) throw std::runtime_error("the TLS certificate is not a PEM certificate (" + reasonOf(error) + ")");
  context->use_private_key(asio::buffer(keyPem), asio::ssl::context::pem, error);
  if (!error && SSL_CTX_check_private_key(context->native_handle()) != 1)
    throw std::runtime_error("the TLS key does not belong to the certificate");
  if (error) {
    const std::string reason = reasonOf(error);
    if (reason.find("values mismatch") != std::string::npos)
      throw std::runtime_error("the TLS key does not belong to the certificate");
    throw std::runtime_error("the TLS key is not a PEM private key (" + reason + ")");
  }
  return context;
}

}  // namespace

class Session;

std::optional<AddressRange> AddressRange::parse(std::string_view text) {
  AddressRange range;
  const size_t slash = text.find('/');
  const std::string address(text.substr(0, slash));
  if (inet_pton(AF_INET, address.c_str(), range.bytes) == 1)
    range.family = AF_INET;
  else if (inet_pton(AF_INET6, address.c_str(), range.bytes) == 1)
    range.family = AF_INET6;
  else
    return std::nullopt;
  const unsigned bits = range.family == AF_INET ? 32 : 128;
  range.prefix = bits;
  if (slash != std::string_view::npos) {
    const std::string_view digits = text.substr(slash + 1);
    unsigned prefix = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || prefix > bits)
      return std::nullopt;
    range.prefix = prefix;
  }
  return range;
}

bool AddressRange::contains(const std::string& address) const {
  unsigned char given[16] = {};
  if (inet_pton(family, address.c_str(), given) != 1) return false;
  for (unsigned bit = 0; bit < prefix; ++bit) {
    const unsigned char mask = static_cast<unsigned char>(0x80u >> (bit % 8));
    if ((given[bit / 8] & mask) != (bytes[bit / 8] & mask)) return false;
  }
  return true;
}

// Everything that lives from start() to stop(): the listener, the I/O threads, the workers,
// the counters and the budget.
struct HttpServer::Core {
  Core(const HttpOptions& given, const Handler& run, const HttpRejections& bodies, const Logger& log)
      : options(given), handler(run), rejections(bodies), logger(log) {}

  const HttpOptions& options;
  const Handler& handler;
  const HttpRejections& rejections;
  const Logger& logger;
  // What a reload may replace: the token and the TLS context. A connection keeps the context
  // it started with.
  mutable std::mutex credentialsMutex;
  std::optional<std::string> tokenDigest;  // SHA-256 of the token, compared with the presented one's
  std::shared_ptr<asio::ssl::context> tls;
  std::optional<std::string> currentTokenDigest() const {
    std::lock_guard lock(credentialsMutex);
    return tokenDigest;
  }
  std::shared_ptr<asio::ssl::context> currentTls() const {
    std::lock_guard lock(credentialsMutex);
    return tls;
  }

  std::atomic<unsigned long> requests{0};  // for the request ids
  std::string requestIdPrefix;             // a random one per start, so ids do not repeat across restarts
  std::atomic<int> refusing{0};            // connections being told 503 at the limits
  bool trusted(const std::string& address) const {
    for (const AddressRange& range : options.trustedProxies)
      if (range.contains(address)) return true;
    return false;
  }
  void refuseConnection(tcp::socket socket);

  std::atomic<bool> draining{false};  // no new connection; each answer closes its connection
  std::atomic<bool> stopping{false};  // requests still waiting for their turn are refused

  std::mutex mutex;
  std::condition_variable idle;
  long underWay = 0;  // requests from their headers to their last byte sent
  long running = 0;   // requests handed to the workers and not yet answered

  // The body budget.
  std::atomic<size_t> bodiesInFlight{0};
  std::atomic<size_t> bodiesPeak{0};  // the most held at once since memory was last given back
  struct Waiting {
    std::shared_ptr<Session> session;
    size_t bytes;
  };
  std::mutex waitingMutex;
  std::deque<Waiting> waiting;  // requests whose bodies wait for room in the budget

  // Open connections, by client address.
  std::mutex sessionsMutex;
  std::unordered_set<Session*> sessions;
  std::map<std::string, unsigned> perAddress;
  std::condition_variable sessionEnded;
  size_t leaving = 0;  // sessions told to make room for a new connection, not yet ended
  // At the connection limit: the session whose slot a new connection takes, or none. Under
  // sessionsMutex.
  std::shared_ptr<Session> laggard();

  // Complete requests for the workers. A request goes to the worker that became idle last
  // (its caches and its memory arena still warm: woken in turn, each worker would take its
  // memory from the system again, page by page); with none idle it waits in its queue.
  struct Worker {
    std::condition_variable woken;
    std::shared_ptr<Session> given;  // handed over while it was idle
  };
  std::mutex queueMutex;
  std::deque<std::shared_ptr<Session>> queue;
  std::deque<std::shared_ptr<Session>> lightQueue;     // requests that need no database
  std::vector<Worker*> idleWorkers, idleLightWorkers;  // the last to become idle at the back
  bool workersStop = false;
  std::vector<std::thread> workers;
  // Under queueMutex: to the last idle worker, else to the end of its queue.
  void handOver(std::shared_ptr<Session> session, bool light);

  // Declared last, destroyed first: the handlers they still hold end their sessions while
  // the rest of the core is there. Each I/O thread runs a context of its own, and a
  // connection stays on one: its reads complete on the thread that waits for them, with no
  // other thread woken to take the waiting over (with one shared context every read of a
  // large body woke another I/O thread, and the body took several times as long).
  std::vector<std::unique_ptr<asio::io_context>> io;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning;
  std::atomic<size_t> nextContext{0};
  asio::io_context& contextForConnection() { return *io[nextContext++ % io.size()]; }
  std::optional<tcp::acceptor> acceptor;
  std::optional<asio::steady_timer> acceptPause;
  std::optional<asio::steady_timer> trimLater;  // on the acceptor's strand
  std::vector<std::thread> ioThreads;

  bool authorized(const http::request_header<>& header) const;
  bool reserve(size_t& reserved, size_t bytes);
  // Gives a body's bytes back to the budget; at the end of a burst, its memory goes back to
  // the system soon after.
  void release(size_t& reserved, size_t keep = 0);
  void trimSoon();
  void wait(std::shared_ptr<Session> session, size_t bytes);
  void admitWaiting();
  void begun();
  void ended(bool dispatched);
  void accept();
  void accepted(tcp::socket socket);
  void work(bool light);
};

// A connection's stream, the TLS one or the plain socket, as one type: the HTTP reads and
// writes are built once for it instead of once for each kind of stream.
class ConnectionStream {
 public:
  using executor_type = asio::any_io_executor;

  explicit ConnectionStream(tcp::socket& socket) : socket_(socket) {}
  void useTls(asio::ssl::stream<tcp::socket&>* tls) { tls_ = tls; }
  executor_type get_executor() { return socket_.get_executor(); }

  template <class Buffers, class Handler>
  void async_read_some(const Buffers& buffers, Handler&& handler) {
    if (tls_)
      tls_->async_read_some(buffers, std::forward<Handler>(handler));
    else
      socket_.async_read_some(buffers, std::forward<Handler>(handler));
  }
  template <class Buffers, class Handler>
  void async_write_some(const Buffers& buffers, Handler&& handler) {
    if (tls_)
      tls_->async_write_some(buffers, std::forward<Handler>(handler));
    else
      socket_.async_write_some(buffers, std::forward<Handler>(handler));
  }

 private:
  tcp::socket& socket_;
  asio::ssl::stream<tcp::socket&>* tls_ = nullptr;
};

// One connection: its requests one after the other, each through its headers, its body, the
// worker and the answer. Its handlers run on its strand.
class Session : public std::enable_shared_from_this<Session> {
  using Response = http::response<http::string_body>;

 public:
  Session(HttpServer::Core& core, tcp::socket socket, std::string address, bool trusted)
      : core_(core),
        socket_(std::move(socket)),
        timer_(socket_.get_executor()),
        address_(std::move(address)),
        peerTrusted_(trusted) {
    const auto now = Clock::now();
    headersBy_ = now + std::chrono::seconds(core_.options.headerTimeoutSeconds);
    requestBy_ = now + std::chrono::seconds(core_.options.requestTimeoutSeconds);
    started_ = now;
    tlsContext_ = core_.currentTls();
    if (tlsContext_) tls_ = std::make_unique<asio::ssl::stream<tcp::socket&>>(socket_, *tlsContext_);
    stream_.useTls(tls_.get());
  }
  ~Session() {
    // Whatever way the connection ended, what it held of the body budget goes back.
    core_.release(reserved_);
    std::lock_guard lock(core_.sessionsMutex);
    core_.sessions.erase(this);
    auto count = core_.perAddress.find(address_);
    if (count != core_.perAddress.end() && --count->second == 0) core_.perAddress.erase(count);
    if (leaving_) --core_.leaving;
    core_.sessionEnded.notify_all();
  }

  // What the choice of a laggard reads from the accepting thread: since when the request
  // under way has been arriving, or since when the connection has been idle (0: neither).
  // Set on the session's strand.
  int64_t receivingSince() const { return receivingSince_.load(); }
  int64_t idleSince() const { return idleSince_.load(); }
  const std::string& address() const { return address_; }
  bool peerTrusted() const { return peerTrusted_; }
  bool leaving_ = false;  // under the core's sessionsMutex

  /// From the accepting thread, at the connection limit: gives the slot up, unless the
  /// request got going meanwhile (then the new connection stays one over the limit).
  void evict() {
    if (receivingSince_ == 0 && idleSince_ == 0) {
      std::lock_guard lock(core_.sessionsMutex);
      if (leaving_) leaving_ = false, --core_.leaving;
      return;
    }
    evicted_ = true;
    close();
  }

  void open() {
    receivingSince_ = ticks(started_);
    if (!tls_) return nextRequest();
    armTimer(headersBy_);
    tls_->async_handshake(asio::ssl::stream_base::server, [self = shared_from_this()](beast::error_code error) {
      if (error) return self->close();
      self->nextRequest();
    });
  }

  void close() {
    timer_.cancel();
    beast::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }

  /// From the budget: the request's turn has come, with `bytes` of the budget held for its
  /// body (or the server stops).
  void admitted(size_t bytes) {
    reserved_ += bytes;
    if (core_.stopping) return refuse(503, core_.rejections.busy());
    requestBy_ = Clock::now() + std::chrono::seconds(core_.options.requestTimeoutSeconds);
    receivingSince_ = ticks(Clock::now());
    readBody();
  }

  /// On a worker: runs the handler and sends its reply.
  void run() {
    tlsRequestSocket = fd_;
    if (readiness_)
      reply_ = readinessReply();
    else
      reply_ = core_.handler(parser_->get().body());
    tlsRequestSocket = -1;
    std::string().swap(parser_->get().body());
    core_.release(reserved_);
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
      self->summary_ = std::move(self->reply_.summary);
      self->respond(self->reply_.status, std::move(self->reply_.body));
    });
  }

  asio::any_io_executor executor() { return socket_.get_executor(); }

 private:
  void armTimer(Clock::time_point deadline, bool byRate = false) {
    const unsigned generation = ++timerGeneration_;
    timer_.expires_at(deadline);
    timer_.async_wait([self = shared_from_this(), generation, byRate](beast::error_code error) {
      if (error || generation != self->timerGeneration_) return;
      self->timedOut_ = true;
      self->tooSlow_ = byRate;
      self->close();
    });
  }

  // While a request arrives: its deadline (`receiveBy_`), or sooner the time by which its
  // bytes so far would have come at the minimum rate.
  void armReceiving() {
    const unsigned rate = core_.options.minTransferRate;
    if (rate == 0) return armTimer(receiveBy_);
    const auto byRate = rateFrom_ + kRateGrace +
                        std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(static_cast<double>(rateBytes_) / static_cast<double>(rate)));
    if (byRate < receiveBy_) return armTimer(byRate, true);
    armTimer(receiveBy_);
  }
  // The minimum rate counts from here, with its grace.
  void rateFromNow() {
    rateFrom_ = Clock::now();
    rateBytes_ = 0;
  }
  void arrived(size_t bytes) {
    if (bytes == 0 || core_.options.minTransferRate == 0) return;
    rateBytes_ += bytes;
    armReceiving();
  }
  void disarmTimer() {
    ++timerGeneration_;
    timer_.cancel();
  }

  // A request begins with its first byte; empty lines before a request line are skipped.
  // While the server stops, a kept-alive connection still waits for its next request, which
  // is answered with Connection: close; the stop closes what is still idle at its end.
  void nextRequest() {
    if (first_) {
      armTimer(std::min(headersBy_, requestBy_));
    } else {
      receivingSince_ = 0;
      idleSince_ = ticks(Clock::now());
      armTimer(Clock::now() + std::chrono::seconds(core_.options.idleTimeoutSeconds));
    }
    awaitRequest();
  }

  void awaitRequest() {
    while (buffer_.size() > 0) {
      const char c = *static_cast<const char*>(buffer_.data().data());
      if (c != '\r' && c != '\n') break;
      buffer_.consume(1);
    }
    if (buffer_.size() > 0) return beginRequest();
    readMore(&Session::awaitRequest);
  }

  // Reads what has come into the buffer and goes on with `next`.
  void readMore(void (Session::*next)()) {
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this(), next](beast::error_code error, size_t bytes) {
                              self->buffer_.commit(bytes);
                              if (error) return self->gone();
                              if (self->begun_) self->arrived(bytes);
                              ((*self).*next)();
                            });
  }

  void beginRequest() {
    const auto now = Clock::now();
    started_ = now;
    if (!first_) {
      headersBy_ = now + std::chrono::seconds(core_.options.headerTimeoutSeconds);
      requestBy_ = now + std::chrono::seconds(core_.options.requestTimeoutSeconds);
    }
    if (!first_) receivingSince_ = ticks(now);
    idleSince_ = 0;
    first_ = false;
    begun_ = true;
    summary_ = {};
    client_.clear();
    requestId_.clear();
    bytesIn_ = bytesOut_ = 0;
    readiness_ = false;
    dispatched_ = counted_ = false;
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    // Set once the headers are read and checked (boost::none here would refuse every declared
    // length: this Beast compares the length with the empty limit).
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    scanned_ = 0;
    lineRead_ = false;
    receiveBy_ = std::min(headersBy_, requestBy_);
    rateFromNow();
    rateBytes_ = buffer_.size();
    armReceiving();
    readHead();
  }

  // The parser reads the request line only with the headers after it, and the headers only
  // once their end has come: a line that cannot start a request, or a line end other than
  // CR LF (after which the end of the headers never comes), is answered as soon as it has
  // come, not when the header deadline has passed (an HTTP/0.9 client sends nothing after it).
  void readHead() {
    const std::string_view received(static_cast<const char*>(buffer_.data().data()), buffer_.size());
    if (bareLineEnd(received))
      return refuse(400, core_.rejections.badRequest("a line that ends in a CR or a LF alone (lines end in CR LF)"));
    if (!lineRead_) {
      const size_t end = received.find('\n');
      if (end == std::string_view::npos) {
        if (received.size() >= kHeaderLimit)
          return refuse(414, core_.rejections.badRequest("a request line longer than " + std::to_string(kHeaderLimit) +
                                                         " bytes"));
        return readMore(&Session::readHead);
      }
      const int version = requestLineVersion(received.substr(0, end + 1));
      if (version < 0) return refuse(400, core_.rejections.badRequest("a malformed request line"));
      if (version != 10 && version != 11)
        return refuse(505, core_.rejections.badRequest("an HTTP version other than 1.0 and 1.1"));
      lineRead_ = true;
    }
    // Past the limit the parser itself answers 431.
    if (received.find("\r\n\r\n") != std::string_view::npos || received.size() >= kHeaderLimit) return readHeaders();
    readMore(&Session::readHead);
  }

  // Whether the head received so far holds a CR not followed by a LF, or a LF after anything
  // but a CR. Each byte is looked at once; a CR at the end waits for the byte after it.
  bool bareLineEnd(std::string_view received) {
    for (; scanned_ < received.size(); ++scanned_) {
      const char c = received[scanned_];
      if (c == '\r') {
        if (scanned_ + 1 == received.size()) return false;
        if (received[scanned_ + 1] != '\n') return true;
      } else if (c == '\n' && (scanned_ == 0 || received[scanned_ - 1] != '\r')) {
        return true;
      }
    }
    return false;
  }

  void readHeaders() {
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code error, size_t) { self->headersRead(error); });
  }

  // The client went away, or ran out of time: no answer, and a line in the log for the
  // request it had begun.
  void gone() {
    if (parser_) std::string().swap(parser_->get().body());
    core_.release(reserved_);
    if (begun_) {
      summary_.outcome = evicted_ ? "evicted" : tooSlow_ ? "too slow" : timedOut_ ? "timed out" : "broken off";
      log();
      begun_ = false;
    }
    if (counted_) core_.ended(false), counted_ = false;
    close();
  }

  // Whether the body's bytes, read or unread, stand between this request and the next.
  bool hasBody() const { return parser_->chunked() || parser_->content_length().value_or(0) > 0; }

  void headersRead(const beast::error_code& error) {
    if (error) return unreadOrGone(error);
    counted_ = true;
    core_.begun();
    const auto& header = parser_->get();
    fd_ = socket_.native_handle();
    identify(header);
    if (header.version() == 11 && header.find(http::field::host) == header.end())
      return refuse(400, core_.rejections.badRequest("no Host header"));
    if (header.count(http::field::host) > 1) return refuse(400, core_.rejections.badRequest("two Host headers"));
    // A body whose end the server cannot find would be read as the next request.
    if (header.find(http::field::transfer_encoding) != header.end()) {
      if (!parser_->chunked())
        return refuse(400, core_.rejections.badRequest("a Transfer-Encoding that does not end in chunked"));
      if (!beast::iequals(header[http::field::transfer_encoding], "chunked"))
        return refuse(501, core_.rejections.badRequest("a transfer coding other than chunked"));
    }
    const std::string_view path = pathOf(header.target());
    if (header.method() == http::verb::get && path == "/metrics" && core_.options.metrics && !hasBody()) {
      summary_.method = "GET /metrics";
      if (!core_.options.metricsWithoutToken && !core_.authorized(header))
        return refuse(401, core_.rejections.unauthorized());
      summary_.outcome = "ok";
      return respond(200, core_.options.metrics(), "text/plain; version=0.0.4; charset=utf-8");
    }
    // The balancer's and the supervisor's checks: no token, no body.
    if (header.method() == http::verb::get && (path == "/health" || path == "/ready") && !hasBody()) {
      if (path == "/health") {
        summary_.method = "GET /health";
        summary_.outcome = "ok";
        return respond(200, R"({"status":"ok"})");
      }
      readiness_ = true;
      summary_.method = "GET /ready";
      return dispatch();
    }
    if (path != "/rpc") return refuse(404, "");
    if (header.method() != http::verb::post) return refuse(405, "");
    if (!core_.authorized(header)) return refuse(401, core_.rejections.unauthorized());
    parser_->body_limit(core_.options.maxBodyBytes);
    const auto declared = parser_->content_length();
    if (declared && *declared > core_.options.maxBodyBytes) return refuse(413, core_.rejections.tooLarge());
    // The body is held against the budget before a byte of it is read: a declared one at its
    // length, one sent in chunks at the size limit until it is whole. Past the budget the
    // request waits, unread, until the bodies before it are gone; a body that grew while
    // others held the rest could wait for them while they wait for it.
    const size_t holds = declared             ? static_cast<size_t>(*declared)
                         : parser_->chunked() ? core_.options.maxBodyBytes
                                              : 0;
    if (holds && !core_.reserve(reserved_, holds)) {
      disarmTimer();  // no deadline while it waits for its turn, and no lag of its own
      receivingSince_ = 0;
      return core_.wait(shared_from_this(), holds);
    }
    readBody();
  }

  // A request the parser could not read gets its answer.
  void unreadOrGone(const beast::error_code& error) {
    if (timedOut_ || !isParseError(error)) return gone();
    const Unreadable answer = unreadable(error);
    refuse(answer.status,
           answer.status == 413 ? core_.rejections.tooLarge() : core_.rejections.badRequest(answer.reason));
  }

  void readBody() {
    // Room for the declared body, now that the budget holds it.
    // The room past its end spares the JSON reader (simdjson) a padded copy of a large body.
    if (const auto declared = parser_->content_length()) parser_->get().body().reserve(*declared + kJsonReaderPadding);
    // Reads take what fits in the buffer's room: a large body comes in large reads.
    if (hasBody()) buffer_.reserve(kBodyReads);
    receiveBy_ = requestBy_;
    rateFromNow();
    armReceiving();
    const auto& header = parser_->get();
    const auto expect = header.find(http::field::expect);
    if (header.version() == 11 && expect != header.end() && beast::iequals(expect->value(), "100-continue")) {
      // The client waits for this before it sends its body.
      return send(std::make_shared<Response>(http::status::continue_, 11), &Session::continued);
    }
    readBodyPart();
  }

  void continued(const beast::error_code& error) {
    if (error) return unreadOrGone(error);
    readBodyPart();
  }

  // The body in parts, so that one sent in chunks is held against the budget as it grows.
  void readBodyPart() {
    if (parser_->is_done()) return dispatch();
    http::async_read_some(stream_, buffer_, *parser_,
                          [self = shared_from_this()](beast::error_code error, size_t bytes) {
                            if (error) return self->unreadOrGone(error);
                            self->arrived(bytes);
                            self->readBodyPart();
                          });
  }

  void dispatch() {
    disarmTimer();  // a request that is running is never cut
    receivingSince_ = 0;
    // A body sent in chunks holds from here on only what it came to.
    if (!parser_->content_length()) core_.release(reserved_, parser_->get().body().size());
    dispatched_ = true;
    {
      std::lock_guard lock(core_.mutex);
      ++core_.running;
    }
    bytesIn_ = parser_->get().body().size();
    const bool light = (readiness_ || core_.options.needsDatabase) &&
                       (readiness_ || !core_.options.needsDatabase(parser_->get().body()));
    std::lock_guard lock(core_.queueMutex);
    core_.handOver(shared_from_this(), light);
  }

  // An answer the HTTP side gives by itself, before or instead of the handler's.
  void refuse(int status, std::string body) {
    summary_.outcome = "http " + std::to_string(status);
    bytesIn_ = parser_->get().body().size();
    std::string().swap(parser_->get().body());
    core_.release(reserved_);
    // A body left unread (or a request that did not read) cannot be told from the next
    // request: the connection ends with this answer.
    const bool bodyRead = parser_->is_header_done() && (parser_->is_done() || !hasBody());
    if (!bodyRead || status == 400 || status == 503 || status == 413) closeAfter_ = true;
    respond(status, std::move(body));
  }

  void respond(int status, std::string body, const char* contentType = "application/json; charset=utf-8") {
    receivingSince_ = 0;
    const bool keepAlive =
        !closeAfter_ && !core_.draining && parser_->is_header_done() && parser_->is_done() && parser_->keep_alive();
    auto response = std::make_shared<Response>(static_cast<http::status>(status), 11);
    if (!body.empty()) response->set(http::field::content_type, contentType);
    if (status == 401) response->set(http::field::www_authenticate, "Bearer");
    if (status == 405) response->set(http::field::allow, "POST");
    if (status == 503) response->set(http::field::retry_after, "1");
    if (!requestId_.empty()) response->set("X-Request-Id", requestId_);
    bytesOut_ = body.size();
    response->body() = std::move(body);
    if (status != 204) response->content_length(response->body().size());
    response->keep_alive(keepAlive);
    if (keepAlive && parser_->get().version() == 10) response->set(http::field::connection, "keep-alive");
    // A client that does not read its answer is cut like one that does not send its request.
    armTimer(Clock::now() + std::chrono::seconds(std::max(core_.options.idleTimeoutSeconds, 1u)));
    keepAlive_ = keepAlive;
    send(std::move(response), &Session::answered);
  }

  // Writes `message` and goes on with `next`; the message lives until it has gone. The interim
  // 100 (Continue) and the answers take the same way, so that the write is generated once.
  void send(std::shared_ptr<Response> message, void (Session::*next)(const beast::error_code&)) {
    http::async_write(stream_, *message, [self = shared_from_this(), message, next](beast::error_code error, size_t) {
      ((*self).*next)(error);
    });
  }

  void answered(const beast::error_code& error) {
    const bool keepAlive = keepAlive_;
    if (error) summary_.outcome = evicted_ ? "evicted" : timedOut_ ? "timed out" : "broken off";
    reply_.held.reset();  // the answer has gone (or never will): what it held of a budget goes back
    log();
    begun_ = false;
    core_.release(reserved_);
    parser_.reset();
    if (buffer_.size() == 0 && buffer_.capacity() > kHeaderLimit) buffer_.shrink_to_fit();
    if (counted_) core_.ended(dispatched_), counted_ = false;
    dispatched_ = false;
    if (error) return close();
    if (keepAlive) return nextRequest();
    lingerAndClose();
  }

  // Closes the sending side and reads (and drops) what the client still sends for a while,
  // so that the answer reaches it before the connection ends.
  void lingerAndClose() {
    beast::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    armTimer(Clock::now() + kLingering);
    drain();
  }
  void drain() {
    socket_.async_read_some(asio::buffer(scratch_), [self = shared_from_this()](beast::error_code error, size_t) {
      if (error) return self->close();
      self->drain();
    });
  }

  void log() {
    summary_.client = client_.empty() ? address_ : client_;
    summary_.requestId = requestId_.empty() ? "-" : requestId_;
    summary_.bytesIn = bytesIn_;
    summary_.bytesOut = bytesOut_;
    if (core_.logger) core_.logger(summary_, Clock::now() - started_);
  }

  HttpReply readinessReply() {
    bool ready = false;
    try {
      ready = !core_.options.ready || core_.options.ready();
    } catch (const std::exception&) {
    }
    HttpReply reply;
    reply.status = ready ? 200 : 503;
    reply.body = ready ? R"({"status":"ready"})" : R"({"status":"not ready"})";
    reply.summary.method = "GET /ready";
    reply.summary.outcome = ready ? "ok" : "not ready";
    return reply;
  }

  // Who the request is from, and its id: a trusted proxy's word, else the connection's.
  void identify(const http::request_header<>& header) {
    client_ = address_;
    requestId_.clear();
    if (peerTrusted_) {
      // The last address of X-Forwarded-For is the one the proxy itself saw.
      const auto forwarded = header.find("X-Forwarded-For");
      if (forwarded != header.end()) {
        std::string_view list(forwarded->value().data(), forwarded->value().size());
        std::string_view last = list.substr(list.rfind(',') == std::string_view::npos ? 0 : list.rfind(',') + 1);
        while (!last.empty() && last.front() == ' ') last.remove_prefix(1);
        while (!last.empty() && last.back() == ' ') last.remove_suffix(1);
        if (AddressRange::parse(last)) client_ = std::string(last);
      }
      const auto given = header.find("X-Request-Id");
      if (given != header.end() && !given->value().empty() && given->value().size() <= 64 &&
          std::all_of(given->value().begin(), given->value().end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
          }))
        requestId_ = std::string(given->value());
    }
    if (requestId_.empty()) {
      char id[48];
      std::snprintf(id, sizeof id, "%s-%lu", core_.requestIdPrefix.c_str(), ++core_.requests);
      requestId_ = id;
    }
  }

  HttpServer::Core& core_;
  tcp::socket socket_;
  std::shared_ptr<asio::ssl::context> tlsContext_;
  std::unique_ptr<asio::ssl::stream<tcp::socket&>> tls_;
  ConnectionStream stream_{socket_};  // tls_ when there is one, else socket_
  asio::steady_timer timer_;
  unsigned timerGeneration_ = 0;
  bool timedOut_ = false;
  bool tooSlow_ = false;  // cut by the minimum transfer rate
  bool evicted_ = false;  // its slot went to a new connection
  std::atomic<int64_t> receivingSince_{0};
  std::atomic<int64_t> idleSince_{0};
  Clock::time_point receiveBy_;  // the deadline of what arrives now: the headers' or the request's
  Clock::time_point rateFrom_;
  size_t rateBytes_ = 0;  // bytes of the request since rateFrom_
  std::string address_;
  bool peerTrusted_ = false;
  std::string client_;  // the request's client: the peer, or whom a trusted proxy forwarded
  std::string requestId_;
  size_t bytesIn_ = 0, bytesOut_ = 0;
  bool readiness_ = false;  // the request is GET /ready
  int fd_ = -1;
  beast::flat_buffer buffer_{kReadBufferLimit};
  std::optional<http::request_parser<BudgetedBody>> parser_;
  bool first_ = true;        // the connection's first request is still to come
  bool begun_ = false;       // a request's first byte has come, its log line not yet written
  bool counted_ = false;     // counted among the requests under way
  bool dispatched_ = false;  // handed to a worker
  bool closeAfter_ = false;
  bool keepAlive_ = false;  // the answer being sent keeps the connection for the next request
  bool lineRead_ = false;   // the request line has come and has the form of one
  size_t scanned_ = 0;      // bytes of the head looked at for bare line ends
  size_t reserved_ = 0;     // bytes of the body budget it holds
  Clock::time_point started_, headersBy_, requestBy_;
  RequestSummary summary_;
  HttpReply reply_;
  std::array<char, 4096> scratch_;
};

bool HttpServer::Core::authorized(const http::request_header<>& header) const {
  const std::optional<std::string> digest = currentTokenDigest();
  if (!digest) return true;
  const auto field = header.find(http::field::authorization);
  if (field == header.end()) return false;
  // The whole value counts. The scheme's name is case-insensitive (RFC 7235).
  std::string_view value(field->value().data(), field->value().size());
  constexpr std::string_view scheme = "Bearer ";
  if (value.size() <= scheme.size() || strncasecmp(value.data(), scheme.data(), scheme.size()) != 0) return false;
  value.remove_prefix(scheme.size());
  // The digests are compared in constant time: the answer's timing tells nothing of the
  // token, its length included.
  const std::string presented = sha256(value);
  return presented.size() == digest->size() && CRYPTO_memcmp(presented.data(), digest->data(), digest->size()) == 0;
}

bool HttpServer::Core::reserve(size_t& reserved, size_t bytes) {
  size_t held = bodiesInFlight.load();
  do {
    if (held + bytes > options.bodyBudgetBytes) return false;
  } while (!bodiesInFlight.compare_exchange_weak(held, held + bytes));
  for (size_t peak = bodiesPeak.load(); peak < held + bytes && !bodiesPeak.compare_exchange_weak(peak, held + bytes);) {
  }
  reserved += bytes;
  return true;
}

void HttpServer::Core::release(size_t& reserved, size_t keep) {
  if (reserved <= keep) return;
  const size_t given = reserved - keep;
  const size_t left = bodiesInFlight.fetch_sub(given) - given;
  reserved = keep;
  admitWaiting();
  if (left != 0) return;
  // The last body of a burst is gone: the freed memory goes back to the system, so that the
  // arenas a burst grew do not stay at their peak. Small requests alone grow nothing worth
  // the walk through the arenas.
  constexpr size_t kWorthTrimming = 8u << 20;
  if (bodiesPeak.exchange(0) >= kWorthTrimming && !draining) trimSoon();
}

// kTrimDelay after the end of a burst, unless another one ends first. Large requests one
// after the other keep their memory between them: given back at once, each would take it from
// the system again, page by page (some 30 ms of a request of 16 MB of short notes). The walk
// runs on an I/O thread; the others go on serving the connections meanwhile.
void HttpServer::Core::trimSoon() {
  asio::dispatch(acceptor->get_executor(), [this] {
    if (draining) return;
    trimLater->expires_after(kTrimDelay);
    trimLater->async_wait([](const beast::error_code& error) {
      if (!error) malloc_trim(0);
    });
  });
}

void HttpServer::Core::wait(std::shared_ptr<Session> session, size_t bytes) {
  {
    std::lock_guard lock(waitingMutex);
    waiting.push_back({std::move(session), bytes});
  }
  admitWaiting();  // the bodies it waited for may have gone meanwhile
}

void HttpServer::Core::admitWaiting() {
  std::vector<Waiting> admitted;
  {
    std::lock_guard lock(waitingMutex);
    while (!waiting.empty()) {
      size_t held = 0;
      if (!stopping && !reserve(held, waiting.front().bytes)) break;
      admitted.push_back({std::move(waiting.front().session), held});
      waiting.pop_front();
    }
  }
  for (Waiting& turn : admitted) asio::post(turn.session->executor(), [turn] { turn.session->admitted(turn.bytes); });
}

void HttpServer::Core::begun() {
  std::lock_guard lock(mutex);
  ++underWay;
}

void HttpServer::Core::ended(bool dispatched) {
  std::lock_guard lock(mutex);
  if (dispatched) --running;
  --underWay;
  idle.notify_all();
}

void HttpServer::Core::accept() {
  acceptor->async_accept(asio::make_strand(contextForConnection()),
                         [this](beast::error_code error, tcp::socket socket) {
                           if (error == asio::error::operation_aborted || !acceptor->is_open()) return;
                           if (error) {
                             // Out of descriptors, for one: try again shortly rather than spin.
                             acceptPause->expires_after(std::chrono::milliseconds(100));
                             acceptPause->async_wait([this](beast::error_code pauseError) {
                               if (!pauseError && acceptor->is_open()) accept();
                             });
                             return;
                           }
                           accepted(std::move(socket));
                           accept();
                         });
}

void HttpServer::Core::accepted(tcp::socket socket) {
  if (draining) return;
  // An answer goes out whole at once: the last piece of a large one does not wait for the
  // client's delayed acknowledgement of the one before.
  beast::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  std::string address = addressOf(socket);
  const bool peerTrusted = trusted(address);
  bool overLimit = false;
  std::shared_ptr<Session> session, victim;
  {
    std::lock_guard lock(sessionsMutex);
    // Past a limit a connection is told so (503) and closed; a trusted proxy is many clients
    // and has no limit of its own.
    if (options.connectionLimit && sessions.size() - leaving >= options.connectionLimit) {
      // A slot held by a request that lags goes to the new connection (the drips of a few
      // addresses cannot hold them all); with none, the new connection is refused.
      victim = laggard();
      if (!victim) overLimit = true;
    }
    unsigned& ofAddress = perAddress[address];
    if (!overLimit && !peerTrusted && options.connectionsPerAddress && ofAddress >= options.connectionsPerAddress)
      overLimit = true;
    if (overLimit) {
      if (ofAddress == 0) perAddress.erase(address);
      if (victim) victim->leaving_ = false, --leaving;
      victim.reset();
    } else {
      ++ofAddress;
      session = std::make_shared<Session>(*this, std::move(socket), address, peerTrusted);
      sessions.insert(session.get());
    }
  }
  if (victim) asio::post(victim->executor(), [victim] { victim->evict(); });
  if (!session) return refuseConnection(std::move(socket));
  asio::dispatch(session->executor(), [session] { session->open(); });
}

// The connection whose request has lagged longest, of the address that holds the most
// connections (a trusted proxy's count as one client's each); else the one idle longest.
// Only connections lagging or idle for kLagging: a burst of new connections takes none of
// each other's slots.
std::shared_ptr<Session> HttpServer::Core::laggard() {
  const int64_t before = ticks(Clock::now() - kLagging);
  Session* lagging = nullptr;
  Session* idlest = nullptr;
  unsigned laggingCount = 0;
  int64_t laggingSince = 0, idleSince = 0;
  for (Session* session : sessions) {
    if (session->leaving_) continue;
    if (const int64_t since = session->receivingSince(); since != 0 && since <= before) {
      const unsigned count = session->peerTrusted() ? 1 : perAddress[session->address()];
      if (!lagging || count > laggingCount || (count == laggingCount && since < laggingSince))
        lagging = session, laggingCount = count, laggingSince = since;
    } else if (const int64_t quiet = session->idleSince(); quiet != 0 && quiet <= before) {
      if (!idlest || quiet < idleSince) idlest = session, idleSince = quiet;
    }
  }
  Session* chosen = lagging ? lagging : idlest;
  if (!chosen) return nullptr;
  std::shared_ptr<Session> alive = chosen->weak_from_this().lock();  // none while it ends
  if (!alive) return nullptr;
  alive->leaving_ = true;
  ++leaving;
  return alive;
}

// The answer is sent before the request is read (HTTP lets a server answer early), then the
// connection reads and drops what the client still sends for a moment, so that the client
// reads the answer instead of a reset. Over TLS there is no answer without a handshake: the
// connection is closed. Refusals in progress are bounded too.
void HttpServer::Core::refuseConnection(tcp::socket socket) {
  constexpr int kRefusingAtMost = 64;
  if (currentTls()) return;
  if (refusing.fetch_add(1) >= kRefusingAtMost) {
    --refusing;
    return;
  }
  struct Refusal {
    tcp::socket socket;
    asio::steady_timer timer;
    std::string answer;
    std::array<char, 4096> scratch;
    Core& core;
    Refusal(tcp::socket s, Core& c) : socket(std::move(s)), timer(socket.get_executor()), core(c) {}
    ~Refusal() { --core.refusing; }
    static void drain(const std::shared_ptr<Refusal>& self) {
      self->socket.async_read_some(asio::buffer(self->scratch), [self](beast::error_code error, size_t) {
        if (error) {
          self->timer.cancel();
          return;
        }
        drain(self);
      });
    }
  };
  auto refusal = std::make_shared<Refusal>(std::move(socket), *this);
  const std::string body = rejections.busy();
  refusal->answer =
      "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 1\r\nConnection: close\r\n"
      "Content-Type: application/json; charset=utf-8\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n" + body;
  if (logger) {
    RequestSummary summary;
    summary.outcome = "http 503 (connection limit)";
    summary.client = addressOf(refusal->socket);
    logger(summary, Clock::duration::zero());
  }
  asio::async_write(refusal->socket, asio::buffer(refusal->answer), [refusal](beast::error_code error, size_t) {
    beast::error_code ignored;
    if (error) {
      refusal->socket.close(ignored);
      return;
    }
    refusal->socket.shutdown(tcp::socket::shutdown_send, ignored);
    refusal->timer.expires_after(kLingering);
    refusal->timer.async_wait([refusal](beast::error_code) {
      beast::error_code closing;
      refusal->socket.close(closing);
    });
    Refusal::drain(refusal);
  });
}

void HttpServer::Core::handOver(std::shared_ptr<Session> session, bool light) {
  std::vector<Worker*>& idlers = light ? idleLightWorkers : idleWorkers;
  if (idlers.empty()) return (light ? lightQueue : queue).push_back(std::move(session));
  Worker* worker = idlers.back();
  idlers.pop_back();
  worker->given = std::move(session);
  worker->woken.notify_one();
}

void HttpServer::Core::work(bool light) {
  std::deque<std::shared_ptr<Session>>& mine = light ? lightQueue : queue;
  std::vector<Worker*>& idlers = light ? idleLightWorkers : idleWorkers;
  Worker self;
  for (;;) {
    std::shared_ptr<Session> session;
    {
      std::unique_lock lock(queueMutex);
      if (!mine.empty()) {
        session = std::move(mine.front());
        mine.pop_front();
      } else {
        if (workersStop) return;
        idlers.push_back(&self);
        self.woken.wait(lock, [this, &self] { return workersStop || self.given; });
        if (!self.given) {
          std::erase(idlers, &self);
          return;
        }
        session = std::move(self.given);
      }
    }
    session->run();
  }
}

HttpServer::HttpServer(HttpOptions options, Handler handler, HttpRejections rejections, Logger logger)
    : options_(std::move(options)),
      handler_(std::move(handler)),
      rejections_(std::move(rejections)),
      logger_(std::move(logger)) {}

HttpServer::~HttpServer() { stop(std::chrono::milliseconds(0)); }

void HttpServer::start() {
  if (core_) return;
  beast::error_code error;
  const asio::ip::address address = asio::ip::make_address(options_.address, error);
  if (error) throw std::runtime_error("the listen address is not an IP address: " + options_.address);
  auto core = std::make_unique<Core>(options_, handler_, rejections_, logger_);
  if (options_.token) core->tokenDigest = sha256(*options_.token);
  {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%08x", static_cast<unsigned>(std::random_device{}()));
    core->requestIdPrefix = prefix;
  }

  if (!options_.tlsCertificatePem.empty() || !options_.tlsKeyPem.empty())
    core->tls = tlsContext(options_.tlsCertificatePem, options_.tlsKeyPem);

  const tcp::endpoint endpoint(address, options_.port);
  const unsigned ioThreads = std::max(1u, options_.ioThreads);
  for (unsigned i = 0; i < ioThreads; ++i) {
    core->io.push_back(std::make_unique<asio::io_context>(1));
    core->keepRunning.push_back(asio::make_work_guard(*core->io.back()));
  }
  tcp::acceptor& acceptor = core->acceptor.emplace(asio::make_strand(*core->io.front()));
  acceptor.open(endpoint.protocol(), error);
  if (!error) acceptor.set_option(asio::socket_base::reuse_address(true), error);
  if (!error && address.is_v6()) acceptor.set_option(asio::ip::v6_only(true), error);
  if (!error) acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(static_cast<int>(options_.backlog), error);
  if (error)
    throw std::runtime_error("cannot listen on " + options_.address + " port " + std::to_string(options_.port) + ": " +
                             error.message());
  port_ = acceptor.local_endpoint().port();
  core->acceptPause.emplace(acceptor.get_executor());
  core->trimLater.emplace(acceptor.get_executor());
  asio::dispatch(acceptor.get_executor(), [c = core.get()] { c->accept(); });
  for (unsigned i = 0; i < ioThreads; ++i)
    core->ioThreads.emplace_back([context = core->io[i].get()] { context->run(); });
  for (unsigned i = 0; i < std::max(1u, options_.workers); ++i)
    core->workers.emplace_back([c = core.get()] { c->work(false); });
  for (unsigned i = 0; i < std::max(1u, options_.lightWorkers); ++i)
    core->workers.emplace_back([c = core.get()] { c->work(true); });
  core_ = std::move(core);
}

void HttpServer::reload(const std::optional<std::string>& token, const std::string& certificatePem,
                        const std::string& keyPem) {
  if (!core_) throw std::logic_error("reload before start");
  Core& core = *core_;
  const bool tlsWanted = !certificatePem.empty() || !keyPem.empty();
  const bool tlsOn = core.currentTls() != nullptr;
  if (tlsWanted != tlsOn)
    throw std::runtime_error(tlsOn ? "TLS cannot be turned off without a restart"
                                   : "TLS cannot be turned on without a restart");
  // Everything is read before anything is replaced: a reload that fails changes nothing.
  std::shared_ptr<asio::ssl::context> context = tlsWanted ? tlsContext(certificatePem, keyPem) : nullptr;
  std::optional<std::string> digest;
  if (token) digest = sha256(*token);
  std::lock_guard lock(core.credentialsMutex);
  core.tokenDigest = std::move(digest);
  core.tls = std::move(context);
}

HttpServer::Load HttpServer::load() const {
  Load load;
  if (!core_) return load;
  Core& core = *core_;
  load.bodyBytes = core.bodiesInFlight.load();
  load.bodyBudget = options_.bodyBudgetBytes;
  {
    std::lock_guard lock(core.sessionsMutex);
    load.connections = core.sessions.size();
    const int64_t before = ticks(Clock::now() - kLagging);
    for (Session* session : core.sessions)
      if (const int64_t since = session->receivingSince(); since != 0 && since <= before) ++load.lagging;
  }
  {
    std::lock_guard lock(core.waitingMutex);
    load.waitingForBudget = core.waiting.size();
  }
  {
    std::lock_guard lock(core.queueMutex);
    load.waitingForWorker = core.queue.size() + core.lightQueue.size();
  }
  {
    std::lock_guard lock(core.mutex);
    load.running = std::max(0L, core.running - static_cast<long>(load.waitingForWorker));
  }
  return load;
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
  if (!core_) return;
  Core& core = *core_;
  core.draining = true;
  // No connection is taken from here on.
  std::promise<void> closed;
  asio::dispatch(core.acceptor->get_executor(), [&core, &closed] {
    beast::error_code ignored;
    core.acceptor->close(ignored);
    core.acceptPause->cancel();
    core.trimLater->cancel();
    closed.set_value();
  });
  closed.get_future().wait();
  {
    std::unique_lock lock(core.mutex);
    core.idle.wait_for(lock, grace, [&core] { return core.underWay == 0; });
    // A request handed to a worker runs to its end, however long the grace was, and its
    // reply is sent.
    core.idle.wait(lock, [&core] { return core.running == 0; });
  }
  // Kept-alive connections stay open a moment: a request their clients had sent already is
  // answered, with Connection: close, rather than lost with the connection.
  {
    std::unique_lock lock(core.sessionsMutex);
    const auto window = std::min({grace, std::chrono::milliseconds(kIdleDrain),
                                  std::chrono::milliseconds(std::chrono::seconds(options_.idleTimeoutSeconds))});
    core.sessionEnded.wait_for(lock, window, [&core] { return core.sessions.empty(); });
  }
  {
    std::unique_lock lock(core.mutex);
    core.idle.wait_for(lock, grace, [&core] { return core.underWay == 0; });
    core.idle.wait(lock, [&core] { return core.running == 0; });
  }
  // Requests still waiting for their turn are refused (503), and given a moment to be sent.
  core.stopping = true;
  core.admitWaiting();
  {
    std::unique_lock lock(core.mutex);
    core.idle.wait_for(lock, std::chrono::seconds(1), [&core] { return core.underWay == 0 && core.running == 0; });
  }
  // Taken out under the lock and let go outside it: the last hold of a session ends it, and
  // its end takes the lock.
  std::vector<std::shared_ptr<Session>> open;
  {
    std::lock_guard lock(core.sessionsMutex);
    for (Session* session : core.sessions)
      if (auto alive = session->weak_from_this().lock()) open.push_back(std::move(alive));
  }
  for (auto& session : open) asio::post(session->executor(), [session] { session->close(); });
  open.clear();
  // What the connections still had to do ends here; the sockets close with the core.
  core.keepRunning.clear();
  for (auto& context : core.io) context->stop();
  for (std::thread& thread : core.ioThreads) thread.join();
  {
    std::lock_guard lock(core.queueMutex);
    core.workersStop = true;
    for (Core::Worker* worker : core.idleWorkers) worker->woken.notify_one();
    for (Core::Worker* worker : core.idleLightWorkers) worker->woken.notify_one();
  }
  for (std::thread& worker : core.workers) worker.join();
  // The sessions end while the core is whole.
  std::deque<Core::Waiting> waiting;
  {
    std::lock_guard lock(core.waitingMutex);
    waiting.swap(core.waiting);
  }
  waiting.clear();
  core.queue.clear();
  core.lightQueue.clear();
  core_.reset();
}

}  // namespace appserver
