#pragma once
// The quotation map's service behind "Sup03310.rdmMapaCotacao.MapaCotacao": for a region,
// a buyer (or every buyer) and a date, the imported quotations valid on that date with
// their items, payment terms and notes, read in one statement and answered as one data
// packet (docs/protocol.md). It only reads.

#include "server/ConnectionPool.h"
#include "server/JsonRpc.h"
#include "server/RequestLog.h"

#include <string>

namespace appserver {

inline constexpr const char* kQuotationMapObject = "Sup03310.rdmMapaCotacao";

struct QuotationMapRequest {
  std::string region;
  std::string buyer;  // empty: every buyer
  std::string date;   // yyyy-mm-dd
};

class QuotationMapService {
 public:
  explicit QuotationMapService(db::ConnectionPool& pool) : pool_(pool) {}

  /// The data packet of the quotations valid on the request's date ({"dataset": ...}).
  /// Throws ServiceError for a request it cannot answer (no region, a malformed date) and
  /// when the database fails.
  nlohmann::json map(const QuotationMapRequest& request, long* rowCount = nullptr);

 private:
  db::ConnectionPool& pool_;
};

/// Hosts the map's server object on the dispatcher.
void addQuotationMap(rpc::Dispatcher& dispatcher, QuotationMapService& service, RequestLog& log);

}  // namespace appserver
