/*
 * Builds the whole server in its constructor, then starts, reloads and stops it. The HTTP server
 * hands an accepted body to the dispatcher; the method registered there calls a service, which
 * works on pooled connections, and the outcome becomes a JSON dataset. The constructor's order
 * matters: the schema is upgraded before the services are made, the methods are registered before
 * the metrics list them, and the HTTP server, whose callbacks use the parts before it, comes last.
 */
#include "server/AppServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>

#include "platform/text/UserTextTable.h"
#include "server/AnswerBudget.h"
#include "server/ConnectionPool.h"
#include "server/HttpServer.h"
#include "server/ImportService.h"
#include "server/JsonRpc.h"
#include "server/Metrics.h"
#include "server/PurchaseOrderService.h"
#include "server/QuotationMapService.h"
#include "server/RequestService.h"
#include "server/Schema.h"

namespace appserver {
namespace {

const char* const kObject = "Sup03300.rdmImportPedCol";

struct Field {
  const char* name;
  int size;
};
// The error rows' fields, in the order and widths the client declares them, then the reason
// of an "E" row that the buyer can act on (older clients ignore a field they do not declare).
const Field kErrorFields[] = {{"CDARVPROD", 20}, {"NMPRODUTO", 50},    {"CDMARCA", 5},
                              {"NMMARCA", 20},   {"NRINSJURFORN", 20}, {"NMFANTFORN", 40},
                              {"DSERRO", 20},    {"CDREGIAO", 3},      {"DSMOTIVO", 250}};

nlohmann::json cell(const std::optional<std::string>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// What was stored, for the clients that read it (docs/protocol.md): the packet's properties,
// beside its fields and rows, where a client that does not know them never looks.
nlohmann::json storedProperties(const ImportOutcome& outcome) {
  // Set in three of the cases; Nothing returns before it is used, and the caller takes that JSON
  // null to mean that the dataset gets no properties at all.
  const char* kind = nullptr;
  switch (outcome.stored) {
    case ImportOutcome::Stored::New:
      kind = "N";
      break;
    case ImportOutcome::Stored::Replaced:
      kind = "S";
      break;
    case ImportOutcome::Stored::Unchanged:
      kind = "I";
      break;
    case ImportOutcome::Stored::Nothing:
      return nullptr;
  }
  nlohmann::json properties{
      {"IDIMPORTACAO", kind}, {"NRCOTACAO", outcome.number}, {"DTIMPORTACAO", outcome.importedAt}};
  if (!outcome.version.empty()) properties["NRSUBST"] = outcome.version;
  return properties;
}

// Serves both the import and the check. With no error rows it still declares the nine fields, so
// the client gets an empty dataset.
nlohmann::json errorPacket(const std::vector<ErrorRow>& rows) {
  nlohmann::json fields = nlohmann::json::array();
  for (const Field& field : kErrorFields)
    fields.push_back({{"name", field.name}, {"type", "string"}, {"size", field.size}});
  // Made an array explicitly: a default JSON value is null, and with no rows to push it would go
  // out as null instead of [].
  nlohmann::json cells = nlohmann::json::array();
  for (const ErrorRow& row : rows) {
    // The cells carry no names, so their order must follow kErrorFields: the seventh, row.marks,
    // lands under DSERRO and the ninth, row.reason, under DSMOTIVO.
    cells.push_back({cell(row.product), cell(row.productName), cell(row.brand), cell(row.brandName),
                     cell(row.supplierId), cell(row.supplierName), row.marks, cell(row.region), cell(row.reason)});
  }
  return {{"dataset", {{"fields", std::move(fields)}, {"rows", std::move(cells)}}}};
}

}  // namespace

AppServer::AppServer(const Settings& settings) : settings_(settings), dispatcher_(std::make_unique<rpc::Dispatcher>()) {
  log_.open(settings_.logFile);
  const db::Target target = settings_.database;
  pool_ = std::make_unique<db::ConnectionPool>([target] { return db::connect(target); }, settings_.workers,
                                               std::chrono::seconds(settings_.databaseTimeoutSeconds));
  {
    // The lease ends with this block, which puts the connection back in the pool before any worker
    // needs it.
    auto connection = pool_->acquire();
    schema::upgrade(*connection);
  }
  service_ = std::make_unique<ImportService>(*pool_);
  service_->setStillWanted([] { return HttpServer::requestStillConnected(); });

  dispatcher_->add(kObject, "ImportarPedCol", 3, [this](const std::vector<std::string_view>& arguments) {
    try {
      ImportOutcome outcome =
          service_->importQuotation(std::string(arguments[0]), arguments[1], std::string(arguments[2]));
      // A refused text is no failure of the call: the reason is logged and the error rows still go
      // back in a normal result.
      if (!outcome.problem.empty()) log_.note("ImportarPedCol refused the text: " + outcome.problem);
      rpc::CallResult result;
      result.value = errorPacket(outcome.rows);
      if (nlohmann::json properties = storedProperties(outcome); !properties.is_null())
        result.value["dataset"]["properties"] = std::move(properties);
      // One entry per argument: the first two come back as null, the third carries the outcome's
      // flag.
      result.params = {nullptr, nullptr, outcome.flag};
      result.rows = static_cast<long>(outcome.rows.size());
      return result;
    } catch (const ServiceError& failure) {
      // The detail stays in the server's log; the client gets only the text of what().
      log_.note(std::string("ImportarPedCol failed: ") + failure.detail());
      throw rpc::Failure(rpc::ServiceFailure, failure.what());
    }
  });

  // The same rules without storing anything: the client's "Verificar sem importar".
  dispatcher_->add(kObject, "VerificarPedCol", 3, [this](const std::vector<std::string_view>& arguments) {
    try {
      ImportOutcome outcome =
          service_->checkQuotation(std::string(arguments[0]), arguments[1], std::string(arguments[2]));
      rpc::CallResult result;
      result.value = errorPacket(outcome.rows);
      result.params = {nullptr, nullptr, nullptr};
      result.rows = static_cast<long>(outcome.rows.size());
      return result;
    } catch (const ServiceError& failure) {
      log_.note(std::string("VerificarPedCol failed: ") + failure.detail());
      throw rpc::Failure(rpc::ServiceFailure, failure.what());
    }
  });

  // A replaced quotation back in force, asked from the map's detail pane.
  dispatcher_->add(kQuotationMapObject, "RestaurarCotacao", 2, [this](const std::vector<std::string_view>& arguments) {
    try {
      const RestoreOutcome outcome = service_->restoreQuotation(std::string(arguments[0]), std::string(arguments[1]));
      log_.note("RestaurarCotacao: quotation " + std::string(arguments[0]) + " takes back version " +
                std::string(arguments[1]) + ", the text it replaces kept as version " + outcome.kept);
      rpc::CallResult result;
      // Goes out as a JSON number, so `kept` has to be decimal text: "12" becomes 12.
      result.value = std::stoll(outcome.kept);
      result.params = {nullptr, nullptr};
      return result;
    } catch (const ServiceError& failure) {
      log_.note(std::string("RestaurarCotacao failed: ") + failure.detail());
      throw rpc::Failure(rpc::ServiceFailure, failure.what());
    }
  });

  answers_ = std::make_unique<AnswerBudget>(settings_.answerBudgetBytes);
  map_ = std::make_unique<QuotationMapService>(*pool_, answers_.get());
  addQuotationMap(*dispatcher_, *map_, log_);
  requests_ = std::make_unique<RequestService>(*pool_);
  addRequests(*dispatcher_, *requests_, log_);
  orders_ = std::make_unique<PurchaseOrderService>(*pool_);
  addPurchaseOrders(*dispatcher_, *orders_, log_);

  // The number of I/O threads set below is half the workers, kept between 2 and 8: 1 worker gives
  // 0 and so 2 threads, 10 give 5, 40 give 20 and so 8.
  HttpOptions http;
  http.address = settings_.listen;
  http.port = settings_.port;
  // The I/O threads only move bytes; the workers run the requests, one database
  // connection each.
  http.ioThreads = std::clamp(settings_.workers / 2, 2u, 8u);
  http.workers = settings_.workers;
  http.backlog = settings_.backlog;
  http.connectionLimit = settings_.maxConnections;
  http.idleTimeoutSeconds = settings_.idleTimeoutSeconds;
  http.headerTimeoutSeconds = settings_.headerTimeoutSeconds;
  http.requestTimeoutSeconds = settings_.requestTimeoutSeconds;
  http.connectionsPerAddress = settings_.maxConnectionsPerAddress;
  http.minTransferRate = settings_.minTransferRate;
  http.maxBodyBytes = settings_.maxRequestBytes;
  http.bodyBudgetBytes = settings_.bodyBudgetBytes;
  http.needsDatabase = [this](const std::string& body) { return dispatcher_->needsDatabase(body); };
  for (const std::string& proxy : settings_.trustedProxies)
    if (auto range = AddressRange::parse(proxy)) http.trustedProxies.push_back(*range);
  // Readiness touches the database on a connection of its own, cut after two seconds: a
  // database that does not answer makes the server not ready, and holds no worker of the
  // requests.
  readiness_ =
      std::make_unique<db::ConnectionPool>([target] { return db::connect(target); }, 1, std::chrono::seconds(2));
  // Never returns false: a failure shows as an exception, from acquire() when no connection can be
  // made or from query() when the statement fails. With a single connection, a second check waits
  // until the first gives it back.
  http.ready = [this] {
    auto connection = readiness_->acquire();
    connection->query("SELECT 1");
    return true;
  };
  // Takes the dispatcher's method list, so it comes after the last method is added.
  metrics_ = std::make_unique<Metrics>(dispatcher_->methods());
  // http_ is still null here and metricsText() reads it, so this may run only once the server
  // below exists.
  http.metrics = [this] { return metricsText(); };
  http.metricsWithoutToken = settings_.metricsWithoutToken;
  http.token = settings_.token;
  http.tlsCertificatePem = settings_.tlsCertificatePem;
  http.tlsKeyPem = settings_.tlsKeyPem;
  const size_t limit = settings_.maxRequestBytes;
  // The bodies for requests turned away before the dispatcher handles them, in the order
  // oversized, unauthorized, malformed, busy. The id is null because no request was parsed to take
  // one from.
  HttpRejections rejections{
      [limit] {
        return rpc::Dispatcher::errorBody(nullptr, rpc::InvalidRequest,
                                          "Request body exceeds the limit of " + std::to_string(limit) + " bytes");
      },
      [] { return rpc::Dispatcher::errorBody(nullptr, rpc::Unauthorized, "Unauthorized"); },
      [](const std::string& reason) {
        return rpc::Dispatcher::errorBody(nullptr, rpc::InvalidRequest, "Bad HTTP request: " + reason);
      },
      [] {
        return rpc::Dispatcher::errorBody(nullptr, rpc::ServiceFailure, usertexts::text("servidorAplicacao.ocupado"));
      },
  };
  http_ = std::make_unique<HttpServer>(
      http, [this](const std::string& body) { return dispatcher_->handle(body); }, std::move(rejections),
      [this](const RequestSummary& summary, std::chrono::steady_clock::duration took) {
        log_.write(summary, took);
        metrics_->record(summary, took);
      });
}

// Stops the HTTP side while the services its workers use still exist; the members are destroyed
// only after this body.
AppServer::~AppServer() { stop(); }

uint16_t AppServer::port() const { return http_->port(); }

// The HTTP load and the pool state are read one after the other, not at one instant. The readiness
// pool is not counted.
std::string AppServer::metricsText() const {
  Metrics::Now now;
  now.http = http_->load();
  now.pool = pool_->state();
  now.poolSize = pool_->size();
  return metrics_->exposition(now);
}

namespace {

bool isLoopback(const std::string& address) {
  in_addr v4{};
  if (inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, address.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

}  // namespace

// Listens first: if that throws, no line claims the server is up, and the port logged is the one
// in use.
void AppServer::start() {
  http_->start();
  for (const std::string& warning : settings_.warnings) log_.note("warning: " + warning);
  if (!isLoopback(settings_.listen)) {
    if (!settings_.token)
      log_.note("warning: listening on " + settings_.listen +
                " without a token: anyone who reaches this address can import quotations");
    if (settings_.tlsCertificatePem.empty())
      log_.note("warning: listening on " + settings_.listen +
                " without TLS: the quotations and the token travel in the clear");
  }
  log_.note("listening on " + settings_.listen + " port " + std::to_string(http_->port()) +
            (settings_.tlsCertificatePem.empty() ? "" : " (TLS)") + ", " + std::to_string(settings_.workers) +
            " workers, database " + db::describe(settings_.database) + (settings_.token ? ", token required" : ""));
}

void AppServer::reload(const Settings& fresh) {
  try {
    log_.open(fresh.logFile);
    http_->reload(fresh.token, fresh.tlsCertificatePem, fresh.tlsKeyPem);
  } catch (const std::exception& failure) {
    log_.note(std::string("reload failed, the previous token, certificate and key stay: ") + failure.what());
    return;
  }
  // Reached only when both calls above succeeded. Just these four values are copied, so settings_
  // keeps, for example, the worker count the pool was made with.
  settings_.logFile = fresh.logFile;
  settings_.token = fresh.token;
  settings_.tlsCertificatePem = fresh.tlsCertificatePem;
  settings_.tlsKeyPem = fresh.tlsKeyPem;
  for (const std::string& warning : fresh.warnings) log_.note("warning: " + warning);
  log_.note(std::string("reloaded the log") + (fresh.logFile.empty() ? "" : " file " + fresh.logFile) +
            (fresh.token ? ", the token" : ", no token") +
            (fresh.tlsCertificatePem.empty() ? "" : ", the TLS certificate and key") +
            "; the other settings take effect on a restart");
}

// The grace is the one read at startup, as reload() does not copy it.
void AppServer::stop() {
  if (http_) http_->stop(std::chrono::seconds(settings_.shutdownGraceSeconds));
}

}  // namespace appserver
