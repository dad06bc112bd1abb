#pragma once
// Who answered a stored request and what: each supplier asked as answered (when, which
// quotation), answered after the deadline, not answered yet, or not answered by a deadline
// gone by; each line with its quantity and each supplier's price, "não cotado" where an
// answer leaves the line out, and how many quotations it has against the minimum a line
// needs.

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

#include "roundtrip/RequestRecord.h"

namespace roundtrip {

class RequestCatalogue;

/// The quotations a line needs when the settings give no other number ([requests]
/// minimumQuotations): three, the usual rule of purchasing.
inline constexpr int kDefaultMinimumQuotations = 3;

struct SupplierAnswer {
  enum class State { Answered, Late, Waiting, Overdue };
  AskedSupplier supplier;
  State state = State::Waiting;
  long quotation = 0;    ///< the answer's quotation number; 0 without an answer
  QString answeredAt;    ///< when it was imported (UTC)
  bool reached = false;  ///< a send of the request reached the supplier
};

struct LineAnswers {
  RecordLine line;
  /// Per supplier asked (by code): the price quoted (decimal text with a point), or empty
  /// when the supplier was not asked for the line, answered without it, or has not answered.
  std::map<QString, QString> prices;
  QStringList askedOf;  ///< the suppliers whose workbook had the line
  int quotations = 0;
  bool belowMinimum = false;
};

struct RequestAnswers {
  std::vector<SupplierAnswer> suppliers;
  std::vector<LineAnswers> lines;
  int answered = 0;  ///< suppliers that answered, late or not
  int minimum = kDefaultMinimumQuotations;
  bool belowMinimum = false;  ///< fewer answers than the minimum
};

/// The answers of `request` as they stand on `today`. `quotedBy` gives the lines each
/// supplier was asked for (those it is qualified for; every line when it is not given).
RequestAnswers answersOf(const StoredRequest& request, QDate today, int minimum,
                         const std::map<QString, std::vector<RecordLine>>& quotedBy = {});

/// The answers of `request` today, against the minimum of the settings ([requests]
/// minimumQuotations), each supplier asked for the lines it is qualified for in `catalogue`:
/// what the answers window, `sup-headless compare --request` and the map on a request show.
RequestAnswers answersToday(const StoredRequest& request, const RequestCatalogue& catalogue);

/// A line's quantity asked and its unit ("2,5 KG").
QString requestedText(const RecordLine& line);

/// A supplier's state in words ("respondido em 15/02/2024 (cotação 5)", "sem resposta", ...).
QString stateText(const SupplierAnswer& answer);
/// A line's cell for a supplier: the price in the workstation's format, "não cotado",
/// "sem resposta" or "—" (not asked).
QString cellText(const RequestAnswers& answers, const LineAnswers& line, const QString& supplier);

/// The request in one line: its number, region, buyer, validity and deadline.
QString requestTitle(const StoredRequest& request);

/// The request's map as lines the buyer reads: the request, each supplier, each line with its
/// quotations, the warnings below the minimum and the count of answers.
QStringList answerReport(const StoredRequest& request, const RequestAnswers& answers);

/// The suppliers asked that have not answered: those a reminder goes to.
QStringList notAnswered(const RequestAnswers& answers);

}  // namespace roundtrip
