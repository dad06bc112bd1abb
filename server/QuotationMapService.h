#pragma once
// The quotation map's service behind the server object "Sup03310.rdmMapaCotacao": for a
// region, a buyer (or every buyer) and a date, the imported quotations valid on that date.
// "MapaCotacao" answers the quotations with their payment terms and notes (a few rows per
// supplier), "ItensMapaCotacao" their items (a row per supplier and product); each runs one
// statement and answers one data packet (docs/protocol.md). It only reads.

#include <memory>
#include <string>

#include "server/AnswerBudget.h"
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
  /// With `budget`, the answers are held against it while they are written (see
  /// AnswerBudget.h): past it an answer waits, one larger than it is refused.
  explicit QuotationMapService(db::ConnectionPool& pool, AnswerBudget* budget = nullptr)
      : pool_(pool), budget_(budget) {}

  /// The data packet ({"dataset": ...}) of the quotations valid on the request's date, with
  /// their terms and notes, as JSON text. Throws ServiceError for a request it cannot answer
  /// (no region, a malformed date), when the database fails and when the answer finds no room
  /// in the budget. `held` gets what the answer holds of the budget, to be given back (by
  /// its end) once the answer has been sent.
  std::string quotations(const QuotationMapRequest& request, long* rowCount = nullptr,
                         std::shared_ptr<void>* held = nullptr);
  /// The data packet of the items of those quotations valid on the date, as JSON text, written
  /// as the rows come from the database; throws as above.
  std::string items(const QuotationMapRequest& request, long* rowCount = nullptr,
                    std::shared_ptr<void>* held = nullptr);

 private:
  db::ConnectionPool& pool_;
  AnswerBudget* budget_;
};

/// Whether `text` is a date of the calendar written yyyy-mm-dd.
bool isIsoDate(const std::string& text);

/// Hosts the map's server object on the dispatcher.
void addQuotationMap(rpc::Dispatcher& dispatcher, QuotationMapService& service, RequestLog& log);

}  // namespace appserver
