#pragma once
// One request as the scripted JSON-RPC server (RpcServer.h) received it.

#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace sup::test {

struct Request {
  std::string httpMethod;                      // "POST"
  std::string path;                            // "/rpc"
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string method;     // JSON-RPC method; empty when unreadable
  nlohmann::json params;  // JSON-RPC params; null when unreadable
  nlohmann::json id;

  /// A header's value by lower-case name; empty when absent.
  std::string header(const std::string& name) const;
};

}  // namespace sup::test
