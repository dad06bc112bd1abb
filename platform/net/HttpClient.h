#pragma once
// One HTTP/1.1 client for POST requests (http or https), on a libcurl easy handle that keeps its
// connection open from one request to the next. A request runs to its end on the calling thread; one
// client serves one request at a time (any thread, one after the other).

#include <chrono>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

using CURL = void;

namespace sup::net {

class HttpFailure : public std::exception {
 public:
  enum class Kind {
    CannotConnect,         // refused, unreachable, unknown host, connect timed out
    TimedOut,              // connected, but no whole answer within the time allowed
    Dropped,               // the connection broke before the whole answer arrived
    TooLarge,              // the answer is past the client's limit
    CertificateUntrusted,  // HTTPS: the server's certificate does not verify (verifyResult says why)
    CertificateWrongHost,  // HTTPS: the certificate verifies but names another host
    CaFileUnusable,        // HTTPS: the CA file cannot be read or holds no certificate
    TlsHandshake,          // HTTPS: no secure connection (the server does not speak TLS, say)
    Other,
  };
  HttpFailure(Kind kind, std::string detail, long verifyResult = 0)
      : kind_(kind), detail_(std::move(detail)), verifyResult_(verifyResult) {}
  Kind kind() const noexcept { return kind_; }
  /// CertificateUntrusted: the X.509 verification's result code (X509_V_ERR_...).
  long verifyResult() const noexcept { return verifyResult_; }
  /// libcurl's own description, for a developer.
  const std::string& detail() const noexcept { return detail_; }
  const char* what() const noexcept override { return detail_.c_str(); }

 private:
  Kind kind_;
  std::string detail_;
  long verifyResult_ = 0;
};

/// How an https URL is verified. The certificate and the host name are always verified; the
/// authorities are those of caFile when it is given, else the system's.
struct TlsSettings {
  std::string caFile;
};

struct HttpResponse {
  long status = 0;
  std::string body;
};

class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  /// Sends body to url and returns the whole answer, whatever its status; raises HttpFailure
  /// when no whole answer arrives. headers are complete header lines ("Name: value"). A kept
  /// connection is used again only when nothing came on it after its last answer ended.
  HttpResponse post(const std::string& url, const std::string& body, const std::vector<std::string>& headers,
                    std::chrono::milliseconds timeout);

  /// Closes the kept-alive connection; the next request opens a new one.
  void reset();

  /// The verification of https requests from now on.
  void setTls(TlsSettings tls) { tls_ = std::move(tls); }

  /// What the kept connection has given as answers: the bytes of their headers and bodies.
  struct Delivered {
    int socket = -1;
    std::uint64_t bytes = 0;
  };

 private:
  CURL* handle_;
  TlsSettings tls_;
  Delivered delivered_;
};

}  // namespace sup::net
