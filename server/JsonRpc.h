#pragma once
// JSON-RPC 2.0 as docs/protocol.md writes it down: one request per body, an integer id,
// "<server object>.<method>" with positional text arguments, and an answer that carries
// the method's value and the final value of every argument. Requests are read with
// simdjson (fast on large bodies), answers written with nlohmann-json, or around a value
// that the method wrote as JSON text itself.

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "server/HttpServer.h"

namespace appserver::rpc {

enum Code : int {
  ParseError = -32700,
  InvalidRequest = -32600,
  MethodNotFound = -32601,
  InvalidParams = -32602,
  ServiceFailure = -32000,
  Unauthorized = -32001,
};

/// Raised by a method to answer a JSON-RPC error; the message is what the caller reads.
class Failure : public std::runtime_error {
 public:
  Failure(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int code() const noexcept { return code_; }

 private:
  int code_;
};

struct CallResult {
  nlohmann::json value;
  /// The value already written as JSON text (a large data packet, see PacketWriter); when not
  /// empty it is sent as it stands instead of `value`.
  std::string valueJson;
  /// What the answer holds of a budget (AnswerBudget::Hold), given back once it has been sent.
  std::shared_ptr<void> held;
  nlohmann::json params = nlohmann::json::array();  // one entry per argument, null when left alone
  long rows = -1;                                   // for the log line
};

/// A method receives its arguments, already checked to be texts.
using Method = std::function<CallResult(const std::vector<std::string_view>& arguments)>;

class Dispatcher {
 public:
  Dispatcher();
  /// Hosts `method` of the server object `object`, taking exactly `arity` texts.
  void add(const std::string& object, const std::string& method, size_t arity, Method body);
  /// The names of the hosted server objects, as system.objects answers them.
  std::vector<std::string> objects() const;
  /// Every hosted method as "<server object>.<method>", system.objects included.
  std::vector<std::string> methods() const;

  HttpReply handle(const std::string& body) const;
  /// Whether the request in `body` may need the database: false only for a method known not
  /// to (system.objects), read from a small body; true for anything else, a body that does
  /// not read included. Cheap enough for the I/O threads.
  bool needsDatabase(const std::string& body) const;

  static std::string errorBody(const nlohmann::json& id, int code, const std::string& message);

 private:
  struct Entry {
    size_t arity;
    Method body;
    bool usesDatabase = true;
  };
  std::map<std::string, std::map<std::string, Entry>> objects_;
};

}  // namespace appserver::rpc
