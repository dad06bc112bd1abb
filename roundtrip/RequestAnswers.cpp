/*
 * Works out how a request for quotations stands and puts the result into words. answersOf joins
 * the stored request's suppliers, received answers and answered items in memory; answersToday
 * supplies the current date, the configured minimum and the lines each supplier is qualified for.
 * Suppliers are settled before lines, because a line's prices are looked up by the quotation
 * number chosen for each supplier. The text functions read that result and change nothing.
 */
#include "roundtrip/RequestAnswers.h"

#include <QDateTime>
#include <algorithm>

#include "platform/settings/ClientSettings.h"
#include "platform/text/RegionalSettings.h"
#include "roundtrip/RequestCatalogue.h"
#include "roundtrip/RoundTripTexts.h"

namespace roundtrip {
namespace {

QString shown(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

// The day of an import's UTC time stamp, as the deadline is a day.
QDate dayOf(const QString& stamp) { return QDateTime::fromString(stamp, Qt::ISODate).date(); }

// A supplier missing from quotedBy counts as asked for every line, which is what the empty default
// map relies on; one present with an empty list was asked for none.
bool asked(const std::map<QString, std::vector<RecordLine>>& quotedBy, const QString& supplier,
           const RecordLine& line) {
  const auto found = quotedBy.find(supplier);
  if (found == quotedBy.end()) return true;
  return std::any_of(found->second.begin(), found->second.end(),
                     [&line](const RecordLine& l) { return l.product == line.product && l.brand == line.brand; });
}

}  // namespace

RequestAnswers answersOf(const StoredRequest& request, QDate today, int minimum,
                         const std::map<QString, std::vector<RecordLine>>& quotedBy) {
  RequestAnswers out;
  out.minimum = minimum;
  const QDate deadline = request.record.deadline;
  for (const AskedSupplier& supplier : request.suppliers) {
    SupplierAnswer a;
    a.supplier = supplier;
    a.reached = request.sentTo(supplier.code);
    // The supplier's latest answer counts.
    for (const ReceivedAnswer& r : request.answers) {
      // answeredAt starts empty, so the first answer passes. After that the stamps are compared as
      // text, which follows time only while they share one ISO format; on equal stamps the later
      // in the list wins.
      if (r.supplier == supplier.code && r.importedAt >= a.answeredAt) {
        a.quotation = r.quotation;
        a.answeredAt = r.importedAt;
      }
    }
    if (a.quotation) {
      // Late begins the day after the deadline: with a deadline of 15/02, an answer stamped at any
      // hour of 15/02 is Answered and one of 16/02 is Late. Both count in answered.
      a.state = dayOf(a.answeredAt) > deadline ? SupplierAnswer::State::Late : SupplierAnswer::State::Answered;
      ++out.answered;
    } else {
      a.state = today > deadline ? SupplierAnswer::State::Overdue : SupplierAnswer::State::Waiting;
    }
    out.suppliers.push_back(a);
  }
  for (const RecordLine& line : request.record.lines) {
    LineAnswers l;
    l.line = line;
    for (const SupplierAnswer& a : out.suppliers) {
      if (!asked(quotedBy, a.supplier.code, line)) continue;
      // Noted before the answer is looked at, so that cellText can tell a supplier that has not
      // answered from one not asked for the line.
      l.askedOf << a.supplier.code;
      if (!a.quotation) continue;
      for (const AnsweredItem& item : request.answeredItems) {
        // Matching the quotation number keeps out prices of a replaced answer: after quotations 5
        // and then 9 from one supplier, only the items of 9 count.
        if (item.quotation == a.quotation && item.product == line.product && item.brand == line.brand) {
          l.prices[a.supplier.code] = item.price;
          ++l.quotations;
        }
      }
    }
    // With a minimum of 3 and three answers, a line that one supplier left out has 2 quotations
    // and is below the minimum, while the request itself is not.
    l.belowMinimum = l.quotations < minimum;
    out.lines.push_back(l);
  }
  out.belowMinimum = out.answered < minimum;
  return out;
}

RequestAnswers answersToday(const StoredRequest& request, const RequestCatalogue& catalogue) {
  std::map<QString, std::vector<RecordLine>> quotedBy;
  // Each supplier of the record gets an entry even if its list is empty, since without one asked()
  // would take it as asked for everything.
  for (const QString& supplier : request.record.suppliers) quotedBy[supplier] = catalogue.linesQuotedBy({supplier});
  return answersOf(request, QDate::currentDate(), sup::clientSettings().minimumQuotations, quotedBy);
}

QString requestedText(const RecordLine& line) { return QString(line.quantity).replace(u'.', u',') + u' ' + line.unit; }

QString stateText(const SupplierAnswer& a) {
  switch (a.state) {
    case SupplierAnswer::State::Answered:
      return texts::kAnswered().arg(shown(dayOf(a.answeredAt))).arg(a.quotation);
    case SupplierAnswer::State::Late:
      return texts::kAnsweredLate().arg(shown(dayOf(a.answeredAt))).arg(a.quotation);
    case SupplierAnswer::State::Overdue:
      return texts::kOverdue();
    case SupplierAnswer::State::Waiting:
      break;
  }
  return texts::kWaiting();
}

QString cellText(const RequestAnswers& answers, const LineAnswers& line, const QString& supplier) {
  const auto price = line.prices.find(supplier);
  if (price != line.prices.end()) {
    // The decimal as stored, its zeros past the second decimal left out.
    QString text = price->second;
    const qsizetype point = text.indexOf(u'.');
    // Without a point indexOf gives -1 and the chopping loop would eat the zeros of a whole
    // number, turning 1000 into 10. With it, 12 becomes 12.00; 12.5 and 12.5000 both become 12.50,
    // and 12.3456 stays.
    if (point < 0) text += QStringLiteral(".00");
    while (text.size() - text.indexOf(u'.') > 3 && text.endsWith(u'0')) text.chop(1);
    while (text.size() - text.indexOf(u'.') < 3) text += u'0';
    return text.replace(u'.', sup::formatSettings().decimalSeparator);
  }
  if (!line.askedOf.contains(supplier)) return QStringLiteral("—");
  for (const SupplierAnswer& a : answers.suppliers) {
    if (a.supplier.code == supplier) return a.quotation ? texts::kNotQuoted() : texts::kNoAnswer();
  }
  return QStringLiteral("—");
}

QString requestTitle(const StoredRequest& request) {
  const RequestRecord& r = request.record;
  // All values go into one arg call, which fills the places in a single pass, so a percent sign
  // and digit inside a name is not taken for a place.
  return texts::kMapTitle().arg(QString::number(r.number), r.region + u' ' + r.regionName, r.buyer + u' ' + r.buyerName,
                                shown(r.validFrom), shown(r.validTo), shown(r.deadline));
}

QStringList answerReport(const StoredRequest& request, const RequestAnswers& answers) {
  QStringList lines;
  lines << requestTitle(request);
  for (const SupplierAnswer& a : answers.suppliers) {
    lines << QStringLiteral("  %1 %2: %3").arg(a.supplier.code, a.supplier.companyName, stateText(a));
  }
  for (const LineAnswers& l : answers.lines) {
    QStringList cells;
    for (const SupplierAnswer& a : answers.suppliers)
      cells << QStringLiteral("%1: %2").arg(a.supplier.code, cellText(answers, l, a.supplier.code));
    QString text =
        QStringLiteral("  %1 %2 / %3 %4  %5 %6 | %7")
            .arg(l.line.product, l.line.productName, l.line.brand, l.line.brandName,
                 QString(l.line.quantity).replace(u'.', u','), l.line.unit, cells.join(QStringLiteral(" | ")));
    if (l.belowMinimum)
      text += QStringLiteral("  ") + texts::kLineBelowMinimum()
                                         .arg(sup::countText(l.quotations, "contagem.cotacao", "contagem.cotacoes"))
                                         .arg(answers.minimum);
    lines << text;
  }
  lines << (answers.belowMinimum ? texts::kRequestBelowMinimum() : texts::kRequestAnswers())
               .arg(answers.answered)
               .arg(answers.suppliers.size())
               .arg(answers.minimum);
  return lines;
}

// A late answer has a quotation number and so keeps its supplier off the list; whether a send
// reached the supplier plays no part.
QStringList notAnswered(const RequestAnswers& answers) {
  QStringList codes;
  for (const SupplierAnswer& a : answers.suppliers)
    if (!a.quotation) codes << a.supplier.code;
  return codes;
}

}  // namespace roundtrip
