#pragma once
// ImportarPedCol called the way the import screen calls it, through the shared client
// library: TNetConnection to "Sup03300.rdmImportPedCol", the flag by reference, the reply
// through CheckResultServ(reply, true, 4) into a TClientDataSet with the eight error fields.

#include <QString>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sup {
class TNetConnection;
}

namespace appserver::test {

struct ClientReply {
  std::vector<std::string> marks;                 // DSERRO of each row, in order
  nlohmann::json rows = nlohmann::json::array();  // each row's eight fields, null for a null
  std::string flag;                               // the caller's flag after the call
  std::map<std::string, std::string> properties;  // the packet's properties: what was stored
};

class ClientImport {
 public:
  explicit ClientImport(uint16_t port, const std::string& token = "");
  ~ClientImport();
  /// Raises what the client library raises (sup::EServerError, sup::ESocketConnectionError).
  ClientReply import(const std::string& branch, const std::string& text, const std::string& flag = "N");

 private:
  std::unique_ptr<sup::TNetConnection> net_;
  uint16_t port_;
};

}  // namespace appserver::test
