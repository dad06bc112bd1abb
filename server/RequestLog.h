#pragma once
// One line per request on standard error: when it ended, the JSON-RPC id and method, the
// outcome, the error rows of an import and the milliseconds it took. Nothing of the
// request's body and no secret ever reaches it.

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "server/HttpServer.h"

namespace appserver {

std::string formatRequestLine(std::chrono::system_clock::time_point when, const RequestSummary& summary,
                              std::chrono::steady_clock::duration took);

class RequestLog {
 public:
  explicit RequestLog(std::FILE* out = stderr) : out_(out) {}
  ~RequestLog();
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;
  /// From here on the log goes to the end of this file (made when missing, readable by its
  /// owner only), or to standard error when `path` is empty. Opened anew each time, so that a
  /// file moved away by log rotation is followed by a new one. Throws std::runtime_error and
  /// keeps the log where it was when the file cannot be opened.
  void open(const std::string& path);
  void write(const RequestSummary& summary, std::chrono::steady_clock::duration took);
  /// A line of the server's own (start, stop, failures), with the same time stamp.
  void note(const std::string& text);

 private:
  std::FILE* out_;
  bool ownFile_ = false;
  std::mutex mutex_;
};

}  // namespace appserver
