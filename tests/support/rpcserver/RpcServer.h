#pragma once
// A scripted JSON-RPC server for the client's tests: a real HTTP server on 127.0.0.1 with a free
// port, speaking the protocol of docs/protocol.md, that answers each call the way the test says
// and records every request it received.
//
//   sup::test::RpcServer server;                 // lists "Sup03300.rdmImportPedCol"
//   using sup::test::Reply;
//   server.answerNext("Sup03300.rdmImportPedCol.ImportarPedCol",
//                     Reply::errorRows({{{"CDARVPROD", "1001"}, {"DSERRO", "X1000"}}}).param(2, "N"));
//   server.answerNext("Sup03300.rdmImportPedCol.ImportarPedCol",
//                     Reply::error(-32000, "Filial não cadastrada."));
//   server.answerAlways("Sup03300.rdmImportPedCol.ImportarPedCol", Reply::errorRows({}));
//   ... connect a client to 127.0.0.1:server.port() and call ...
//   auto calls = server.requests("Sup03300.rdmImportPedCol.ImportarPedCol");
//   EXPECT_EQ(calls[0].params[1], "...");
//   EXPECT_EQ(calls[0].header("authorization"), "Bearer secret");
//
// A method's replies are used in the order given (answerNext), then its standing reply
// (answerAlways). A reply may first run an action of the test (whenReceived): a file changed
// while the service works, say. Without either, "system.objects" lists the server's objects and any other
// method answers error -32601. A reply may be delayed (after), or be no answer at all (drop:
// the connection is closed), or a bare HTTP answer (http: a 413, a 401, a broken body). With
// Options::token set, requests without "Authorization: Bearer <token>" get HTTP 401 and are
// still recorded. The destructor stops the server; replies still waiting out a delay end then.
//
// The JSON values are only declared here: a test that builds or reads them includes
// <nlohmann/json.hpp>, and one that reads the recorded requests RecordedRequest.h.

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace sup::test {

struct Field {
  std::string name;
  int size = 0;
  std::string type = "string";
};

/// The eight fields of the import service's error rows, in the service's order.
std::vector<Field> errorRowFields();
/// The same without the named field.
std::vector<Field> errorRowFieldsWithout(const std::string& name);

/// One error row: field name -> text. Fields that are not given are null.
using ErrorRow = std::map<std::string, std::string>;

/// A dataset value: {"dataset":{"fields":[...],"rows":[...]}}; each row a JSON array.
nlohmann::json datasetValue(const std::vector<Field>& fields, const std::vector<nlohmann::json>& rows);

class Reply {
 public:
  Reply();
  ~Reply();
  Reply(const Reply& other);
  Reply& operator=(const Reply& other);
  Reply(Reply&& other) noexcept;
  Reply& operator=(Reply&& other) noexcept;

  /// A result whose value is this JSON value.
  static Reply value(nlohmann::json value);
  /// A result whose value is a dataset of these fields and rows.
  static Reply dataset(const std::vector<Field>& fields, const std::vector<nlohmann::json>& rows);
  /// A result whose value is the error rows' dataset with these rows.
  static Reply errorRows(const std::vector<ErrorRow>& rows);
  /// A JSON-RPC error object with this code and message.
  static Reply error(int code, std::string message);
  /// A bare HTTP answer with this status and body.
  static Reply http(int status, std::string body, std::string contentType = "application/json");
  /// No answer: the server closes the connection.
  static Reply drop();

  /// The final value sent for argument index (a result's params; others are null).
  Reply& param(std::size_t index, nlohmann::json finalValue);
  /// The whole params array of a result, as it stands (to send a wrong one).
  Reply& params(nlohmann::json array);
  /// The id of a result or error, instead of the request's.
  Reply& id(nlohmann::json id);
  /// Waits this long before answering.
  Reply& after(std::chrono::milliseconds delay);
  /// Runs action on the server's thread once the request is read whole, before the answer is
  /// sent: what happens on the client's side while the service works.
  Reply& whenReceived(std::function<void()> action);

 private:
  friend class RpcServer;
  enum class Kind { Result, Error, Http, Drop };
  struct Values;  // the JSON it sends: the value, the final params, the id
  Kind kind_ = Kind::Result;
  std::unique_ptr<Values> values_;
  int code_ = 0;
  std::string message_;
  int status_ = 200;
  std::string body_;
  std::string contentType_;
  std::chrono::milliseconds delay_{0};
  std::function<void()> whenReceived_;
};

/// One request as the server received it (RecordedRequest.h).
struct Request;

class RpcServer {
 public:
  struct Options {
    std::vector<std::string> objects{"Sup03300.rdmImportPedCol"};  // what system.objects lists
    std::string token;  // non-empty: every request must carry "Authorization: Bearer <token>"
  };

  RpcServer();
  explicit RpcServer(Options options);
  ~RpcServer();
  RpcServer(const RpcServer&) = delete;
  RpcServer& operator=(const RpcServer&) = delete;

  int port() const;

  void answerNext(const std::string& method, Reply reply);
  void answerAlways(const std::string& method, Reply reply);

  /// Every request received so far, in order of arrival; or those of one method.
  std::vector<Request> requests() const;
  std::vector<Request> requests(const std::string& method) const;
  /// How many TCP connections clients have opened so far.
  int connectionsOpened() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

/// A port on 127.0.0.1 where nothing listens (it was free a moment ago).
int unusedPort();

}  // namespace sup::test
