#pragma once
// What GET /metrics tells, in Prometheus' text exposition format (version 0.0.4): the
// requests by method and outcome, their durations as a histogram, the bytes of their bodies,
// and, read when the scrape comes, the connections, the body budget, the waiting requests and
// the database pool.
//
// Labels never take a client's words as they come: a method the server does not host is
// counted as "other", so that no request can make the set of series grow.

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "server/ConnectionPool.h"
#include "server/HttpServer.h"

namespace appserver {

class Metrics {
 public:
  /// `methods`: the JSON-RPC methods ("Object.Method") that a label may name.
  explicit Metrics(std::vector<std::string> methods);

  /// One request that ended, as its log line tells it.
  void record(const RequestSummary& summary, std::chrono::steady_clock::duration took);

  /// What is read at the time of a scrape.
  struct Now {
    HttpServer::Load http;
    db::ConnectionPool::State pool;
    size_t poolSize = 0;
  };
  /// The exposition: every family with its HELP and TYPE lines.
  std::string exposition(const Now& now) const;

  /// The upper bounds (seconds) of the latency histogram's buckets, +Inf left out.
  static constexpr std::array<double, 14> kBuckets{0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5,
                                                   1,     2.5,  5,     10,   30,  60,   300};

 private:
  struct Durations {
    std::array<uint64_t, kBuckets.size()> buckets{};  // each one's own, summed when written
    uint64_t count = 0;
    double sum = 0;
  };
  std::string methodLabel(const std::string& logged) const;

  std::set<std::string> methods_;
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, uint64_t> requests_;  // (method, outcome)
  std::map<std::string, Durations> durations_;                        // by method
  uint64_t bytesIn_ = 0;
  uint64_t bytesOut_ = 0;
};

}  // namespace appserver
