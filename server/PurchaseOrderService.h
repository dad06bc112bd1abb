#pragma once
// The purchase orders' service behind the server object "Sup03310.rdmPedidoCompra": the
// approval of an award turns its lines into one purchase order per awarded quotation, all or
// nothing; orders are listed, read line by line, cancelled while not sent, and marked sent.
// docs/protocol.md gives the methods, docs/database.md the tables.
//
// The approval names only which quotation items go to the order and in what quantity; the
// price, product, brand, terms and freight are the stored quotation's, never the client's.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Cents.h"
#include "server/ConnectionPool.h"
#include "server/JsonRpc.h"
#include "server/RequestLog.h"

namespace appserver {

inline constexpr const char* kPurchaseOrderObject = "Sup03310.rdmPedidoCompra";

/// One awarded line of an approval.
struct AwardedLine {
  long long quotation = 0;
  long long item = 0;
  std::string quantity;    // decimal text with a point, up to 3 decimals, above zero
  std::string equivalent;  // the equivalent cash price the award compared (decimal text)
  std::string reason;      // why it is not the best offer; empty when it is
};

struct Approval {
  std::string key;     // made by the client, the same for a retry of the same approval
  std::string branch;  // the branch that buys
  std::string buyer;   // empty: each order takes its quotation's buyer
  std::string date;    // the orders' date, yyyy-mm-dd
  std::vector<AwardedLine> lines;
};

/// Reads the lines of an approval from their JSON text (an array of objects "cotacao",
/// "item", "quantidade", "equivalente", "motivo"); throws ServiceError when it does not read.
std::vector<AwardedLine> awardedLinesFromJson(std::string_view json);

class PurchaseOrderService {
 public:
  explicit PurchaseOrderService(db::ConnectionPool& pool) : pool_(pool) {}

  /// Makes the orders of an approval and answers their packet (a row per order). The same
  /// key answers the orders it made before, and makes nothing. Throws ServiceError, with
  /// nothing stored, for a line that cannot be ordered: an item that is not stored, not valid
  /// on the date, a product already ordered from the quotations valid on that date, a
  /// quantity that does not read.
  std::string approve(const Approval& approval);
  /// The packet of the orders, newest first: of one supplier or every supplier (empty), in one
  /// state ("A", "E", "C") or every state (empty).
  std::string orders(const std::string& supplier, const std::string& state);
  /// The packet of an order's lines with the products' and brands' names, and its terms.
  std::string lines(const std::string& order);
  /// Cancels an open order, which frees its lines; throws ServiceError when the order is not
  /// open (sent, cancelled already, or not there).
  void cancel(const std::string& order, const std::string& reason);
  /// Records that an open order went to its supplier.
  void markSent(const std::string& order);

 private:
  db::ConnectionPool& pool_;
};

/// Hosts the orders' server object on the dispatcher.
void addPurchaseOrders(rpc::Dispatcher& dispatcher, PurchaseOrderService& service, RequestLog& log);

/// Exact money of the orders: quantity (thousandths) times price (hundred-thousandths) in
/// cents, rounded half away from zero. Nullopt when a text is not a decimal of that scale.
std::optional<long long> decimalUnits(std::string_view text, int decimals);
using sup::lineCents;
std::string decimalText(long long units, int decimals);

}  // namespace appserver
