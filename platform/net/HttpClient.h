#pragma once
// One HTTP/1.1 client for POST requests, on a libcurl easy handle that keeps its connection
// open from one request to the next. A request runs to its end on the calling thread; one
// client serves one request at a time (any thread, one after the other).

#include <chrono>
#include <exception>
#include <string>
#include <vector>

using CURL = void;

namespace sup::net {

class HttpFailure : public std::exception {
 public:
  enum class Kind {
    CannotConnect,  // refused, unreachable, unknown host, connect timed out
    TimedOut,       // connected, but no whole answer within the time allowed
    Dropped,        // the connection broke before the whole answer arrived
    TooLarge,       // the answer is past the client's limit
    Other,
  };
  HttpFailure(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}
  Kind kind() const noexcept { return kind_; }
  /// libcurl's own description, for a developer.
  const std::string& detail() const noexcept { return detail_; }
  const char* what() const noexcept override { return detail_.c_str(); }

 private:
  Kind kind_;
  std::string detail_;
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
  /// when no whole answer arrives. headers are complete header lines ("Name: value").
  HttpResponse post(const std::string& url, const std::string& body,
                    const std::vector<std::string>& headers, std::chrono::milliseconds timeout);

  /// Closes the kept-alive connection; the next request opens a new one.
  void reset();

 private:
  CURL* handle_;
};

}  // namespace sup::net
