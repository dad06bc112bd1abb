#include "platform/net/HttpClient.h"

#include <curl/curl.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>

namespace sup::net {

namespace {

// Answers past this size are refused rather than held in memory.
constexpr std::size_t kMaxAnswerBytes = 256u * 1024u * 1024u;
// Connecting is given at most this long, so that an unreachable host fails before the
// answer's whole time is spent.
constexpr std::chrono::milliseconds kMaxConnectTime{10'000};

void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Room past the end of a body, which a JSON reader may use instead of copying the body.
constexpr std::size_t kSpareBytes = 64;

struct Sink {
  CURL* handle = nullptr;
  std::string body;
  bool tooLarge = false;
  bool sized = false;
  std::uint64_t headerBytes = 0;  // as they came, each line with its line end
  bool framed = false;            // chunked or otherwise encoded: its bytes are not the body's
};

size_t countHeader(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  sink->headerBytes += n;
  const auto startsWith = [&](std::string_view name) {
    return n >= name.size() && ::strncasecmp(data, name.data(), name.size()) == 0;
  };
  if (startsWith("transfer-encoding:") || startsWith("content-encoding:")) sink->framed = true;
  return n;
}

size_t collect(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  if (sink->body.size() + n > kMaxAnswerBytes) {
    sink->tooLarge = true;
    return 0;  // makes libcurl stop with CURLE_WRITE_ERROR
  }
  if (!sink->sized) {
    // A large answer is held once, not grown piece by piece: its declared length (within the
    // limit) is reserved when its first bytes arrive.
    sink->sized = true;
    curl_off_t declared = -1;
    if (curl_easy_getinfo(sink->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) == CURLE_OK && declared > 0 &&
        static_cast<std::size_t>(declared) <= kMaxAnswerBytes)
      sink->body.reserve(static_cast<std::size_t>(declared) + kSpareBytes);
  }
  sink->body.append(data, n);
  return n;
}

// The request body, handed to libcurl piece by piece. There is deliberately no way to rewind
// it: libcurl resends a request on its own when a kept-alive connection dies before any answer,
// and a body that has gone out may already have been run by the server (an import must not run
// twice). Without a rewind libcurl gives up instead (CURLE_SEND_FAIL_REWIND); a request whose
// body never left is still retried, which is safe.
struct Source {
  const std::string& body;
  std::size_t sent = 0;
};

size_t supply(char* buffer, size_t size, size_t count, void* user) {
  auto* source = static_cast<Source*>(user);
  const size_t n = std::min(size * count, source->body.size() - source->sent);
  std::memcpy(buffer, source->body.data() + source->sent, n);
  source->sent += n;
  return n;
}

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  void add(const std::string& line) {
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (!grown) throw std::bad_alloc();
    list = grown;
  }
};

struct SystemCa {
  const char* bundle = nullptr;
  const char* folder = nullptr;
};

SystemCa systemCa() {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  if (!info || info->age < CURLVERSION_SEVENTH) return {};
  return {info->cainfo, info->capath};
}

HttpFailure::Kind kindOf(CURLcode code, bool connected) {
  switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpFailure::Kind::CannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
      return connected ? HttpFailure::Kind::TimedOut : HttpFailure::Kind::CannotConnect;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_FAIL_REWIND:  // died after the body went out; not sent again (see Source)
      return HttpFailure::Kind::Dropped;
    case CURLE_SSL_CACERT_BADFILE:
      return HttpFailure::Kind::CaFileUnusable;
    case CURLE_SSL_CONNECT_ERROR:
      return HttpFailure::Kind::TlsHandshake;
    default:
      return HttpFailure::Kind::Other;
  }
}

// The socket of the connection libcurl keeps for the next request; CURL_SOCKET_BAD when it
// keeps none.
curl_socket_t keptSocket(CURL* handle) {
  curl_socket_t socket = CURL_SOCKET_BAD;
  if (curl_easy_getinfo(handle, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK) return CURL_SOCKET_BAD;
  return socket;
}

// Whether anything waits to be read on a socket: bytes, or the server's close.
bool hasInput(curl_socket_t socket) {
  pollfd look{socket, POLLIN, 0};
  return ::poll(&look, 1, 0) != 0;
}

// The bytes a TCP connection has received so far, read or not; nothing when the system does
// not tell.
std::optional<std::uint64_t> bytesReceived(curl_socket_t socket) {
  tcp_info info{};
  socklen_t size = sizeof info;
  if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
      size < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
    return std::nullopt;
  return info.tcpi_bytes_received;
}

// An answer belongs to its call only when it ends exactly where its length says and nothing
// came behind it: libcurl holds bytes it read past an answer's end for the next request on
// the connection, where they would pass for that request's answer. On a plain connection the
// bytes the connection received are those of its answers' headers and bodies, or some came
// that no answer holds; on any connection, nothing waits to be read.
bool answerEndedTheBytes(CURL* handle, const Sink& sink, std::size_t bodyBytes, bool tls,
                         HttpClient::Delivered& delivered) {
  const curl_socket_t socket = keptSocket(handle);
  if (socket == CURL_SOCKET_BAD) {
    delivered = {};
    return true;  // libcurl closed it itself
  }
  long connects = 0;
  curl_easy_getinfo(handle, CURLINFO_NUM_CONNECTS, &connects);
  if (connects > 0 || delivered.socket != socket) delivered = {socket, 0};
  delivered.bytes += sink.headerBytes + bodyBytes;
  if (hasInput(socket)) return false;
  if (tls || sink.framed) return true;  // framing and records: the counts do not compare
  const std::optional<std::uint64_t> received = bytesReceived(socket);
  return !received || *received == delivered.bytes;
}

}  // namespace

HttpClient::HttpClient() {
  initialiseCurlOnce();
  handle_ = curl_easy_init();
  if (!handle_) throw std::bad_alloc();
}

HttpClient::~HttpClient() { curl_easy_cleanup(handle_); }

void HttpClient::reset() {
  delivered_ = {};
  curl_easy_cleanup(handle_);
  handle_ = curl_easy_init();
  if (!handle_) throw std::bad_alloc();
}

HttpResponse HttpClient::post(const std::string& url, const std::string& body, const std::vector<std::string>& headers,
                              std::chrono::milliseconds timeout) {
  // Bytes that came in after the last answer ended: that connection is closed, and this
  // request goes on a new one.
  if (const curl_socket_t kept = keptSocket(handle_); kept != CURL_SOCKET_BAD && hasInput(kept)) reset();

  HeaderList list;
  list.add("Content-Type: application/json; charset=utf-8");
  list.add("Expect:");  // no "100 Continue" round trip before a large body
  for (const auto& line : headers) list.add(line);

  Source source{body};
  Sink sink;
  sink.handle = handle_;
  char error[CURL_ERROR_SIZE] = {};
  const long totalMs = static_cast<long>(std::max<std::chrono::milliseconds::rep>(1, timeout.count()));
  const long connectMs = std::min(totalMs, static_cast<long>(kMaxConnectTime.count()));

  CURL* h = handle_;
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_POST, 1L);
  curl_easy_setopt(h, CURLOPT_READFUNCTION, &supply);
  curl_easy_setopt(h, CURLOPT_READDATA, &source);
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, list.list);
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &countHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &sink);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, totalMs);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // timeouts without signals: we run on a worker thread
  curl_easy_setopt(h, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(h, CURLOPT_PROXY, "");  // the application server is reached directly
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // A server's identity is always checked: its certificate chain and its host name.
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  // The authorities: the settings' CA file alone, else the system's that libcurl was built with.
  curl_easy_setopt(h, CURLOPT_CAINFO, tls_.caFile.empty() ? systemCa().bundle : tls_.caFile.c_str());
  curl_easy_setopt(h, CURLOPT_CAPATH, tls_.caFile.empty() ? systemCa().folder : nullptr);

  const CURLcode code = curl_easy_perform(h);

  // The handle outlives this call; leave it pointing at nothing of ours.
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, nullptr);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, nullptr);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(h, CURLOPT_READDATA, nullptr);

  if (code != CURLE_OK) {
    std::string detail = error[0] ? std::string(error) : std::string(curl_easy_strerror(code));
    if (sink.tooLarge) throw HttpFailure(HttpFailure::Kind::TooLarge, detail);
    if (code == CURLE_PEER_FAILED_VERIFICATION) {
      // The chain failed (OpenSSL's verification result says why), or it verified and names
      // another host: libcurl checks the name itself and says so only in its own words.
      long verifyResult = 0;
      curl_easy_getinfo(h, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
      constexpr long kHostnameMismatch = 62;   // X509_V_ERR_HOSTNAME_MISMATCH
      constexpr long kIpAddressMismatch = 64;  // X509_V_ERR_IP_ADDRESS_MISMATCH
      const bool wrongHost = verifyResult == kHostnameMismatch || verifyResult == kIpAddressMismatch ||
                             detail.find("subject name") != std::string::npos ||
                             detail.find("does not match") != std::string::npos;
      throw HttpFailure(wrongHost ? HttpFailure::Kind::CertificateWrongHost : HttpFailure::Kind::CertificateUntrusted,
                        detail, verifyResult);
    }
    long sent = 0;  // bytes of request sent: none when no connection was made
    curl_easy_getinfo(h, CURLINFO_REQUEST_SIZE, &sent);
    throw HttpFailure(kindOf(code, sent > 0), detail);
  }

  HttpResponse response;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
  response.body = std::move(sink.body);
  if (!answerEndedTheBytes(h, sink, response.body.size(), url.rfind("https:", 0) == 0, delivered_)) reset();
  return response;
}

}  // namespace sup::net
