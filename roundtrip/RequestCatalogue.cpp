/*
 * Reads the purchasing database for the lists a request is chosen from, and builds the request for
 * one supplier. Queries go through select, which turns a statement that cannot be prepared or
 * executed into EDatabaseError, while a wrong choice or a request without lines raises
 * RequestRefused with a text for the user. request validates the period and the codes before it
 * gathers lines; requestFor starts from its result and narrows it to a stored record.
 */
#include "roundtrip/RequestCatalogue.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <algorithm>

#include "platform/settings/ClientSettings.h"
#include "roundtrip/RoundTripTexts.h"

namespace roundtrip {
namespace {

using Rows = std::vector<QStringList>;

// Values are bound by position, so they have to follow the order of the ? marks. Cells come back
// as trimmed text, so codes from blank-padded columns compare equal to the bare code, and a NULL
// becomes an empty string.
Rows select(const QSqlDatabase& database, const QString& statement, const QStringList& values) {
  QSqlQuery query(database);
  query.setForwardOnly(true);
  if (!query.prepare(statement)) throw sup::EDatabaseError(query.lastError().text());
  for (const QString& value : values) query.addBindValue(value);
  if (!query.exec()) throw sup::EDatabaseError(query.lastError().text());
  Rows rows;
  const int columns = query.record().count();
  while (query.next()) {
    QStringList row;
    for (int c = 0; c < columns; ++c) row << query.value(c).toString().trimmed();
    rows.push_back(std::move(row));
  }
  return rows;
}

// Takes column 0 as the code and column 1 as the name, so a statement passed here has to select
// them in that order.
std::vector<Choice> choices(const Rows& rows) {
  std::vector<Choice> list;
  for (const QStringList& row : rows) list.push_back({row.value(0), row.value(1)});
  return list;
}

}  // namespace

std::vector<Choice> RequestCatalogue::suppliers() const {
  return choices(select(database_,
                        QStringLiteral("SELECT CDFORNECED, NMRAZSOCFORN FROM FORNECEDOR "
                                       "ORDER BY NMRAZSOCFORN, CDFORNECED"),
                        {}));
}

std::vector<Choice> RequestCatalogue::regionsServedBy(const QString& supplierCode) const {
  return choices(select(database_,
                        QStringLiteral("SELECT R.CDREGIAO, R.NMREGIAO FROM REGIAOFORN RF "
                                       "JOIN REGIAO R ON R.CDREGIAO = RF.CDREGIAO "
                                       "WHERE RF.CDFORNECED = ? ORDER BY R.CDREGIAO"),
                        {supplierCode}));
}

std::vector<Choice> RequestCatalogue::buyers() const {
  return choices(select(database_,
                        QStringLiteral("SELECT CDOPERADOR, NMOPERADOR FROM OPERADOR "
                                       "ORDER BY NMOPERADOR, CDOPERADOR"),
                        {}));
}

// An unknown supplier and one with no address stored both give an empty string; a caller cannot
// tell them apart.
QString RequestCatalogue::supplierEmail(const QString& supplierCode) const {
  const Rows rows =
      select(database_, QStringLiteral("SELECT DSEMAILFORN FROM FORNECEDOR WHERE CDFORNECED = ?"), {supplierCode});
  return rows.empty() ? QString() : rows[0].value(0);
}

std::vector<Choice> RequestCatalogue::regions() const {
  return choices(select(database_, QStringLiteral("SELECT CDREGIAO, NMREGIAO FROM REGIAO ORDER BY CDREGIAO"), {}));
}

std::vector<Choice> RequestCatalogue::suppliersServing(const QString& regionCode) const {
  return choices(select(database_,
                        QStringLiteral("SELECT F.CDFORNECED, F.NMRAZSOCFORN FROM REGIAOFORN RF "
                                       "JOIN FORNECEDOR F ON F.CDFORNECED = RF.CDFORNECED "
                                       "WHERE RF.CDREGIAO = ? ORDER BY F.NMRAZSOCFORN, F.CDFORNECED"),
                        {regionCode}));
}

// Merges the suppliers' lines into one entry per product and brand: if two suppliers both carry
// product 10 in brand 2, the pair appears once. The inner joins leave out a product with no brand,
// as in request. Quantity and unit stay empty.
std::vector<RecordLine> RequestCatalogue::linesQuotedBy(const QStringList& suppliers) const {
  std::vector<RecordLine> lines;
  for (const QString& supplier : suppliers) {
    for (const QStringList& row :
         select(database_,
                QStringLiteral("SELECT P.CDARVPROD, P.NMPRODUTO, M.CDMARCA, M.NMMARCA FROM PRODFORN PF "
                               "JOIN PRODUTO P ON P.CDARVPROD = PF.CDARVPROD "
                               "JOIN PRODMARCA PM ON PM.CDARVPROD = P.CDARVPROD "
                               "JOIN MARCA M ON M.CDMARCA = PM.CDMARCA WHERE PF.CDFORNECED = ?"),
                {supplier})) {
      const bool known = std::any_of(lines.begin(), lines.end(),
                                     [&row](const RecordLine& l) { return l.product == row[0] && l.brand == row[2]; });
      if (!known) lines.push_back({row[0], row[2], QString(), QString(), row[1], row[3]});
    }
  }
  // The rows arrive supplier by supplier in no set order, so the sort is what makes the result
  // repeatable. Codes compare as text: 10 comes before 9.
  std::sort(lines.begin(), lines.end(), [](const RecordLine& a, const RecordLine& b) {
    return std::pair(a.product, a.brand) < std::pair(b.product, b.brand);
  });
  return lines;
}

// request makes the checks and gives the lines the supplier can quote now; of these the ones in
// the record stay, in the record's order and with its quantity and unit. For a record with 10/1
// and 20/3 and a supplier qualified for 20/3 and 30/1, just 20/3 is left.
Request RequestCatalogue::requestFor(const RequestRecord& record, const QString& supplierCode) const {
  Request r = request(supplierCode, record.region, record.buyer, record.validFrom, record.validTo);
  std::vector<RequestLine> asked;
  for (const RecordLine& line : record.lines) {
    for (const RequestLine& quoted : r.lines) {
      if (quoted.product != line.product || quoted.brand != line.brand) continue;
      asked.push_back(quoted);
      asked.back().quantity = line.quantity;
      asked.back().unit = line.unit;
    }
  }
  // request already refuses a supplier with no lines at all; this covers one whose lines all lie
  // outside the record.
  if (asked.empty()) throw RequestRefused(texts::kNothingToQuote().arg(r.header.supplierName));
  r.lines = std::move(asked);
  r.header.number = record.number;
  r.header.deadline = record.deadline;
  r.header.buyerContact = sup::clientSettings().mail.fromAddress;
  return r;
}

Request RequestCatalogue::request(const QString& supplierCode, const QString& regionCode, const QString& buyerCode,
                                  QDate validFrom, QDate validTo) const {
  // Checked before the first query, so a bad period is refused without touching the database.
  // Equal dates pass as a period of one day.
  if (!validFrom.isValid() || !validTo.isValid()) throw RequestRefused(texts::kInvalidDate());
  if (validTo < validFrom) {
    throw RequestRefused(texts::kBadValidity().arg(validFrom.toString(QStringLiteral("dd/MM/yyyy")),
                                                   validTo.toString(QStringLiteral("dd/MM/yyyy"))));
  }
  Request r;
  RequestHeader& h = r.header;
  h.validFrom = validFrom;
  h.validTo = validTo;

  const Rows supplier =
      select(database_, QStringLiteral("SELECT NMRAZSOCFORN, NRINSJURFORN FROM FORNECEDOR WHERE CDFORNECED = ?"),
             {supplierCode});
  if (supplier.empty()) throw RequestRefused(texts::kUnknownSupplier().arg(supplierCode));
  h.supplierName = supplier[0][0];
  h.supplierRegistration = supplier[0][1];

  const Rows region =
      select(database_, QStringLiteral("SELECT CDREGIAO, NMREGIAO FROM REGIAO WHERE CDREGIAO = ?"), {regionCode});
  if (region.empty()) throw RequestRefused(texts::kUnknownRegion().arg(regionCode));
  // The header takes the code as the database holds it, trimmed by select, instead of the
  // argument, and the check against REGIAOFORN below uses that same code.
  h.region = region[0][0];
  h.regionName = region[0][1];

  const Rows buyer = select(
      database_, QStringLiteral("SELECT CDOPERADOR, NMOPERADOR FROM OPERADOR WHERE CDOPERADOR = ?"), {buyerCode});
  if (buyer.empty()) throw RequestRefused(texts::kUnknownBuyer().arg(buyerCode));
  h.buyer = buyer[0][0];
  h.buyerName = buyer[0][1];

  // Only the existence of a row matters. The check comes after the look-ups because its message
  // names both the supplier and the region.
  if (select(database_, QStringLiteral("SELECT 1 FROM REGIAOFORN WHERE CDFORNECED = ? AND CDREGIAO = ?"),
             {supplierCode, h.region})
          .empty()) {
    throw RequestRefused(texts::kRegionNotServed().arg(h.supplierName, h.region + u' ' + h.regionName));
  }

  // A product without a registered brand cannot be quoted (the import refuses any brand
  // for it), so it gets no row.
  for (const QStringList& row :
       select(database_,
              QStringLiteral("SELECT P.CDARVPROD, P.NMPRODUTO, M.CDMARCA, M.NMMARCA FROM PRODFORN PF "
                             "JOIN PRODUTO P ON P.CDARVPROD = PF.CDARVPROD "
                             "JOIN PRODMARCA PM ON PM.CDARVPROD = P.CDARVPROD "
                             "JOIN MARCA M ON M.CDMARCA = PM.CDMARCA "
                             "WHERE PF.CDFORNECED = ? ORDER BY P.CDARVPROD, M.CDMARCA"),
              {supplierCode})) {
    // Filled by position with each code followed by its name, whereas linesQuotedBy puts both
    // codes first for a RecordLine; mixing up the two orders would still compile, as the values
    // are all strings.
    r.lines.push_back({row[0], row[1], row[2], row[3], QString(), QString()});
  }
  if (r.lines.empty()) throw RequestRefused(texts::kNothingToQuote().arg(h.supplierName));
  return r;
}

}  // namespace roundtrip
