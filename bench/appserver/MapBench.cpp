// quotation_map_bench: how long the quotation map takes for 20 suppliers x 10,000 products
// (200,000 offers; --size SUPPLIERSxPRODUCTS for another), on SQLite and PostgreSQL, with as
// many older quotations of the same suppliers stored beside them, which the map must not read.
// Medians of:
//   in-process  the service's two statements and packets, without HTTP
//   http        both calls over HTTP, the answers received whole (not read)
//   client      reading those two answers into data packets and building the map
//   end to end  what the buyer waits for: the screen's fetchMap (both calls through the
//               client's connection: HTTP, reading the answers) and the map built from them
//   compare     `sup-headless compare` of the same map as a program (start, screen, query,
//               the map printed to /dev/null), with its peak resident memory
//
//   build/release/bin/quotation_map_bench [--quick] [--size 50x50000] [--serve] [--burst N]
//
// --burst N: instead, N ItensMapaCotacao calls at once against bin/sup-appserver (a process of
// its own, its settings the defaults or the environment's, SUP_APPSERVER_ANSWER_BUDGET_BYTES
// ...) on SQLite, with the server's peak resident memory (as /usr/bin/time -v, which it runs
// under, gives it); --size 50x20000 makes an answer of 1,000,000 item rows.
//
// --serve keeps each engine's server up after its figures, until standard input closes, and
// prints the command to run against it (for a profile of sup-headless compare).
//
// PostgreSQL: a throw-away server started with tests/support/postgres/pgtest.sh, stopped at
// the end.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "map/model/Award.h"
#include "map/model/MapFetch.h"
#include "map/model/QuotationMap.h"
#include "map/orders/PurchaseOrders.h"
#include "platform/net/CheckResultServ.h"
#include "platform/net/JsonRpc.h"
#include "platform/net/NetConnection.h"
#include "server/ImportService.h"
#include "server/QuotationMapService.h"
#include "tests/server/support/QuotationText.h"
#include "tests/server/support/TestServer.h"

namespace {

using namespace appserver;
using namespace appserver::test;
using Clock = std::chrono::steady_clock;

int kSuppliers = 20;
int kProducts = 10000;

// Resident memory of this process in kB. The field is given with its colon, as in "VmRSS:", so
// that the number starts right after it; 0 if the field is not found.
long residentKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return 0;
}

// Supplier 0 is 000123, 5 is 000205 and 19 is 000219. The padding keeps six digits for indexes up
// to 99.
std::string supplierCode(int s) {
  return s == 0 ? "000123" : "0002" + std::string(s < 10 ? "0" : "") + std::to_string(s);
}

// Suppliers 000201 ... serving 012 and qualified for every generated product, in set-based
// statements; then one quotation per supplier valid in March 2024 (the map's) and one valid a
// year before (history).
void fill(const TestDatabase& database, db::ConnectionPool& pool) {
  {
    // The block ends the transaction and releases this connection before the imports start on the
    // pool's connections, which must see the committed suppliers.
    auto c = database.connect();
    db::Transaction transaction(*c);
    // Starts at 1: supplier 000123 is not inserted here, so the test database has to hold it
    // already.
    for (int s = 1; s < kSuppliers; ++s) {
      const std::string code = supplierCode(s);
      c->query(
          "INSERT INTO FORNECEDOR (CDFORNECED, NMRAZSOCFORN, NMFANTFORN, NRINSJURFORN, IDTPFRETFORN, "
          "IDTPFORPGTFO, CDFORMPGTO) VALUES (?, ?, ?, ?, 'C', 'V', '01')",
          {code, "FORNECEDOR " + code, "FORN " + code, "1000000000" + code});
      c->query("INSERT INTO REGIAOFORN (CDFORNECED, CDREGIAO) VALUES (?, '012')", {code});
      c->query(
          "INSERT INTO PRODFORN (CDFORNECED, CDARVPROD) SELECT ?, CDARVPROD FROM PRODUTO WHERE CDARVPROD LIKE 'P%'",
          {code});
    }
    transaction.commit();
    // Refreshes the planner's statistics after the bulk inserts, so that the queries are not
    // planned on those of a nearly empty table.
    c->script("ANALYZE");
  }
  ImportService service(pool);
  for (int s = 0; s < kSuppliers; ++s) {
    for (int offset : {60, 60 - 366}) {  // 1 March 2024, and a year before
      TestQuotation q = generatedQuotation(kProducts, offset);
      q.supplier = supplierCode(s);
      // Gives each supplier a single term of its own, from 28 for the first to 47 for the last,
      // for the whole amount.
      q.terms = {{std::to_string(28 + s), "100,00"}};
      for (size_t i = 0; i < q.items.size(); ++i) {
        char price[32];
        // Spreads the prices over suppliers and products. Supplier 3 and item 2 give 10 + 3 and 74
        // + 303, so "13,00377"; the padding to five digits keeps the decimals in place.
        std::snprintf(price, sizeof price, "%d,%05d", 10 + s % 7, static_cast<int>((i * 37 + s * 101) % 100000));
        q.items[i].price = price;
      }
      // A rejected quotation would leave the map with fewer offers than the heading promises, so
      // the engine's run is given up.
      if (!service.importQuotation("0001", q.wire(), "N").rows.empty())
        throw std::runtime_error("a generated quotation was not imported");
    }
  }
}

// The client's settings for sup-headless: the bench's database and server.
std::string writeClientSettings(const TestDatabase& database, int port) {
  const std::string path = std::string(SUP_BINARY_DIR) + "/quotation_map_bench.ini";
  std::ofstream ini(path, std::ios::trunc);
  const std::string& location = database.location();
  ini << "[database]\n";
  if (database.engine() == Engine::Sqlite) {
    ini << "driver=sqlite\npath=" << location.substr(std::string("sqlite:").size()) << "\n";
  } else {
    ini << "driver=postgres\n";
    std::string rest = location.substr(3);
    size_t at = 0;
    while (at < rest.size()) {
      const size_t end = std::min(rest.find(' ', at), rest.size());
      const std::string pair = rest.substr(at, end - at);
      const size_t equals = pair.find('=');
      if (equals != std::string::npos) {
        const std::string key = pair.substr(0, equals), value = pair.substr(equals + 1);
        ini << (key == "dbname" ? std::string("name") : key) << "=" << value << "\n";
      }
      at = end + 1;
    }
  }
  ini << "[server]\nhost=127.0.0.1\nport=" << port << "\n[host]\nmodules=" << SUP_BINARY_DIR << "/modules\n";
  return path;
}

struct ProgramRun {
  double ms = 0;
  long peakKb = 0;
  int exitCode = -1;
};

// sup-headless compare of the bench's map, its output thrown away: the wall time and the peak
// resident memory of that one process.
ProgramRun runCompare(const std::string& settings) {
  const std::string program = std::string(SUP_BINARY_DIR) + "/bin/sup-headless";
  std::vector<std::string> words{program, "compare", "--settings", settings, "--region", "012", "--date", "2024-03-15"};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  ProgramRun run;
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return run;
  }
  // The child's own peak, read while it runs: the rusage of a spawned child also counts this
  // process's memory, which the child shares until its exec.
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    std::ifstream proc("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(proc, line))
      if (line.rfind("VmHWM:", 0) == 0) run.peakKb = std::max(run.peakKb, std::stol(line.substr(6)));
    usleep(2000);
  }
  run.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Needs at least one value. The run counts used here, 3 and 9, are odd, so the result is the true
// middle value.
double medianMs(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool serving = false;
int burst = 0;

// `burst` item answers at once from bin/sup-appserver under /usr/bin/time -v.
void benchBurst(Engine engine) {
  TestDatabase database(engine, kProducts);
  const db::Target target = db::parseTarget(database.location());
  {
    db::ConnectionPool pool([target] { return db::connect(target); }, 4);
    fill(database, pool);
  }
  database.connect()->script(engine == Engine::Postgres ? "VACUUM ANALYZE" : "ANALYZE");
  ServerProcess server({"--database", database.location()}, {}, {"/usr/bin/time", "-v"});
  const std::string url = server.url();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const nlohmann::json call = {{"jsonrpc", "2.0"},
                               {"id", 1},
                               {"method", std::string(kQuotationMapObject) + ".ItensMapaCotacao"},
                               {"params", {"012", "", "2024-03-15"}}};
  std::atomic<int> answered{0};
  std::atomic<size_t> answerBytes{0};
  std::mutex mutex;
  std::string firstFailure;
  const auto begun = Clock::now();
  std::vector<std::thread> clients;
  for (int k = 0; k < burst; ++k) {
    clients.emplace_back([&] {
      try {
        RpcClient client(url);
        client.setTimeoutSeconds(600);
        const HttpAnswer answer = client.post(call.dump());
        if (answer.status == 200 && answer.body.find("\"result\"") != std::string::npos) {
          ++answered;
          answerBytes = answer.body.size();
          return;
        }
        std::lock_guard lock(mutex);
        if (firstFailure.empty()) firstFailure = answer.body.substr(0, 300);
      } catch (const std::exception& e) {
        std::lock_guard lock(mutex);
        if (firstFailure.empty()) firstFailure = e.what();
      }
    });
  }
  for (auto& c : clients) c.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - begun).count();
  // The server under time(1) is its child.
  int serverPid = 0;
  std::ifstream(std::string("/proc/") + std::to_string(server.pid()) + "/task/" + std::to_string(server.pid()) +
                "/children") >>
      serverPid;
  if (serverPid > 0) ::kill(serverPid, SIGTERM);
  server.wait();
  const std::string errors = server.errorOutput();
  const size_t at = errors.find("Maximum resident set size (kbytes): ");
  const long peakKb = at == std::string::npos ? -1 : std::stol(errors.substr(at + 36));
  std::printf("%-10s %d item answers of %zu rows (%.1f MB) at once: %d answered in %.1f s, server peak %ld MB\n",
              engineName(engine), burst, static_cast<size_t>(kSuppliers) * kProducts, answerBytes / 1e6,
              answered.load(), seconds, peakKb / 1024);
  if (!firstFailure.empty()) std::printf("  first failure: %s\n", firstFailure.c_str());
  std::fflush(stdout);
}

void benchEngine(Engine engine, bool quick) {
  TestDatabase database(engine, kProducts);
  const db::Target target = db::parseTarget(database.location());
  db::ConnectionPool pool([target] { return db::connect(target); }, 4);
  const auto filling = Clock::now();
  fill(database, pool);
  const double fillSeconds = std::chrono::duration<double>(Clock::now() - filling).count();
  // Statistics of the filled tables, and on PostgreSQL the new rows' visibility settled, so that
  // no background maintenance runs beside the measures.
  database.connect()->script(engine == Engine::Postgres ? "VACUUM ANALYZE" : "ANALYZE");

  QuotationMapService service(pool);
  const QuotationMapRequest request{"012", "", "2024-03-15"};
  const int runs = quick ? 3 : 9;
  std::vector<double> floor, http, building, whole;
  size_t rows = 0, bytes = 0, offers = 0;
  const long rssBefore = residentKb("VmRSS:");
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    long count = 0;
    const std::string body = service.quotations(request) + service.items(request, &count);
    floor.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    rows = static_cast<size_t>(count);
    bytes = body.size();
  }
  const long rssAfterFloor = residentKb("VmRSS:");
  // Room for the largest map the bench makes (50 x 50,000 is past half of the default budget):
  // the budget's own behaviour is what --burst measures.
  Settings serverSettings = testSettings(database.location(), 4);
  serverSettings.answerBudgetBytes = std::max(serverSettings.answerBudgetBytes, 4 * bytes);
  InProcessServer server(serverSettings);
  RpcClient client(server.url());
  const char* const methods[] = {"MapaCotacao", "ItensMapaCotacao"};
  // Both calls over HTTP, each answer's body received whole and left unread.
  std::string bodies[2];
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    for (int k = 0; k < 2; ++k) {
      const nlohmann::json call = {{"jsonrpc", "2.0"},
                                   {"id", 1},
                                   {"method", std::string(kQuotationMapObject) + "." + methods[k]},
                                   {"params", {"012", "", "2024-03-15"}}};
      bodies[k] = client.post(call.dump()).body;
    }
    http.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (bodies[1].find("\"result\"") == std::string::npos)
      throw std::runtime_error("the map failed: " + bodies[1].substr(0, 200));
  }
  // The client's part on those bodies: reading both answers into data packets and building
  // the map from them (equivalent prices and marks included), as the screen does after the
  // calls.
  for (int i = 0; i < runs; ++i) {
    // The bodies as the client receives them, with room past their end for the reader.
    std::string received[2];
    for (int k = 0; k < 2; ++k) {
      received[k].reserve(bodies[k].size() + 64);
      received[k].assign(bodies[k]);
    }
    const auto start = Clock::now();
    sup::PacketTable packets[2];
    for (int k = 0; k < 2; ++k)
      packets[k] = std::get<sup::PacketTable>(sup::jsonrpc::decodeTableAnswer(received[k], 1, 3).value);
    const quotationmap::QuotationMap map = quotationmap::buildMap(packets[0], packets[1], QDate(2024, 3, 15), 1.0);
    building.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  // What the buyer waits for: the screen's two calls through the client's connection and the
  // map built from their packets.
  sup::TNetConnection connection;
  connection.SetServerName(QString::fromLatin1(kQuotationMapObject));
  connection.SetHost(QStringLiteral("127.0.0.1"));
  connection.SetPort(server.port());
  connection.SetConnected(true);
  quotationmap::MapChoice choice;
  choice.region = QStringLiteral("012");
  choice.date = QDate(2024, 3, 15);
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    const quotationmap::QuotationMap map = quotationmap::fetchMap(connection, choice, 1.0);
    whole.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    offers = 0;
    for (const auto& row : map.rows)
      for (const auto& offer : row.offers) offers += offer.has_value();
  }
  // The award of that map: the proposal and its totals, then the approval of every awarded
  // line into orders through the orders' service (each run's orders cancelled before the next,
  // which frees their lines; the cancelling is not timed).
  std::vector<double> totalling, approving;
  size_t awarded = 0;
  {
    const quotationmap::QuotationMap map = quotationmap::fetchMap(connection, choice, 1.0);
    quotationmap::Award award;
    for (int i = 0; i < runs; ++i) {
      const auto start = Clock::now();
      award = quotationmap::proposeAward(map, map.date);
      const quotationmap::AwardTotals totals = quotationmap::awardTotals(map, award);
      totalling.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      awarded = static_cast<size_t>(totals.awardedLines);
    }
    sup::TNetConnection orders;
    orders.SetServerName(QString::fromLatin1(purchaseorders::kServerObject));
    orders.SetHost(QStringLiteral("127.0.0.1"));
    orders.SetPort(server.port());
    orders.SetConnected(true);
    purchaseorders::OrderClient orderClient(orders);
    for (int i = 0; i < std::min(runs, 3); ++i) {
      const auto start = Clock::now();
      const auto made =
          orderClient.approve(purchaseorders::newApprovalKey(), QStringLiteral("0001"), QString(), map, award);
      approving.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      for (const auto& order : made) orderClient.cancel(order.number, QString());
    }
  }
  // The command as a buyer's script runs it.
  const std::string settings = writeClientSettings(database, server.port());
  if (serving) {
    // For a profile of the command on the bench's data: the settings to pass it, then the
    // server stays up until standard input closes.
    std::printf("serving: sup-headless compare --settings %s --region 012 --date 2024-03-15\n", settings.c_str());
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
  }
  std::vector<double> compare;
  long comparePeakKb = 0;
  for (int i = 0; i < runs; ++i) {
    const ProgramRun run = runCompare(settings);
    if (run.exitCode != 0)
      throw std::runtime_error("sup-headless compare failed: exit code " + std::to_string(run.exitCode));
    compare.push_back(run.ms);
    comparePeakKb = std::max(comparePeakKb, run.peakKb);
  }
  std::printf(
      "%-10s  stored %d quotations (%.0f s)  rows %zu  answer %.1f MB  in-process %.0f ms  http %.0f ms  "
      "client %.0f ms  end to end %.0f ms (%zu offers)  rss %+ld MB  compare %.0f ms (%.1fx end to end, peak %ld MB)  "
      "award totals %.1f ms  approve %zu lines %.0f ms\n",
      engineName(engine), 2 * kSuppliers, fillSeconds, rows, bytes / 1e6, medianMs(floor), medianMs(http),
      medianMs(building), medianMs(whole), offers, (rssAfterFloor - rssBefore) / 1024, medianMs(compare),
      medianMs(compare) / medianMs(whole), comparePeakKb / 1024, medianMs(totalling), awarded, medianMs(approving));
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--quick") {
      quick = true;
    } else if (argument == "--serve") {
      serving = true;
    } else if (argument == "--burst" && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
      burst = std::atoi(argv[++i]);
    } else if (argument == "--size" && i + 1 < argc &&
               std::sscanf(argv[i + 1], "%dx%d", &kSuppliers, &kProducts) == 2 && kSuppliers > 0 && kSuppliers < 100 &&
               kProducts > 0) {
      ++i;
    } else {
      std::fprintf(stderr, "usage: quotation_map_bench [--quick] [--size SUPPLIERSxPRODUCTS] [--serve] [--burst N]\n");
      return 64;
    }
  }
  const std::string state = std::string(SUP_BINARY_DIR) + "/pgtest";
  const std::string script = std::string(SUP_SOURCE_DIR) + "/tests/support/postgres/pgtest.sh";
  if (std::system(("bash " + script + " start " + state + " >/dev/null").c_str()) != 0) {
    std::fprintf(stderr, "quotation_map_bench: cannot start the PostgreSQL server\n");
    return 1;
  }
  if (!std::freopen("/dev/null", "w", stderr)) return 1;
  if (burst > 0) {
    int status = 0;
    try {
      benchBurst(Engine::Sqlite);
    } catch (const std::exception& e) {
      std::printf("%s\n", e.what());
      status = 1;
    }
    std::system(("bash " + script + " stop " + state + " >/dev/null").c_str());
    return status;
  }
  std::printf("The quotation map of %d suppliers x %d products (medians; the answer holds every offer once)\n",
              kSuppliers, kProducts);
  int status = 0;
  for (Engine engine : {Engine::Sqlite, Engine::Postgres}) {
    try {
      benchEngine(engine, quick);
    } catch (const std::exception& e) {
      std::printf("%s: %s\n", engineName(engine), e.what());
      status = 1;
    }
  }
  std::system(("bash " + script + " stop " + state + " >/dev/null").c_str());
  return status;
}
