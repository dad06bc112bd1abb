// GET /metrics over real HTTP: the text reads as Prometheus' exposition format (by a parser
// of our own that checks every line, and by the Prometheus project's Python client), the
// counters grow with the requests, the gauges tell what is held while an upload is under way,
// and the route asks for the token unless the setting says otherwise.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "server/Metrics.h"
#include "tests/server/support/QuotationText.h"
#include "tests/server/support/TestServer.h"

namespace appserver::test {
namespace {

using nlohmann::json;

// One scrape as read: each sample by its name and labels as written ("name{a=\"b\"}"), and
// each family's type. Lines that break the format fail the test that read them.
struct Scrape {
  std::map<std::string, double> samples;
  std::map<std::string, std::string> types;
  double at(const std::string& series) const {
    const auto found = samples.find(series);
    return found == samples.end() ? -1 : found->second;
  }
};

Scrape readExposition(const std::string& text) {
  Scrape scrape;
  const std::regex name(R"([a-zA-Z_:][a-zA-Z0-9_:]*)");
  const std::regex help(R"(# HELP ([a-zA-Z_:][a-zA-Z0-9_:]*) \S.*)");
  const std::regex type(R"(# TYPE ([a-zA-Z_:][a-zA-Z0-9_:]*) (counter|gauge|histogram|summary|untyped))");
  const std::regex label(R"(([a-zA-Z_][a-zA-Z0-9_]*)="((?:[^"\\\n]|\\[\\"n])*)\"(,|$))");
  const std::regex sample(R"(([a-zA-Z_:][a-zA-Z0-9_:]*)(\{(.*)\})? (\S+))");
  std::set<std::string> helped;
  std::string family;
  std::istringstream lines(text);
  EXPECT_TRUE(text.empty() || text.back() == '\n');
  for (std::string line; std::getline(lines, line);) {
    SCOPED_TRACE(line);
    std::smatch match;
    if (std::regex_match(line, match, help)) {
      EXPECT_TRUE(helped.insert(match[1]).second) << "a second HELP";
      family = match[1];
      continue;
    }
    if (std::regex_match(line, match, type)) {
      EXPECT_EQ(match[1], family) << "TYPE without its HELP before it";
      EXPECT_TRUE(scrape.types.emplace(match[1], match[2]).second) << "a second TYPE";
      continue;
    }
    if (!std::regex_match(line, match, sample)) {
      ADD_FAILURE() << "neither a sample nor HELP or TYPE";
      continue;
    }
    const std::string sampleName = match[1];
    const std::string& familyType = scrape.types[family];
    std::string own = sampleName;
    if (familyType == "histogram") {
      for (const char* suffix : {"_bucket", "_sum", "_count"})
        if (own.size() > std::strlen(suffix) && own.ends_with(suffix)) own.resize(own.size() - std::strlen(suffix));
    }
    EXPECT_EQ(own, family) << "a sample outside its family";
    if (familyType == "counter") {
      EXPECT_TRUE(sampleName.ends_with("_total"));
    }
    const std::string labels = match[3];
    for (auto at = labels.cbegin(); at != labels.cend();) {
      std::smatch one;
      if (!std::regex_search(at, labels.cend(), one, label, std::regex_constants::match_continuous)) {
        ADD_FAILURE() << "a label that does not read";
        break;
      }
      at = one[0].second;
    }
    double value = 0;
    const std::string valueText = match[4];
    EXPECT_TRUE(valueText == "+Inf" || std::sscanf(valueText.c_str(), "%lf", &value) == 1) << "a value";
    EXPECT_TRUE(scrape.samples.emplace(match[1].str() + match[2].str(), value).second) << "a series twice";
  }
  return scrape;
}

HttpAnswer scrape(RpcClient& client) { return client.post("", "/metrics", "GET"); }

// Waits (up to 30 s of scrapes) until a series has the value; gives the last scrape.
Scrape scrapeUntil(RpcClient& client, const std::string& series, double value) {
  Scrape last;
  for (int attempt = 0; attempt < 3000; ++attempt) {
    last = readExposition(scrape(client).body);
    if (last.at(series) == value) return last;
    usleep(10000);
  }
  return last;
}

constexpr const char* kImports =
    R"(sup_appserver_requests_total{method="Sup03300.rdmImportPedCol.ImportarPedCol",outcome="ok"})";
constexpr const char* kImportCount =
    R"(sup_appserver_request_duration_seconds_count{method="Sup03300.rdmImportPedCol.ImportarPedCol"})";

TEST(Metrics, ReadAsTheExpositionFormatAndCountTheRequests) {
  TestDatabase database(Engine::Sqlite);
  Settings settings = testSettings(database.location(), 3);
  settings.token = "metrics-token-1";
  InProcessServer server(settings);
  RpcClient client(server.url());
  EXPECT_EQ(scrape(client).status, 401);  // the token, like /rpc
  client.setBearer("metrics-token-1");

  const HttpAnswer first = scrape(client);
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(first.headers.at("content-type"), "text/plain; version=0.0.4; charset=utf-8");
  const Scrape before = readExposition(first.body);
  for (const auto& [family, type] :
       std::map<std::string, std::string>{{"sup_appserver_requests_total", "counter"},
                                          {"sup_appserver_request_duration_seconds", "histogram"},
                                          {"sup_appserver_request_body_bytes_total", "counter"},
                                          {"sup_appserver_response_body_bytes_total", "counter"},
                                          {"sup_appserver_body_budget_used_bytes", "gauge"},
                                          {"sup_appserver_requests_waiting", "gauge"},
                                          {"sup_appserver_database_connections", "gauge"},
                                          {"sup_appserver_database_waiting", "gauge"},
                                          {"sup_appserver_database_errors_total", "counter"}}) {
    EXPECT_EQ(before.types.count(family) ? before.types.at(family) : "missing", type) << family;
  }
  EXPECT_EQ(before.at("sup_appserver_database_connections_max"), 3);
  EXPECT_EQ(before.at("sup_appserver_body_budget_bytes"), static_cast<double>(settings.bodyBudgetBytes));
  EXPECT_EQ(before.at(R"(sup_appserver_requests_total{method="GET /metrics",outcome="http 401"})"), 1);

  TestQuotation q;
  const std::string wire = q.wire();
  EXPECT_TRUE(marksOf(client.importQuotation("0001", wire)).empty());
  // A method the server does not host is counted as "other", whatever it is called.
  EXPECT_EQ(client.call("Nada.\"}\nfalso", json::array())["error"]["code"], -32601);
  const Scrape after = readExposition(scrape(client).body);
  EXPECT_EQ(after.at(kImports), 1);
  EXPECT_EQ(after.at(kImportCount), 1);
  EXPECT_EQ(
      after.at(
          R"(sup_appserver_request_duration_seconds_bucket{method="Sup03300.rdmImportPedCol.ImportarPedCol",le="+Inf"})"),
      1);
  EXPECT_EQ(after.at(R"(sup_appserver_requests_total{method="other",outcome="error -32601"})"), 1);
  EXPECT_GE(after.at("sup_appserver_request_body_bytes_total") - before.at("sup_appserver_request_body_bytes_total"),
            static_cast<double>(wire.size()));
  EXPECT_GT(after.at("sup_appserver_response_body_bytes_total"), before.at("sup_appserver_response_body_bytes_total"));
  EXPECT_EQ(after.at(R"(sup_appserver_requests_total{method="GET /metrics",outcome="ok"})"), 1);
  // The import's connection is back in the pool.
  EXPECT_EQ(after.at(R"(sup_appserver_database_connections{state="leased"})"), 0);
  EXPECT_GE(after.at(R"(sup_appserver_database_connections{state="idle"})"), 1);
  // The buckets add up: each at least the one below it, the last one all of them.
  double below = 0;
  for (double bound : Metrics::kBuckets) {
    char series[256];
    std::snprintf(
        series, sizeof series,
        R"(sup_appserver_request_duration_seconds_bucket{method="Sup03300.rdmImportPedCol.ImportarPedCol",le="%.17g"})",
        bound);
    EXPECT_GE(after.at(series), below) << series;
    below = after.at(series);
  }
  EXPECT_LE(below, 1);

  EXPECT_TRUE(marksOf(client.importQuotation("0001", wire)).empty());
  EXPECT_EQ(readExposition(scrape(client).body).at(kImports), 2);
}

// The Prometheus project's own parser reads the scrape: its families by name and type.
TEST(Metrics, ThePrometheusClientParserReadsThem) {
  TestDatabase database(Engine::Sqlite);
  Settings settings = testSettings(database.location());
  InProcessServer server(settings);
  RpcClient client(server.url());
  TestQuotation q;
  EXPECT_TRUE(marksOf(client.importQuotation("0001", q.wire())).empty());
  TempFolder folder;
  const std::filesystem::path text = folder.path() / "metrics.txt";
  std::ofstream(text) << scrape(client).body;
  const std::string command =
      "/usr/bin/python3 -c 'import sys\nfrom prometheus_client.parser import text_string_to_metric_families as f\n"
      "for m in f(open(sys.argv[1]).read()):\n  print(m.name, m.type, len(m.samples))' " +
      text.string() + " 2>&1";
  std::FILE* python = ::popen(command.c_str(), "r");
  ASSERT_NE(python, nullptr);
  std::string read;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, python)) > 0;) read.append(buffer, n);
  ASSERT_EQ(::pclose(python), 0) << read;
  read.insert(0, "\n");
  // The client names a counter's family without its _total.
  for (const char* family : {"sup_appserver_requests counter", "sup_appserver_request_duration_seconds histogram",
                             "sup_appserver_body_budget_used_bytes gauge", "sup_appserver_requests_waiting gauge",
                             "sup_appserver_database_connections gauge", "sup_appserver_database_errors counter"})
    EXPECT_NE(read.find(std::string("\n") + family + " "), std::string::npos) << family << "\n" << read;
}

// While an upload is under way its body holds the budget, and a request that does not fit
// waits; both go back once the client has gone. The setting lets a scraper in without the token.
TEST(Metrics, TellTheBudgetHeldAndTheRequestsWaiting) {
  TestDatabase database(Engine::Sqlite);
  Settings settings = testSettings(database.location());
  settings.token = "metrics-token-2";
  settings.metricsWithoutToken = true;
  settings.maxRequestBytes = 1 << 20;
  settings.bodyBudgetBytes = 1 << 20;
  InProcessServer server(settings);
  RpcClient scraper(server.url());
  ASSERT_EQ(scrape(scraper).status, 200);

  const size_t declared = 600000;
  const std::string head =
      "POST /rpc HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer metrics-token-2\r\n"
      "Content-Type: application/json\r\nContent-Length: " +
      std::to_string(declared) + "\r\n\r\n";
  const int holding = openSocket(server.port());
  ASSERT_GE(holding, 0);
  const std::string part = head + std::string(1000, ' ');
  ASSERT_EQ(::send(holding, part.data(), part.size(), MSG_NOSIGNAL), static_cast<ssize_t>(part.size()));
  EXPECT_EQ(
      scrapeUntil(scraper, "sup_appserver_body_budget_used_bytes", declared).at("sup_appserver_body_budget_used_bytes"),
      declared);

  const int waiting = openSocket(server.port());
  ASSERT_GE(waiting, 0);
  ASSERT_EQ(::send(waiting, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
  const Scrape held = scrapeUntil(scraper, R"(sup_appserver_requests_waiting{for="budget"})", 1);
  EXPECT_EQ(held.at(R"(sup_appserver_requests_waiting{for="budget"})"), 1);
  EXPECT_EQ(held.at("sup_appserver_body_budget_used_bytes"), declared);
  EXPECT_EQ(held.at("sup_appserver_connections_open"), 3);

  ::close(holding);  // its budget goes to the one that waited
  const Scrape moved = scrapeUntil(scraper, R"(sup_appserver_requests_waiting{for="budget"})", 0);
  EXPECT_EQ(moved.at(R"(sup_appserver_requests_waiting{for="budget"})"), 0);
  EXPECT_EQ(moved.at("sup_appserver_body_budget_used_bytes"), declared);
  ::close(waiting);
  EXPECT_EQ(scrapeUntil(scraper, "sup_appserver_body_budget_used_bytes", 0).at("sup_appserver_body_budget_used_bytes"),
            0);
}

}  // namespace
}  // namespace appserver::test
