// appserver_bench: latency (median, 99th percentile) and throughput of ImportarPedCol over
// HTTP for quotations of 100 and 10,000 items from 1, 4 and 16 clients, on SQLite and on
// PostgreSQL, and the floor: the same calls made on the import service in-process, without
// HTTP and JSON. Every quotation is a new one (its own validity), so each call parses,
// checks and stores the whole quotation. Then requests of about 16 MB of each shape (items,
// terms, notes), and the server's memory (bin/sup-appserver as a process of its own) at
// rest, at the peak of a burst of 16 MB requests and after it.
//
//   build/release/bin/appserver_bench [--quick | --small | --large | --large-only | --large-floor | --burst]
//   (--small: the quick calls of 100 and 10,000 items only)
//   (--large: the 16 MB requests and the burst only; --large-only [sqlite|postgresql]: the 16 MB
//   requests only; --large-floor [sqlite|postgresql]: their floor only, e.g. under perf; --burst:
//   the burst only; --path ENGINE ITEMS CLIENTS PATH [CALLS]: one path alone, e.g. under perf).
//   BENCH_LOG=FILE keeps the in-process server's request log there.
//   BENCH_TIME=1 runs the burst's server under /usr/bin/time -v and prints its maximum resident
//   set size as well; the server's settings come from the environment (SUP_APPSERVER_WORKERS,
//   SUP_APPSERVER_BODY_BUDGET_BYTES, ...), the defaults when it sets none.
//
// Beside both, the store: the quotation's header and item rows inserted alone, as the service
// inserts them (one prepared statement in one transaction; COPY), the keys and triggers of the
// schema in place: the physical floor of an import. The three paths alternate, a call of each
// in turn, so that they store into tables of the same size.
//
// PostgreSQL: a throw-away server started with tests/support/postgres/pgtest.sh (as root it
// runs as the user postgres), stopped at the end.

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "conversion/layout/QuotationLayout.h"
#include "server/ImportService.h"
#include "server/QuotationReading.h"
#include "server/Stamps.h"
#include "tests/server/support/QuotationText.h"
#include "tests/server/support/TestServer.h"

namespace {

using namespace appserver;
using namespace appserver::test;
using Clock = std::chrono::steady_clock;

// Summary of one run. The latencies are in milliseconds, while perSecond is calls over the
// wall-clock time of the whole run, so it reflects calls made in parallel.
struct Figures {
  double medianMs = 0, p99Ms = 0, perSecond = 0;
  size_t calls = 0;
};

// Takes the list by value, so the sort leaves the caller's order alone. The list must hold at
// least one latency, because both figures index into it. For an even count the median is the upper
// of the two middle values: of 320 latencies, index 160.
Figures figures(std::vector<double> latencies, double seconds) {
  std::sort(latencies.begin(), latencies.end());
  Figures f;
  f.calls = latencies.size();
  f.medianMs = latencies[latencies.size() / 2];
  // The index is truncated: 320 latencies give 316.8, so index 316, and 32 give 31.68, so index
  // 31, the largest. The minimum keeps the index inside the list.
  f.p99Ms = latencies[std::min(latencies.size() - 1, static_cast<size_t>(latencies.size() * 0.99))];
  f.perSecond = static_cast<double>(latencies.size()) / seconds;
  return f;
}

// Counts up through the whole process, so the floor and HTTP runs, which share one database, do
// not send the same quotation twice.
std::atomic<int> nextOffset{0};

// One path of a configuration: for each client (on the client's own thread, before the
// clock starts), its calls, the j-th of which stores the client's j-th quotation; true when
// it was stored without rows.
using Call = std::function<bool(int j)>;
using MakeCalls = std::function<Call(int client)>;

// `clients` threads, `perClient` rounds. In each round every client makes one call on each
// path in turn, all clients at once, and the next path starts when every call has ended: each
// path meets the tables at the same size. (The item table's index on the product grows with
// every import, and an import's cost with it: run one path after another, the last one
// would store into tables several times as large as the first one did.)
std::vector<Figures> runPaths(int clients, int perClient, const std::vector<MakeCalls>& paths) {
  const size_t count = paths.size();
  std::vector<Clock::time_point> marks(2 * count * static_cast<size_t>(perClient) + 1);
  size_t mark = 0;
  // The first arrival of each call starts its clock, the second stops it.
  std::barrier sync(clients, [&]() noexcept { marks[mark++] = Clock::now(); });
  std::vector<std::vector<std::vector<double>>> latencies(
      count, std::vector<std::vector<double>>(static_cast<size_t>(clients)));
  std::vector<std::atomic<int>> failures(count);
  std::vector<std::thread> threads;
  for (int k = 0; k < clients; ++k) {
    threads.emplace_back([&, k] {
      std::vector<Call> calls;
      for (const MakeCalls& path : paths) calls.push_back(path(k));
      for (int j = 0; j < perClient; ++j) {
        for (size_t p = 0; p < count; ++p) {
          sync.arrive_and_wait();
          const auto begun = Clock::now();
          if (!calls[p](j)) ++failures[p];
          latencies[p][static_cast<size_t>(k)].push_back(
              std::chrono::duration<double, std::milli>(Clock::now() - begun).count());
          sync.arrive_and_wait();
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  std::vector<Figures> result;
  for (size_t p = 0; p < count; ++p) {
    double seconds = 0;
    for (int j = 0; j < perClient; ++j) {
      const size_t at = 2 * (static_cast<size_t>(j) * count + p);
      seconds += std::chrono::duration<double>(marks[at + 1] - marks[at]).count();
    }
    if (failures[p]) std::printf("  (%d calls failed or answered rows)\n", failures[p].load());
    std::vector<double> all;
    for (auto& l : latencies[p]) all.insert(all.end(), l.begin(), l.end());
    result.push_back(figures(all, seconds));
  }
  return result;
}

// Each client's quotations as the service is given them, each a new one (its own validity).
std::shared_ptr<std::vector<std::vector<std::string>>> wireTexts(int clients, int perClient, int items) {
  auto texts = std::make_shared<std::vector<std::vector<std::string>>>(static_cast<size_t>(clients));
  for (auto& list : *texts)
    for (int j = 0; j < perClient; ++j) list.push_back(generatedQuotation(items, nextOffset++).wire());
  return texts;
}

// The import service in-process: no HTTP, no JSON.
MakeCalls servicePath(ImportService& service, int clients, int perClient, int items) {
  auto texts = wireTexts(clients, perClient, items);
  return [texts, &service](int k) -> Call {
    return [texts, k, &service](int j) {
      return service.importQuotation("0001", (*texts)[static_cast<size_t>(k)][static_cast<size_t>(j)], "N")
          .rows.empty();
    };
  };
}

// The import service over HTTP: a client (a kept-alive connection) per thread.
MakeCalls httpPath(const std::string& url, int clients, int perClient, int items) {
  auto texts = wireTexts(clients, perClient, items);
  return [texts, url](int k) -> Call {
    auto client = std::make_shared<RpcClient>(url);
    return [texts, k, client](int j) {
      return marksOf(client->importQuotation("0001", (*texts)[static_cast<size_t>(k)][static_cast<size_t>(j)], "N"))
          .empty();
    };
  };
}

// The physical floor of storing a quotation: its header and its item rows inserted as the
// service inserts them (one prepared statement in one transaction on SQLite, COPY on
// PostgreSQL), with every key and trigger of the schema in place, and nothing else: no HTTP, no
// JSON, no reading of the text (parsed before the clock starts), no checks. Each client on a
// connection of its own.
bool storeQuotation(db::Connection& c, const Quotation& q) {
  const bool pg = c.dialect() == db::Dialect::Postgres;
  db::Transaction transaction(c);
  const db::Rows inserted = c.query(
      std::string("INSERT INTO COTACAOFORN (") + (pg ? "NRCOTACAO, " : "") +
          "CDFILIAL, CDFORNECED, CDREGIAO, CDOPERADOR, DTINIVALCOT, DTFINVALCOT, IDPLANILHA, DSHASHTEXTO, "
          "DTIMPORTACAO, NRITENS) VALUES (" +
          (pg ? "nextval('SQ_COTACAOFORN'), " : "") + "?, ?, ?, ?, ?, ?, 'N', 'floor', ?, ?) RETURNING NRCOTACAO",
      {"0001", q.supplier, q.region, q.buyer, q.validFrom, q.validTo, nowUtc(), std::to_string(q.items.size())});
  const std::string number = inserted.at(0).at(0).value_or("");
  c.insertRows("ITCOTACAOFORN",
               {"NRCOTACAO", "NRITEM", "CDARVPROD", "CDMARCA", "QTITEM", "DTINIVALITEM", "DTFINVALITEM", "VRUNITARIO"},
               q.items.size(), [&](size_t i, std::vector<std::string>& values) {
                 const QuotationItem& item = q.items[i];
                 values[0] = number;
                 values[1] = std::to_string(i + 1);
                 values[2] = item.product;
                 values[3] = item.brand;
                 values[4] = item.quantity;
                 values[5] = item.validFrom;
                 values[6] = item.validTo;
                 values[7] = item.price;
               });
  transaction.commit();
  return true;
}

MakeCalls storePath(const db::Target& target, int clients, int perClient, int items) {
  auto quotations = std::make_shared<std::vector<std::vector<Quotation>>>(static_cast<size_t>(clients));
  for (auto& list : *quotations)
    for (int j = 0; j < perClient; ++j)
      list.push_back(*readQuotation(generatedQuotation(items, nextOffset++).bytes()).quotation);
  auto reported = std::make_shared<std::atomic<bool>>(false);
  return [quotations, reported, target](int k) -> Call {
    std::shared_ptr<db::Connection> connection = db::connect(target);
    return [quotations, reported, k, connection](int j) {
      try {
        return storeQuotation(*connection, (*quotations)[static_cast<size_t>(k)][static_cast<size_t>(j)]);
      } catch (const std::exception& e) {
        if (!reported->exchange(true)) std::printf("  (the floor's store failed: %s)\n", e.what());
        return false;
      }
    };
  };
}

void print(const char* engine, int items, int clients, const char* path, const Figures& f) {
  std::printf("%-10s %6d %7d  %-5s %5zu %10.2f %10.2f %12.1f\n", engine, items, clients, path, f.calls, f.medianMs,
              f.p99Ms, f.perSecond);
  // Shows each row as soon as its run ends, even when standard output is a file or a pipe.
  std::fflush(stdout);
}

struct Result {
  std::string engine;
  int items, clients;
  Figures http, floor, store;
};

std::vector<Result> benchEngine(Engine engine, bool quick) {
  std::vector<Result> results;
  TestDatabase database(engine, 10000);
  const unsigned workers = 16;
  InProcessServer server(testSettings(database.location(), workers));
  db::Target target = db::parseTarget(database.location());
  db::ConnectionPool pool([target] { return db::connect(target); }, workers);
  ImportService service(pool);

  for (int items : {100, 10000}) {
    for (int clients : {1, 4, 16}) {
      const int total = items == 100 ? (quick ? 64 : 320) : (quick ? 16 : 32);
      const int perClient = std::max(1, total / clients);
      Result r{engineName(engine), items, clients, {}, {}, {}};
      // The statistics a running server's autovacuum keeps (it analyses a table within a
      // minute of its growing): the bench's database is seconds old, and a connection that
      // planned the foreign keys' look-ups while the quotations' table was nearly empty kept
      // scanning it whole for every item row, the import twice as long on that connection.
      if (engine == Engine::Postgres) db::connect(target)->script("ANALYZE");
      const std::vector<Figures> f =
          runPaths(clients, perClient,
                   {storePath(target, clients, perClient, items), servicePath(service, clients, perClient, items),
                    httpPath(server.url(), clients, perClient, items)});
      r.store = f[0], r.floor = f[1], r.http = f[2];
      print(r.engine.c_str(), items, clients, "store", r.store);
      print(r.engine.c_str(), items, clients, "floor", r.floor);
      print(r.engine.c_str(), items, clients, "http", r.http);
      results.push_back(r);
    }
  }
  return results;
}

// One path of one configuration, `calls` times, for a profiler: nothing else runs meanwhile
// (`--path sqlite|postgresql ITEMS CLIENTS store|floor|http [CALLS]`).
void benchOnePath(Engine engine, int items, int clients, const std::string& path, int calls) {
  TestDatabase database(engine, 10000);
  const unsigned workers = 16;
  InProcessServer server(testSettings(database.location(), workers));
  db::Target target = db::parseTarget(database.location());
  db::ConnectionPool pool([target] { return db::connect(target); }, workers);
  ImportService service(pool);
  const int perClient = std::max(1, calls / clients);
  const MakeCalls chosen = path == "store"   ? storePath(target, clients, perClient, items)
                           : path == "floor" ? servicePath(service, clients, perClient, items)
                                             : httpPath(server.url(), clients, perClient, items);
  print(engineName(engine), items, clients, path.c_str(), runPaths(clients, perClient, {chosen})[0]);
}

// A quotation whose request body is just under `bodyBytes`, made of one kind of line up to
// its bound (server/QuotationReading.h), the rest item lines: items alone (over the 10,000
// registered products, again and again); terms at their bound of 1,000 lines; notes at their
// bound of 100,000 lines. `lines` is the number of lines of the shape.
enum class Shape { Items, Terms, Notes };
const char* shapeName(Shape shape) {
  return shape == Shape::Items ? "items" : shape == Shape::Terms ? "terms" : "notes";
}

std::string largeQuotation(Shape shape, size_t bodyBytes, int offset, size_t& lines) {
  TestQuotation q = generatedQuotation(1, offset);
  q.notes.clear();
  std::string bytes = q.bytes();
  const std::string confirm = "\r\n" + quotation::confirmLine() + "\r\n";
  auto wireSize = [](const std::string& text) { return nlohmann::json(cp1252Wire(text)).dump().size(); };
  const TestItem& first = q.items[0];
  auto itemLine = [&](size_t i) {
    char code[16];
    std::snprintf(code, sizeof code, "P%07zu", i % 10000 + 1);
    return quotation::itemLine(
        {code, "PRODUTO GERADO", "00012", "FIXAFORTE", "1,000", first.validFrom, first.validTo, "1.234,50000"});
  };
  const std::string sample = shape == Shape::Items   ? itemLine(0)
                             : shape == Shape::Terms ? quotation::termLine("90", "10,00")
                                                     : quotation::noteLine("PRAZO DE ENTREGA DE 10 DIAS UTEIS");
  const size_t bound = shape == Shape::Items ? kMaxItems : shape == Shape::Terms ? kMaxTermLines : kMaxNoteLines;
  const size_t perLine = wireSize(sample + "\r\n") - 2, perItem = wireSize(itemLine(0) + "\r\n") - 2;
  size_t room = bodyBytes - wireSize(bytes) - 200;
  lines = std::min(room / perLine, bound - (shape == Shape::Terms ? 2 : shape == Shape::Items ? 1 : 0));
  room -= lines * perLine;
  std::string extra, items;
  for (size_t i = 0; i < lines; ++i) extra += (shape == Shape::Items ? itemLine(i) : sample) + "\r\n";
  if (shape != Shape::Items)
    for (size_t i = 0; i < room / perItem; ++i) items += itemLine(i) + "\r\n";
  if (shape == Shape::Terms) {
    // After the supplier's own terms, before the item lines.
    const std::string afterTerms = "\r\n" + quotation::termLine("60", "50,00") + "\r\n";
    bytes.insert(bytes.find(afterTerms) + afterTerms.size(), extra);
    bytes.insert(bytes.find(confirm) + 2, items);
  } else {
    bytes.insert(bytes.find(confirm) + 2, items + extra);
  }
  return cp1252Wire(bytes);
}

void benchLargeRequests(Engine engine, bool floorOnly) {
  TestDatabase database(engine, 10000);
  Settings settings = testSettings(database.location(), 4);
  InProcessServer server(settings);
  db::Target target = db::parseTarget(database.location());
  db::ConnectionPool pool([target] { return db::connect(target); }, 1);
  ImportService service(pool);
  // One small quotation on each path first, so that neither figure holds the opening of its
  // database connection and the preparing of its statements.
  service.importQuotation("0001", generatedQuotation(100, nextOffset++).wire(), "N");
  RpcClient(server.url()).importQuotation("0001", generatedQuotation(100, nextOffset++).wire(), "N");
  // Three calls on each path, alternated so that both see the same moments of a shared
  // machine; each call stores a quotation of its own. The figures are the medians.
  constexpr int kSamples = 3;
  auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  for (Shape shape : {Shape::Items, Shape::Terms, Shape::Notes}) {
    size_t lines = 0;
    std::vector<double> floorMs, httpMs;
    bool floorClean = true, httpClean = true;
    for (int sample = 0; sample < kSamples; ++sample) {
      const std::string floorText = largeQuotation(shape, settings.maxRequestBytes, nextOffset++, lines);
      auto begun = Clock::now();
      floorClean = service.importQuotation("0001", floorText, "N").rows.empty() && floorClean;
      floorMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begun).count());
      if (floorOnly) continue;
      const std::string httpText = largeQuotation(shape, settings.maxRequestBytes, nextOffset++, lines);
      RpcClient client(server.url());
      client.setTimeoutSeconds(600);
      // The request's JSON is made before the clock starts, as the floor's text is: what is
      // timed is the service's part (HTTP, its reading of the JSON, the import), not the
      // encoding of this test client (some 0.1 s for 16 MB).
      const std::string body = nlohmann::json{{"jsonrpc", "2.0"},
                                              {"id", 1},
                                              {"method", "Sup03300.rdmImportPedCol.ImportarPedCol"},
                                              {"params", {"0001", httpText, "N"}}}
                                   .dump();
      begun = Clock::now();
      const HttpAnswer answer = client.post(body);
      const nlohmann::json reply = answer.status == 200 ? answer.json() : nlohmann::json::object();
      httpClean = reply.contains("result") && marksOf(reply["result"]).empty() && httpClean;
      httpMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begun).count());
    }
    if (floorOnly) {
      std::printf("%-10s 16 MB of %-5s (%7zu lines)  floor %8.0f ms%s\n", engineName(engine), shapeName(shape), lines,
                  median(floorMs), floorClean ? "" : "  NOT STORED");
      std::fflush(stdout);
      continue;
    }
    std::printf("%-10s 16 MB of %-5s (%7zu lines)  floor %8.0f ms  http %8.0f ms  (%.2f)%s\n", engineName(engine),
                shapeName(shape), lines, median(floorMs), median(httpMs), median(httpMs) / median(floorMs),
                floorClean && httpClean ? "" : "  NOT STORED");
    std::fflush(stdout);
  }
}

// Reads a field in kB of another process. The value follows the colon after blanks, which stol
// skips, and it stops before the unit. Returns -1 if the process or the field is not there.
long statusKb(int pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

// `clients` requests of 16 MB at once against bin/sup-appserver with its defaults (workers:
// one per processor; the body budget).
void benchBurst(int clients) {
  TestDatabase database(Engine::Sqlite, 10000);
  const bool timed = std::getenv("BENCH_TIME") != nullptr;
  ServerProcess server({"--database", database.location()}, {},
                       timed ? std::vector<std::string>{"/usr/bin/time", "-v"} : std::vector<std::string>{});
  const std::string url = server.url();
  // Under time(1) the server is its child.
  int serverPid = server.pid();
  if (timed) {
    std::ifstream children("/proc/" + std::to_string(server.pid()) + "/task/" + std::to_string(server.pid()) +
                           "/children");
    children >> serverPid;
  }
  size_t lines = 0;
  const std::string text = largeQuotation(Shape::Notes, 16u << 20, nextOffset++, lines);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const long atRest = statusKb(serverPid, "VmRSS");
  std::atomic<int> answered{0};
  std::mutex mutex;
  std::string firstFailure;
  auto report = [&](const std::string& what) {
    std::lock_guard lock(mutex);
    if (firstFailure.empty()) firstFailure = what;
  };
  const auto begun = Clock::now();
  std::vector<std::thread> threads;
  for (int k = 0; k < clients; ++k) {
    threads.emplace_back([&] {
      try {
        RpcClient client(url);
        client.setTimeoutSeconds(600);
        const nlohmann::json answer = client.importQuotation("0001", text, "N");
        if (marksOf(answer).empty())
          ++answered;
        else
          report(answer.dump().substr(0, 200));
      } catch (const std::exception& e) {
        report(e.what());
      }
    });
  }
  for (auto& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - begun).count();
  const long peak = statusKb(serverPid, "VmHWM");
  // The server gives the burst's memory back three seconds after its last body.
  std::this_thread::sleep_for(std::chrono::seconds(4));
  const long after = statusKb(serverPid, "VmRSS");
  std::printf(
      "burst of %2d x 16 MB, %s workers: %2d stored in %5.1f s; RSS at rest %4ld MB, peak %5ld MB, after %4ld MB\n",
      clients,
      std::getenv("SUP_APPSERVER_WORKERS") ? std::getenv("SUP_APPSERVER_WORKERS")
                                           : std::to_string(std::max(2u, std::thread::hardware_concurrency())).c_str(),
      answered.load(), seconds, atRest / 1024, peak / 1024, after / 1024);
  if (!firstFailure.empty()) std::printf("  first failure: %s\n", firstFailure.c_str());
  ::kill(serverPid, SIGTERM);
  server.wait();
  if (timed) {
    const std::string errors = server.errorOutput();
    const size_t at = errors.find("Maximum resident set size");
    if (at != std::string::npos)
      std::printf("  /usr/bin/time -v: %s\n", errors.substr(at, errors.find('\n', at) - at).c_str());
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && (std::string(argv[1]) == "--quick" || std::string(argv[1]) == "--small");
  const bool smallOnly = argc > 1 && std::string(argv[1]) == "--small";
  const std::string state = std::string(SUP_BINARY_DIR) + "/pgtest";
  const std::string script = std::string(SUP_SOURCE_DIR) + "/tests/support/postgres/pgtest.sh";
  if (std::system(("bash " + script + " start " + state + " >/dev/null").c_str()) != 0) {
    std::fprintf(stderr, "appserver_bench: cannot start the PostgreSQL server\n");
    return 1;
  }
  // The server's request log would be most of the output (BENCH_LOG names a file for it); the
  // figures go to standard output.
  if (!std::freopen(std::getenv("BENCH_LOG") ? std::getenv("BENCH_LOG") : "/dev/null", "w", stderr)) return 1;

  // On a shared machine the figures of one run are compared with each other, not across runs.
  if (std::ifstream loadavg("/proc/loadavg"); loadavg) {
    double one = 0, five = 0, fifteen = 0;
    loadavg >> one >> five >> fifteen;
    std::printf("load average %.2f %.2f %.2f\n", one, five, fifteen);
  }
  std::printf("%-10s %6s %7s  %-5s %5s %10s %10s %12s\n", "engine", "items", "clients", "path", "calls", "median ms",
              "p99 ms", "quotations/s");
  const std::string mode = argc > 1 ? argv[1] : "";
  if ((mode == "--large-floor" || mode == "--large-only") && argc > 1) {
    const std::string only = argc > 2 ? argv[2] : "";  // "sqlite" or "postgresql": that engine only
    for (Engine engine : {Engine::Sqlite, Engine::Postgres})
      if (only.empty() || only == (engine == Engine::Sqlite ? "sqlite" : "postgresql"))
        benchLargeRequests(engine, mode == "--large-floor");
    std::system(("bash " + script + " stop " + state + " >/dev/null").c_str());
    return 0;
  }
  if (mode == "--path" && argc > 5) {
    benchOnePath(std::string(argv[2]) == "postgresql" ? Engine::Postgres : Engine::Sqlite, std::atoi(argv[3]),
                 std::atoi(argv[4]), argv[5], argc > 6 ? std::atoi(argv[6]) : 64);
    std::system(("bash " + script + " stop " + state + " >/dev/null").c_str());
    return 0;
  }
  if (argc > 1 && std::string(argv[1]) == "--burst") {
    for (int clients : {15, 64}) benchBurst(clients);
    std::system(("bash " + script + " stop " + state + " >/dev/null").c_str());
    return 0;
  }
  std::vector<Result> all;
  const bool onlyLarge = argc > 1 && std::string(argv[1]) == "--large";
  if (!onlyLarge) {
    for (Engine engine : {Engine::Sqlite, Engine::Postgres}) {
      auto results = benchEngine(engine, quick);
      all.insert(all.end(), results.begin(), results.end());
    }
  }
  if (!smallOnly) {
    std::printf(
        "\nRequests of about 16 MB, one at a time, medians of 3 (http against floor in brackets; goal: 2 s, 1.5):\n");
    for (Engine engine : {Engine::Sqlite, Engine::Postgres}) benchLargeRequests(engine, false);
    std::printf("\nMemory of bin/sup-appserver in a burst (body budget 64 MiB by default):\n");
    for (int clients : {15, 64}) benchBurst(clients);
  }
  std::system(("bash " + script + " stop " + state + " >/dev/null").c_str());
  if (onlyLarge) return 0;

  std::printf("\n10,000 items, medians against the store's, the rows inserted alone (goal: http at most 2):\n");
  for (const Result& r : all)
    if (r.items == 10000)
      std::printf("  %-10s %2d clients: service in-process %.2f, http %.2f\n", r.engine.c_str(), r.clients,
                  r.floor.medianMs / r.store.medianMs, r.http.medianMs / r.store.medianMs);
  std::printf(
      "\nThroughput of 16 clients against 1: http, the service in-process and the store (goal: http at least the "
      "store's):\n");
  for (const std::string engine : {"SQLite", "PostgreSQL"}) {
    for (int items : {100, 10000}) {
      const Result* one = nullptr;
      const Result* sixteen = nullptr;
      for (const Result& r : all) {
        if (r.engine != engine || r.items != items) continue;
        if (r.clients == 1) one = &r;
        if (r.clients == 16) sixteen = &r;
      }
      if (!one || !sixteen) continue;
      std::printf("  %-10s %5d items: http %.1f, in-process %.1f, store %.1f\n", engine.c_str(), items,
                  sixteen->http.perSecond / one->http.perSecond, sixteen->floor.perSecond / one->floor.perSecond,
                  sixteen->store.perSecond / one->store.perSecond);
    }
  }
  return 0;
}
