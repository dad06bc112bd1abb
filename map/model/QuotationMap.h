#pragma once
// The quotation map: products (by product and brand) as rows, the quotations valid on a
// date as columns, each cell a supplier's offer with its equivalent cash price and its
// marks. Built from the data packets of "Sup03310.rdmMapaCotacao.MapaCotacao"
// and "ItensMapaCotacao" (docs/protocol.md); the rules are in docs/quotation-map.md.

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

#include "map/model/CashEquivalent.h"
#include "platform/dataset/DataPacket.h"
#include "platform/dataset/PacketTable.h"

namespace quotationmap {

/// One quotation: a column of the map.
struct QuotationColumn {
  qint64 number = 0;
  QString supplier, tradeName, companyName, registration;
  QString buyer, branch;
  QDate validFrom, validTo;
  QString freight;  // "C" paid by the supplier, "F" paid by the buyer
  QString paymentForm, paymentFormName;
  PaymentConditions conditions;
  Schedule schedule;  // for the map's date
  QStringList notes;
  QString spreadsheetFlag, sha256, importedAt;
  /// The text this quotation's text replaced, kept and restorable: its number (NRSUBST) and
  /// when it was imported; 0 when it replaced none (or the server does not say).
  qint64 replacedVersion = 0;
  QString replacedImportedAt;
  /// Whether the freight and the payment condition priced are the ones the supplier's answer
  /// gave ("condição da resposta") or its register's ("condição do cadastro"),
  /// docs/quotation-map.md.
  bool freightFromAnswer = true, conditionFromAnswer = true;

  /// The name the map shows: the trade name, else the company name, else the code.
  QString displayName() const;
  bool freightPaidByBuyer() const { return freight == QLatin1String("F"); }
};

/// A supplier's offer for one row (a map holds one for every item: its members are packed).
struct Offer {
  double price = 0;
  double quantity = 0;
  QDate validFrom, validTo;
  double equivalent = 0;  // rounded to kEquivalentDecimals
  int item = 0;           // the item's number in its quotation
  bool best = false;      // lowest equivalent price of its product
  bool tie = false;       // best, and another offer of the product is as low
};

struct MapRow {
  QString product, productName, brand, brandName;
  std::vector<std::optional<Offer>> offers;  // one per column
  /// Index of the first row of this product (rows of one product are adjacent).
  bool firstOfProduct = true;
  /// On a map opened on a request (map/model/MapRequest.h): what stands where a quotation
  /// makes no offer, by the quotation's supplier ("não cotado" for a line it was asked for);
  /// the quantity asked ("150 UN"); and, when the line has fewer quotations than the minimum,
  /// the warning. Empty on any other map.
  std::map<QString, QString> absentBySupplier;
  QString requested, shortfall;
};

struct QuotationMap {
  QString region, buyer;          // buyer empty: every buyer
  QString regionName, buyerName;  // as the register names them, for captions
  QDate date;
  long request = 0;  // the request for quotations the map is opened on; 0 for none
  double monthlyRatePercent = kDefaultMonthlyRatePercent;
  std::vector<QuotationColumn> columns;
  std::vector<MapRow> rows;

  bool empty() const { return columns.empty(); }
  int bestCount() const;
  int tieCount() const;  // products whose best price is a tie
};

/// Reads the packets of "MapaCotacao" (quotations, terms, notes) and "ItensMapaCotacao" (their
/// items) into a map for `date` at the monthly rate. Rows come in product and brand order,
/// columns in the order of the suppliers' names. Raises sup::EServerError when a packet lacks a
/// field the map needs.
QuotationMap buildMap(const sup::PacketTable& quotations, const sup::PacketTable& items, QDate date,
                      double monthlyRatePercent);
/// The same from packets as a DataPacket holds them.
QuotationMap buildMap(const sup::DataPacket& quotations, const sup::DataPacket& items, QDate date,
                      double monthlyRatePercent);

/// Equivalent prices and marks again, for another monthly rate.
void reprice(QuotationMap& map, double monthlyRatePercent);

/// The order of the quotations side by side: by the suppliers' names (as built), by the number
/// of best prices they hold (most first), or by their total (the sum of equivalent price times
/// quantity over the offers they make, lowest first). Ties keep the order by name.
enum class SupplierOrder { ByName, ByBestPrices, ByTotal };
/// The columns in that order, each row's offers with them.
void orderSuppliers(QuotationMap& map, SupplierOrder order);

}  // namespace quotationmap
