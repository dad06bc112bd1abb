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
  void write(const RequestSummary& summary, std::chrono::steady_clock::duration took);
  /// A line of the server's own (start, stop, failures), with the same time stamp.
  void note(const std::string& text);

 private:
  std::FILE* out_;
  std::mutex mutex_;
};

}  // namespace appserver
