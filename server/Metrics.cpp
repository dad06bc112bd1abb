/*
 * Tallies finished requests in memory and renders them, with a snapshot of current load, as
 * Prometheus text. Each finished request is reduced to a label from a bounded set of methods, then
 * added under a mutex to the counts, durations and byte totals. A scrape takes the same mutex
 * while it writes those totals, then adds the gauges and database figures that the caller passes
 * in. The text is built family by family, a header before its samples.
 */
#include "server/Metrics.h"

#include <cstdio>

namespace appserver {
namespace {

// A label's value with the three characters the format escapes.
std::string escaped(const std::string& value) {
  std::string out;
  // Reserves for the usual case where nothing needs escaping; each escape adds one byte and may
  // grow the string.
  out.reserve(value.size());
  for (char c : value) {
    // One pass over the input, so a backslash added for a quote or newline is not itself escaped
    // again: a"b becomes a\"b.
    if (c == '\\')
      out += "\\\\";
    else if (c == '"')
      out += "\\\"";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

std::string number(double value) {
  char text[32];
  // Seventeen significant digits let a double be read back exactly, so the bound 0.1 is written as
  // 0.10000000000000001. The longest result, with sign and exponent, fits the 32 bytes.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// Accumulates the text in call order, so family() must come before the samples that belong to it.
class Exposition {
 public:
  void family(const char* name, const char* type, const char* help) {
    text_ += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
  }
  // Labels go in as given: the caller joins the pairs and escapes their values first. Empty labels
  // leave out the braces.
  void sample(const std::string& name, const std::string& labels, const std::string& value) {
    text_ += name;
    if (!labels.empty()) text_ += "{" + labels + "}";
    text_ += " " + value + "\n";
  }
  void sample(const std::string& name, const std::string& labels, uint64_t value) {
    sample(name, labels, std::to_string(value));
  }
  // Moves the text out, so this must be the last call on the object.
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

}  // namespace

Metrics::Metrics(std::vector<std::string> methods) : methods_(methods.begin(), methods.end()) {}

std::string Metrics::methodLabel(const std::string& logged) const {
  // The log has the JSON-RPC method as JSON ("..."), or the HTTP side's own name.
  if (logged == "-" || logged.rfind("GET /", 0) == 0) return logged;
  // A lone quote would be both front and back; the length check keeps size() - 2 from wrapping
  // around. A name that the log cut short ends in dots instead of a quote, and so counts as
  // "other".
  if (logged.size() >= 2 && logged.front() == '"' && logged.back() == '"') {
    const std::string name = logged.substr(1, logged.size() - 2);
    if (methods_.count(name)) return name;
  }
  return "other";
}

void Metrics::record(const RequestSummary& summary, std::chrono::steady_clock::duration took) {
  // The labels are worked out before the lock is taken; methods_ is filled in the constructor and
  // only read afterwards.
  const std::string method = methodLabel(summary.method);
  const std::string outcome = summary.outcome.empty() ? "-" : summary.outcome;
  const double seconds = std::chrono::duration<double>(took).count();
  std::lock_guard lock(mutex_);
  // A pair seen for the first time starts from zero here.
  ++requests_[{method, outcome}];
  Durations& durations = durations_[method];
  size_t bucket = 0;
  while (bucket < kBuckets.size() && seconds > kBuckets[bucket]) ++bucket;
  // Bounds are inclusive and only the first one that fits is counted: 0.03 s goes to the 0.05
  // bucket. A request of 400 s passes every bound and shows only in count and sum.
  if (bucket < kBuckets.size()) ++durations.buckets[bucket];
  ++durations.count;
  durations.sum += seconds;
  bytesIn_ += summary.bytesIn;
  bytesOut_ += summary.bytesOut;
}

std::string Metrics::exposition(const Now& now) const {
  Exposition out;
  {
    // Held over all the stored totals, so that a request recorded meanwhile cannot leave buckets,
    // sum and count disagreeing. It is released before the caller's snapshot is written.
    std::lock_guard lock(mutex_);
    out.family("sup_appserver_requests_total", "counter",
               "Requests ended, by JSON-RPC method (or HTTP route) and outcome as the log writes them.");
    for (const auto& [key, count] : requests_)
      out.sample("sup_appserver_requests_total",
                 "method=\"" + escaped(key.first) + "\",outcome=\"" + escaped(key.second) + "\"", count);

    out.family("sup_appserver_request_duration_seconds", "histogram",
               "Seconds from a request's headers to the last byte of its answer, by method.");
    for (const auto& [method, durations] : durations_) {
      const std::string label = "method=\"" + escaped(method) + "\"";
      uint64_t below = 0;
      for (size_t i = 0; i < kBuckets.size(); ++i) {
        // Prometheus buckets are cumulative: a single request of 0.03 s gives 0 up to le 0.025,
        // then 1 from 0.05 onwards.
        below += durations.buckets[i];
        out.sample("sup_appserver_request_duration_seconds_bucket", label + ",le=\"" + number(kBuckets[i]) + "\"",
                   below);
      }
      // Uses the full count, which includes requests slower than the last bound, so it equals the
      // _count sample below.
      out.sample("sup_appserver_request_duration_seconds_bucket", label + ",le=\"+Inf\"", durations.count);
      out.sample("sup_appserver_request_duration_seconds_sum", label, number(durations.sum));
      out.sample("sup_appserver_request_duration_seconds_count", label, durations.count);
    }

    out.family("sup_appserver_request_body_bytes_total", "counter", "Bytes of the request bodies read.");
    out.sample("sup_appserver_request_body_bytes_total", "", bytesIn_);
    out.family("sup_appserver_response_body_bytes_total", "counter", "Bytes of the answer bodies sent.");
    out.sample("sup_appserver_response_body_bytes_total", "", bytesOut_);
  }

  out.family("sup_appserver_connections_open", "gauge", "Client connections open.");
  out.sample("sup_appserver_connections_open", "", now.http.connections);
  out.family("sup_appserver_connections_lagging", "gauge",
             "Connections whose request has been arriving for more than a second (at the connection limit, "
             "a new connection takes the slot of the one lagging longest).");
  out.sample("sup_appserver_connections_lagging", "", now.http.lagging);
  out.family("sup_appserver_body_budget_used_bytes", "gauge", "Bytes of the body budget held by requests.");
  out.sample("sup_appserver_body_budget_used_bytes", "", now.http.bodyBytes);
  out.family("sup_appserver_body_budget_bytes", "gauge", "The body budget (body_budget_bytes).");
  out.sample("sup_appserver_body_budget_bytes", "", now.http.bodyBudget);
  out.family("sup_appserver_requests_waiting", "gauge",
             "Requests waiting: for room in the body budget (budget), or read whole and waiting for a worker "
             "(worker).");
  out.sample("sup_appserver_requests_waiting", "for=\"budget\"", now.http.waitingForBudget);
  out.sample("sup_appserver_requests_waiting", "for=\"worker\"", now.http.waitingForWorker);
  out.family("sup_appserver_requests_running", "gauge", "Requests a worker runs now.");
  out.sample("sup_appserver_requests_running", "", now.http.running);

  out.family("sup_appserver_database_connections", "gauge",
             "Connections of the database pool: idle (made and free) or leased (held by a request).");
  out.sample("sup_appserver_database_connections", "state=\"idle\"", now.pool.idle);
  out.sample("sup_appserver_database_connections", "state=\"leased\"", now.pool.leased);
  out.family("sup_appserver_database_connections_max", "gauge", "Connections the pool may hold (workers).");
  out.sample("sup_appserver_database_connections_max", "", now.poolSize);
  out.family("sup_appserver_database_waiting", "gauge", "Requests waiting for a database connection.");
  out.sample("sup_appserver_database_waiting", "", now.pool.waiting);
  // These totals come from the pool's state in the snapshot; record() has no part in them.
  out.family("sup_appserver_database_errors_total", "counter",
             "Database failures: a connection that could not be made (connect), one found broken (lost), "
             "a statement cut at the database timeout (timeout).");
  out.sample("sup_appserver_database_errors_total", "kind=\"connect\"", now.pool.connectFailures);
  out.sample("sup_appserver_database_errors_total", "kind=\"lost\"", now.pool.lost);
  out.sample("sup_appserver_database_errors_total", "kind=\"timeout\"", now.pool.interrupted);
  return out.take();
}

}  // namespace appserver
