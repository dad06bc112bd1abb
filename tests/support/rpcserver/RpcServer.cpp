/*
 * Runs a libmicrohttpd daemon on a free loopback port and answers JSON-RPC calls from replies that
 * the test queued or set as standing. The daemon calls answer, which gathers the body, records the
 * request, rejects what is malformed or unauthorised and passes the rest to handle. There decide
 * picks a Reply, whose action and delay run before it is turned into JSON or bare HTTP. Daemon
 * threads and the test share one State under its mutex, which is released while an action runs or
 * an answer is sent. The destructor ends waiting delays before it stops the daemon.
 */
#include "tests/support/rpcserver/RpcServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "tests/support/rpcserver/RecordedRequest.h"

namespace sup::test {

using nlohmann::json;

std::vector<Field> errorRowFields() {
  return {{"CDARVPROD", 20},    {"NMPRODUTO", 50},  {"CDMARCA", 5}, {"NMMARCA", 20},
          {"NRINSJURFORN", 20}, {"NMFANTFORN", 40}, {"DSERRO", 20}, {"CDREGIAO", 3}};
}

// A name that matches no field leaves the list unchanged.
std::vector<Field> errorRowFieldsWithout(const std::string& name) {
  auto fields = errorRowFields();
  fields.erase(std::remove_if(fields.begin(), fields.end(), [&](const Field& f) { return f.name == name; }),
               fields.end());
  return fields;
}

// Rows go in as given; their cell count is not checked against the fields. A Field {"CDMARCA", 5}
// becomes {"name":"CDMARCA","type":"string","size":5}, and a size of 0 leaves the "size" key out.
json datasetValue(const std::vector<Field>& fields, const std::vector<json>& rows) {
  json f = json::array();
  for (const auto& field : fields) {
    json def = {{"name", field.name}, {"type", field.type}};
    if (field.size > 0) def["size"] = field.size;
    f.push_back(std::move(def));
  }
  return {{"dataset", {{"fields", std::move(f)}, {"rows", rows}}}};
}

// The optional members tell "not set" from an explicit JSON null: id(nullptr) sends a null id,
// while an unset id repeats the request's. params replaces the whole array, and paramValues is
// then laid over it by index.
struct Reply::Values {
  json value;
  std::map<std::size_t, json> paramValues;
  std::optional<json> params;
  std::optional<json> id;
};

Reply::Reply() : values_(std::make_unique<Values>()) {}
Reply::~Reply() = default;
// Copies the Values themselves, so changing one reply does not alter its copy. A moved-from source
// has no Values and yields empty ones.
Reply::Reply(const Reply& other)
    : kind_(other.kind_),
      values_(std::make_unique<Values>(other.values_ ? *other.values_ : Values())),
      code_(other.code_),
      message_(other.message_),
      status_(other.status_),
      body_(other.body_),
      contentType_(other.contentType_),
      delay_(other.delay_),
      whenReceived_(other.whenReceived_) {}
Reply& Reply::operator=(const Reply& other) {
  // The copy is finished before the move changes this object, so an exception while copying leaves
  // it as it was.
  if (this != &other) *this = Reply(other);
  return *this;
}
// Defaulted here, where Values is a complete type. A moved-from reply has a null values_, so
// param, params and id must not be called on it.
Reply::Reply(Reply&& other) noexcept = default;
Reply& Reply::operator=(Reply&& other) noexcept = default;

Reply Reply::value(json value) {
  Reply r;
  r.values_->value = std::move(value);
  return r;
}

Reply Reply::dataset(const std::vector<Field>& fields, const std::vector<json>& rows) {
  return value(datasetValue(fields, rows));
}

// Cells follow the order of errorRowFields, and row names that are not among those fields are
// dropped. A row with CDARVPROD "1001" and DSERRO "X1000" becomes
// ["1001",null,null,null,null,null,"X1000",null].
Reply Reply::errorRows(const std::vector<ErrorRow>& rows) {
  const auto fields = errorRowFields();
  std::vector<json> cells;
  for (const auto& row : rows) {
    json r = json::array();
    for (const auto& field : fields) {
      auto it = row.find(field.name);
      r.push_back(it == row.end() ? json(nullptr) : json(it->second));
    }
    cells.push_back(std::move(r));
  }
  return dataset(fields, cells);
}

Reply Reply::error(int code, std::string message) {
  Reply r;
  r.kind_ = Kind::Error;
  r.code_ = code;
  r.message_ = std::move(message);
  return r;
}

Reply Reply::http(int status, std::string body, std::string contentType) {
  Reply r;
  r.kind_ = Kind::Http;
  r.status_ = status;
  r.body_ = std::move(body);
  r.contentType_ = std::move(contentType);
  return r;
}

Reply Reply::drop() {
  Reply r;
  r.kind_ = Kind::Drop;
  return r;
}

// Setting the same index twice keeps the later value. It is used only when the reply is a result.
Reply& Reply::param(std::size_t index, json finalValue) {
  values_->paramValues[index] = std::move(finalValue);
  return *this;
}

Reply& Reply::params(json array) {
  values_->params = std::move(array);
  return *this;
}

Reply& Reply::id(json id) {
  values_->id = std::move(id);
  return *this;
}

Reply& Reply::after(std::chrono::milliseconds delay) {
  delay_ = delay;
  return *this;
}

Reply& Reply::whenReceived(std::function<void()> action) {
  whenReceived_ = std::move(action);
  return *this;
}

std::string Request::header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

namespace {

// The body of one request as it builds up; it hangs on the daemon's per-request context from the
// first call of answer until completed deletes it.
struct Upload {
  std::string body;
};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Lower-cases the name, because Request::header looks it up exactly. When a header is repeated,
// the last value stays.
MHD_Result collectHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
  (*static_cast<std::map<std::string, std::string>*>(cls))[lower(key)] = value ? value : "";
  return MHD_YES;
}

MHD_Result send(MHD_Connection* connection, unsigned status, const std::string& body, const std::string& contentType) {
  MHD_Response* response =
      MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
  if (!response) return MHD_NO;
  if (!contentType.empty()) MHD_add_response_header(response, "Content-Type", contentType.c_str());
  const MHD_Result queued = MHD_queue_response(connection, status, response);
  // Gives up only this function's reference; a queued response is kept alive by the daemon until
  // it is sent.
  MHD_destroy_response(response);
  return queued;
}

std::string errorBody(const json& id, int code, const std::string& message) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}}.dump();
}

const char* const kJson = "application/json; charset=utf-8";

}  // namespace

// Each connection has its own daemon thread, so requests can be handled in parallel. The mutex
// guards the members below it; options and daemon are set up by the constructor and not changed
// afterwards.
struct RpcServer::State {
  Options options;
  MHD_Daemon* daemon = nullptr;
  mutable std::mutex mutex;
  std::condition_variable stopped;
  bool stopping = false;
  std::map<std::string, std::deque<Reply>> next;
  std::map<std::string, Reply> always;
  std::vector<Request> received;
  int connections = 0;

  // What the server does with one complete request.
  Reply decide(const Request& request) {
    // Returns a reply by value, so the caller works on its own copy once the lock is released. A
    // queued reply is used up by one request; a standing one is copied and stays.
    std::lock_guard lock(mutex);
    if (auto it = next.find(request.method); it != next.end() && !it->second.empty()) {
      Reply reply = std::move(it->second.front());
      it->second.pop_front();
      return reply;
    }
    if (auto it = always.find(request.method); it != always.end()) return it->second;
    // Reached only when the test scripted nothing for the method, so a test can override the
    // object list too.
    if (request.method == "system.objects") return Reply::value(options.objects);
    return Reply::error(-32601, "Unknown method: " + request.method);
  }

  // Waits out a reply's delay; ends early when the server stops.
  void wait(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex);
    // The condition releases the mutex while it waits, so other requests go on. The predicate
    // keeps a spurious wake-up from cutting the delay short, and an early end still sends the
    // answer.
    stopped.wait_for(lock, delay, [&] { return stopping; });
  }

  // Answers one well-formed request as the script says.
  MHD_Result handle(MHD_Connection* connection, const Request& request) {
    const Reply reply = decide(request);
    // Runs without the mutex, so the action may itself call the server, for example answerNext. It
    // comes before the delay.
    if (reply.whenReceived_) reply.whenReceived_();
    if (reply.delay_.count() > 0) wait(reply.delay_);
    switch (reply.kind_) {
      case Reply::Kind::Drop:
        return MHD_NO;  // MHD closes the connection without an answer
      case Reply::Kind::Http:
        return send(connection, static_cast<unsigned>(reply.status_), reply.body_, reply.contentType_);
      case Reply::Kind::Error:
        // A JSON-RPC error still travels as HTTP 200; other statuses come from Reply::http or the
        // checks in answer.
        return send(connection, MHD_HTTP_OK,
                    errorBody(reply.values_->id ? *reply.values_->id : request.id, reply.code_, reply.message_), kJson);
      case Reply::Kind::Result:
        break;
    }
    // By default one null is sent back for each argument: a call with three arguments and param(2,
    // "N") returns [null,null,"N"].
    json params =
        reply.values_->params ? *reply.values_->params : json(std::vector<json>(request.params.size(), nullptr));
    for (const auto& [index, value] : reply.values_->paramValues) {
      // An index past the end is ignored, as are these values when params was set to something
      // other than an array.
      if (params.is_array() && index < params.size()) params[index] = value;
    }
    const json body = {{"jsonrpc", "2.0"},
                       {"id", reply.values_->id ? *reply.values_->id : request.id},
                       {"result", {{"value", reply.values_->value}, {"params", std::move(params)}}}};
    return send(connection, MHD_HTTP_OK, body.dump(), kJson);
  }
};

namespace {

// The daemon calls this several times for one request: first with the headers only, then for each
// chunk of the body, and last with an upload size of 0, when the answer is made.
MHD_Result answer(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                  const char* uploadData, size_t* uploadSize, void** context) {
  auto* state = static_cast<RpcServer::State*>(cls);
  // The null context marks the first call. Returning MHD_YES without a queued response asks for
  // the body.
  if (!*context) {
    *context = new Upload;
    return MHD_YES;
  }
  auto* upload = static_cast<Upload*>(*context);
  if (*uploadSize != 0) {
    // The size is set to 0 afterwards to tell the daemon that the whole chunk was taken.
    upload->body.append(uploadData, *uploadSize);
    *uploadSize = 0;
    return MHD_YES;
  }

  Request request;
  request.httpMethod = method;
  request.path = url;
  request.body = upload->body;
  MHD_get_connection_values(connection, MHD_HEADER_KIND, &collectHeader, &request.headers);
  // Unreadable JSON gives a discarded value instead of an exception, so the request can still be
  // recorded, with an empty method and null params.
  const json message = json::parse(request.body, nullptr, false);
  if (message.is_object()) {
    if (auto m = message.find("method"); m != message.end() && m->is_string()) request.method = *m;
    if (auto p = message.find("params"); p != message.end()) request.params = *p;
    if (auto i = message.find("id"); i != message.end()) request.id = *i;
  }
  {
    // Recorded before the checks, so requests answered with 404, 405 or 401 appear in requests()
    // as well.
    std::lock_guard lock(state->mutex);
    state->received.push_back(request);
  }

  if (request.path != "/rpc") return send(connection, MHD_HTTP_NOT_FOUND, "", "");
  if (request.httpMethod != "POST") return send(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "", "");
  // The whole header value is compared exactly, including the capital B of "Bearer". The check
  // comes before the JSON errors, so a broken body without the token gets 401.
  if (!state->options.token.empty() && request.header("authorization") != "Bearer " + state->options.token) {
    return send(connection, MHD_HTTP_UNAUTHORIZED, errorBody(nullptr, -32001, "Unauthorized"), kJson);
  }
  if (message.is_discarded()) {
    return send(connection, MHD_HTTP_OK, errorBody(nullptr, -32700, "Parse error"), kJson);
  }
  // Params must be an array, even for a call without arguments; handle relies on this when it
  // counts them. A batch, being an array, ends here with a null id.
  if (!message.is_object() || request.method.empty() || !request.params.is_array()) {
    return send(connection, MHD_HTTP_OK, errorBody(request.id, -32600, "Invalid Request"), kJson);
  }

  return state->handle(connection, request);
}

// Also called when a request ends early, so the upload is freed when no answer was sent.
void completed(void*, MHD_Connection*, void** context, MHD_RequestTerminationCode) {
  delete static_cast<Upload*>(*context);
  *context = nullptr;
}

void connectionEvent(void* cls, MHD_Connection*, void**, MHD_ConnectionNotificationCode code) {
  // The daemon also reports closed connections; skipping those makes the count one of connections
  // opened, not of those now open.
  if (code != MHD_CONNECTION_NOTIFY_STARTED) return;
  auto* state = static_cast<RpcServer::State*>(cls);
  std::lock_guard lock(state->mutex);
  ++state->connections;
}

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

RpcServer::RpcServer() : RpcServer(Options{}) {}

RpcServer::RpcServer(Options options) : state_(std::make_unique<State>()) {
  state_->options = std::move(options);
  sockaddr_in address = loopback(0);
  // The callbacks get the raw State pointer, which stays valid because the destructor stops the
  // daemon before state_ is freed. The socket address option sets the port, so the 0 passed as the
  // port argument is not used. Connections idle for 30 seconds are closed.
  state_->daemon = MHD_start_daemon(
      MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION, 0, nullptr, nullptr, &answer, state_.get(),
      MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&address), MHD_OPTION_NOTIFY_COMPLETED, &completed, nullptr,
      MHD_OPTION_NOTIFY_CONNECTION, &connectionEvent, state_.get(), MHD_OPTION_CONNECTION_TIMEOUT, 30u, MHD_OPTION_END);
  if (!state_->daemon) throw std::runtime_error("the scripted RPC server could not start");
}

RpcServer::~RpcServer() {
  {
    // The flag is set under the lock so that a thread about to wait cannot miss the wake-up.
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->stopped.notify_all();
  // Waits for the connection threads, so the delays must be ended first and the mutex must be
  // free, as handlers still lock it.
  MHD_stop_daemon(state_->daemon);
}

int RpcServer::port() const {
  // The daemon was started on port 0, so only it knows the port the system chose.
  const MHD_DaemonInfo* info = MHD_get_daemon_info(state_->daemon, MHD_DAEMON_INFO_BIND_PORT);
  return info ? info->port : 0;
}

void RpcServer::answerNext(const std::string& method, Reply reply) {
  std::lock_guard lock(state_->mutex);
  state_->next[method].push_back(std::move(reply));
}

void RpcServer::answerAlways(const std::string& method, Reply reply) {
  std::lock_guard lock(state_->mutex);
  // Replaces an earlier standing reply for the method; queued replies still go first.
  state_->always.insert_or_assign(method, std::move(reply));
}

std::vector<Request> RpcServer::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->received;
}

// Requests whose method could not be read are stored with an empty one, so requests("") returns
// them.
std::vector<Request> RpcServer::requests(const std::string& method) const {
  std::lock_guard lock(state_->mutex);
  std::vector<Request> of;
  for (const auto& r : state_->received) {
    if (r.method == method) of.push_back(r);
  }
  return of;
}

int RpcServer::connectionsOpened() const {
  std::lock_guard lock(state_->mutex);
  return state_->connections;
}

// Binds a socket to port 0 to have the system choose a number, then closes it without ever
// listening, so a connection there is normally refused.
int unusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("no socket for a free port");
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    throw std::runtime_error("no free port on 127.0.0.1");
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

}  // namespace sup::test
