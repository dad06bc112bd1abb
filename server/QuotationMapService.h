#pragma once
// The quotation map's service behind the server object "Sup03310.rdmMapaCotacao": for a
// region, a buyer (or every buyer) and a date, the imported quotations valid on that date.
// "MapaCotacao" answers the quotations with their payment terms and notes (a few rows per
// supplier), "ItensMapaCotacao" their items (a row per supplier and product); each runs one
// statement and answers one data packet (docs/protocol.md). It only reads.

#include <string>

#include "server/ConnectionPool.h"
#include "server/JsonRpc.h"
#include "server/RequestLog.h"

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

  /// The data packet ({"dataset": ...}) of the quotations valid on the request's date, with
  /// their terms and notes, as JSON text. Throws ServiceError for a request it cannot answer
  /// (no region, a malformed date) and when the database fails.
  std::string quotations(const QuotationMapRequest& request, long* rowCount = nullptr);
  /// The data packet of the items of those quotations valid on the date, as JSON text, written
  /// as the rows come from the database; throws as above.
  std::string items(const QuotationMapRequest& request, long* rowCount = nullptr);

 private:
  db::ConnectionPool& pool_;
};

/// Whether `text` is a date of the calendar written yyyy-mm-dd.
bool isIsoDate(const std::string& text);

/// Hosts the map's server object on the dispatcher.
void addQuotationMap(rpc::Dispatcher& dispatcher, QuotationMapService& service, RequestLog& log);

}  // namespace appserver
