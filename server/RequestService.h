#pragma once
// The request service behind the server object "Sup03320.rdmPedidoCotacao": requests for
// quotations as records. "GravarPedidoCotacao" stores a request (its lines and the
// suppliers asked) all or nothing, once per key the client made; "RegistrarEnvio" records
// an e-mail of it to a supplier; "GravarEmailFornecedor" sets a supplier's contact e-mail in
// the register; "PedidoCotacao" and "PedidosCotacao" read them back
// (docs/protocol.md).

#include <string>
#include <string_view>
#include <vector>

#include "server/ConnectionPool.h"
#include "server/JsonRpc.h"
#include "server/RequestLog.h"

namespace appserver {

inline constexpr const char* kRequestObject = "Sup03320.rdmPedidoCotacao";
/// A quotation converted from a request's workbook carries "PEDIDO DE COTACAO <number>" as
/// its first note: how an answer names its request without a change to the file's layout.
inline constexpr const char* kRequestNoteTag = "PEDIDO DE COTACAO";

struct RequestedLine {
  std::string product, brand;
  std::string quantity;  ///< exact decimal with a point, without trailing zeros ("12", "2.5")
  std::string unit;
};

struct QuotationRequest {
  std::string branch, buyer, region;
  std::string validFrom, validTo, deadline;  ///< yyyy-mm-dd
  std::vector<RequestedLine> lines;
  std::vector<std::string> suppliers;
};

/// An argument that is not what the method takes (a client's fault): answered -32602.
class MalformedRequest : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Reads the request document of "GravarPedidoCotacao" (docs/protocol.md); throws
/// MalformedRequest with what is wrong.
QuotationRequest readQuotationRequest(std::string_view json);

/// The request as one canonical text: two documents that ask the same give the same text.
std::string canonicalText(const QuotationRequest& request);

class RequestService {
 public:
  explicit RequestService(db::ConnectionPool& pool) : pool_(pool) {}

  /// Stores the request under `key` and gives its number. The same key again with the same
  /// request gives the number stored and stores nothing; with another request it is refused.
  /// Throws ServiceError for a request that cannot be stored (the reason in Portuguese).
  long store(const std::string& key, const QuotationRequest& request);

  /// Records a send of request `number` to `supplier` (one of those asked) under `key`; gives
  /// the send's number for that supplier. The same key again records nothing new.
  long recordSend(const std::string& key, const std::string& number, const std::string& supplier,
                  const std::string& address, bool sent, const std::string& answer);

  /// Sets the address a supplier's requests are e-mailed to (empty: none). Throws
  /// ServiceError for an unknown supplier or an address that is not one.
  void setSupplierEmail(const std::string& supplier, const std::string& address);

  /// The data packet of one request: its header, lines, suppliers asked and sends.
  std::string request(const std::string& number);
  /// The data packet of the requests of a branch (every branch when empty), newest last.
  std::string requests(const std::string& branch);

 private:
  db::ConnectionPool& pool_;
};

/// Hosts the request service's server object on the dispatcher.
void addRequests(rpc::Dispatcher& dispatcher, RequestService& service, RequestLog& log);

}  // namespace appserver
