/*
 * Turns two packets of rows into a grid of products against quotations, with the lowest cash
 * equivalents of each product marked. buildMap reads the quotations, sorts the columns and only
 * then reads the items, because an offer is stored in its row at its column's final index. The
 * rows are sorted next, since the marking walks runs of adjacent rows of one product, and reprice
 * comes last to fill in equivalents and marks. On a finished map, reprice can run again for
 * another rate, and orderSuppliers moves columns and offers by one permutation so that their
 * indexes stay matched.
 */
#include "map/model/QuotationMap.h"

#include <QHash>
#include <algorithm>
#include <charconv>
#include <limits>
#include <tuple>
#include <unordered_map>

#include "map/model/MapTexts.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TermsSourceNote.h"

namespace quotationmap {
namespace {

// The packet's fields by name, looked up once.
class Fields {
 public:
  // Keeps only a reference, so the packet must outlive this object.
  explicit Fields(const sup::PacketTable& packet) : packet_(packet) {}
  int operator[](const char* name) {
    const int index = packet_.fieldIndex(QLatin1String(name));
    // Raising here means that an index obtained through this operator is never negative, so the
    // row loops use it unchecked.
    if (index < 0) throw sup::EServerError(texts::missingField().arg(QLatin1String(name)));
    return index;
  }

 private:
  const sup::PacketTable& packet_;
};

// Nothing for a null cell or a number outside int, so that 3000000000 is refused instead of
// wrapping to a negative value.
std::optional<int> integer(const sup::PacketTable& packet, size_t row, int field) {
  const std::optional<std::int64_t> value = packet.integer(row, field);
  if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(*value);
}

// A decimal text as the service writes it ("12.5", "0.34825") through std::from_chars, which
// reads it exactly as QString::toDouble does and many times faster; any other text (a sign, an
// exponent, blanks) goes to toDouble.
double decimalOf(std::string_view text) {
  bool plain = !text.empty();
  for (size_t i = 0; i < text.size() && plain; ++i) {
    const char c = text[i];
    // A minus in first place also keeps the quick path: "-3.5" stays plain, while "+3.5" and "1e3"
    // do not.
    plain = (c >= '0' && c <= '9') || c == '.' || (i == 0 && c == '-');
  }
  double value = 0;
  if (plain) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size()) return value;
  }
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toDouble();
}

double decimal(const sup::PacketTable& packet, size_t row, int field) { return decimalOf(packet.text(row, field)); }

// Text that is not an ISO date, empty text included, gives an invalid QDate and raises nothing.
QDate isoDate(const QString& text) { return QDate::fromString(text, Qt::ISODate); }
QDate isoDate(std::string_view text) {
  return isoDate(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// The items of a map share a handful of validity dates, mostly one after the other: each is
// read once. A column's equal texts are one cell of the table.
class DateCache {
 public:
  explicit DateCache(const sup::PacketTable& packet) : packet_(packet) {}
  QDate operator()(sup::PacketTable::Cell cell) {
    // At the start last_ is kNull and lastDate_ is invalid, so null cells at the head of the
    // packet are answered without a lookup.
    if (cell == last_) return lastDate_;
    // try_emplace puts in an invalid date and tells whether the cell is new; only then is its text
    // parsed. The date depends on the cell alone, so one cache can serve both the start and the
    // end field.
    auto [at, added] = dates_.try_emplace(cell);
    if (added) at->second = isoDate(packet_.textAt(cell));
    last_ = cell;
    lastDate_ = at->second;
    return lastDate_;
  }

 private:
  const sup::PacketTable& packet_;
  std::unordered_map<sup::PacketTable::Cell, QDate> dates_;
  sup::PacketTable::Cell last_ = sup::PacketTable::kNull;
  QDate lastDate_;
};

// A row's key: the cells of its product and brand (equal texts of a column are one cell).
struct RowKey {
  sup::PacketTable::Cell product, brand;
  bool operator==(const RowKey& other) const = default;
};

struct RowKeyHash {
  // With a 64-bit size_t and cells below 2^32, product and brand fill separate halves: product 3
  // with brand 5 gives 3 * 2^32 + 5 = 12884901893.
  size_t operator()(const RowKey& key) const { return (size_t(key.product) << 32) ^ key.brand; }
};

// Takes one run of rows with equal product at a time, so all brands of a product compete with each
// other and the rows must already be sorted by product. The first pass finds the lowest equivalent
// and how many offers share it, the second sets the marks. With units 120, 100, 100 the lowest is
// 100 and atLowest is 2, so the last two offers are both best and tie.
void markBest(QuotationMap& map) {
  size_t first = 0;
  while (first < map.rows.size()) {
    size_t end = first + 1;
    while (end < map.rows.size() && map.rows[end].product == map.rows[first].product) ++end;
    std::optional<long long> lowest;
    int atLowest = 0;
    for (size_t r = first; r < end; ++r) {
      for (auto& offer : map.rows[r].offers) {
        if (!offer) continue;
        // Whole units are compared, not doubles, so equality is exact and a tie cannot be lost to
        // a difference in the last bits.
        const long long units = equivalentUnits(offer->equivalent);
        if (!lowest || units < *lowest) {
          // A new lowest starts the count again at 1; offers counted at the earlier, higher price
          // no longer matter.
          lowest = units;
          atLowest = 1;
        } else if (units == *lowest) {
          ++atLowest;
        }
      }
    }
    for (size_t r = first; r < end; ++r) {
      map.rows[r].firstOfProduct = r == first;
      for (auto& offer : map.rows[r].offers) {
        if (!offer) continue;
        // Both marks are assigned on every offer, not merely switched on, which clears those left
        // by an earlier rate.
        offer->best = lowest && equivalentUnits(offer->equivalent) == *lowest;
        offer->tie = offer->best && atLowest > 1;
      }
    }
    first = end;
  }
}

}  // namespace

// A name made only of blanks counts as missing. The supplier's code, the last resort, is returned
// untrimmed.
QString QuotationColumn::displayName() const {
  if (!tradeName.trimmed().isEmpty()) return tradeName.trimmed();
  if (!companyName.trimmed().isEmpty()) return companyName.trimmed();
  return supplier;
}

// Counts offers, not products: a best price shared by two suppliers adds 2.
int QuotationMap::bestCount() const {
  int count = 0;
  for (const MapRow& row : rows)
    for (const auto& offer : row.offers) count += offer && offer->best;
  return count;
}

// Counts each tied product once, however many offers share the price. Remembering only the last
// product counted is enough because rows of one product are adjacent.
int QuotationMap::tieCount() const {
  int count = 0;
  QString last;
  for (const MapRow& row : rows) {
    for (const auto& offer : row.offers) {
      if (offer && offer->tie && row.product != last) {
        ++count;
        last = row.product;
      }
    }
  }
  return count;
}

namespace {

using ColumnIndex = std::unordered_map<qint64, size_t>;

// The order of the suppliers' names; one supplier's quotations by buyer, validity and number.
bool namedBefore(const QuotationColumn& x, const QuotationColumn& y) {
  // Names that differ only in case are equal here and fall through to buyer, validity and number.
  const int byName = QString::compare(x.displayName(), y.displayName(), Qt::CaseInsensitive);
  if (byName != 0) return byName < 0;
  if (x.buyer != y.buyer) return x.buyer < y.buyer;
  if (x.validFrom != y.validFrom) return x.validFrom < y.validFrom;
  return x.number < y.number;
}

// Where a quotation's terms came from: the note a request's workbook gives its file says;
// without it, a file converted from a workbook (the run's flag "S") carries the register's terms,
// and a ready-made file the ones the supplier's own system wrote.
void readTermsSource(QuotationColumn& column) {
  // The first note that can be read as a source note decides and later ones are not looked at, so
  // the notes must already be in their final order.
  for (const QString& note : column.notes) {
    if (const std::optional<sup::TermsSource> source = sup::readTermsSourceNote(note)) {
      column.freightFromAnswer = source->freightOffered;
      column.conditionFromAnswer = source->conditionOffered;
      return;
    }
  }
  const bool converted = column.spreadsheetFlag == QLatin1String("S");
  column.freightFromAnswer = column.conditionFromAnswer = !converted;
}

// The quotations with their terms and notes, in the packet's order, whatever the order of its lines.
void readQuotations(const sup::PacketTable& packet, QuotationMap& map) {
  Fields f(packet);
  // The indexes are resolved before any row is read, so a packet lacking a required field is
  // refused even when it has no rows.
  const int kind = f["IDLINHA"], number = f["NRCOTACAO"], seq = f["NRSEQ"];
  const int from = f["DTINIVALCOT"], to = f["DTFINVALCOT"];
  const int days = f["NRDIASPGTO"], percentage = f["VRPERCPGTO"], note = f["DSOBSCOT"];
  const int supplier = f["CDFORNECED"], tradeName = f["NMFANTFORN"], companyName = f["NMRAZSOCFORN"];
  const int registration = f["NRINSJURFORN"], buyer = f["CDOPERADOR"], branch = f["CDFILIAL"];
  const int freight = f["IDTPFRETCOT"], form = f["CDFORMPGTO"], formName = f["NMFORMPGTO"];
  const int payKind = f["IDTPFORPGTCOT"], fixedDay = f["NRDIAPGFIXCOT"], instalments = f["NRPARCPGTOCOT"];
  const int dayIndicator = f["IDUTDIAPGTCOT"], flag = f["IDPLANILHA"], hash = f["DSHASHTEXTO"];
  const int imported = f["DTIMPORTACAO"];
  // The kept text a quotation replaced: fields a server before them does not send.
  const int replaced = packet.fieldIndex(QStringLiteral("NRSUBST"));
  // fieldIndex gives a negative index for an absent field where Fields would raise. The loop tests
  // for it, and the column then keeps its defaults, 0 and an empty text.
  const int replacedImported = packet.fieldIndex(QStringLiteral("DTIMPORTACAOSUBST"));
  // A number that is null counts as 0. readItems falls back to the same 0, so both packets are
  // matched by one rule.
  const auto numberOf = [&](size_t row, int field) { return packet.integer(row, field).value_or(0); };

  ColumnIndex columnOf;
  for (size_t row = 0; row < packet.rowCount(); ++row) {
    // The first pass creates the columns only, so that columnOf knows every quotation before a
    // term or note looks for its own.
    if (packet.text(row, kind) != "C") continue;
    QuotationColumn c;
    c.number = numberOf(row, number);
    c.supplier = packet.qtext(row, supplier);
    c.tradeName = packet.qtext(row, tradeName);
    c.companyName = packet.qtext(row, companyName);
    c.registration = packet.qtext(row, registration);
    c.buyer = packet.qtext(row, buyer);
    c.branch = packet.qtext(row, branch);
    c.validFrom = isoDate(packet.text(row, from));
    c.validTo = isoDate(packet.text(row, to));
    c.freight = packet.qtext(row, freight);
    c.paymentForm = packet.qtext(row, form);
    c.paymentFormName = packet.qtext(row, formName);
    c.conditions.kind = packet.qtext(row, payKind);
    c.conditions.fixedDay = integer(packet, row, fixedDay);
    c.conditions.instalments = integer(packet, row, instalments);
    c.conditions.dayIndicator = packet.qtext(row, dayIndicator);
    c.spreadsheetFlag = packet.qtext(row, flag);
    c.sha256 = packet.qtext(row, hash);
    c.importedAt = packet.qtext(row, imported);
    if (replaced >= 0) c.replacedVersion = numberOf(row, replaced);
    if (replacedImported >= 0) c.replacedImportedAt = packet.qtext(row, replacedImported);
    // The size before push_back is the index the new column will get. emplace leaves an existing
    // entry alone, so terms and notes of a repeated number would go to its first column.
    columnOf.emplace(c.number, map.columns.size());
    map.columns.push_back(std::move(c));
  }
  // Parallel to map.columns; each term or note is paired with its sequence number until it can be
  // sorted.
  std::vector<std::vector<std::pair<int, PaymentTerm>>> terms(map.columns.size());
  std::vector<std::vector<std::pair<int, QString>>> notes(map.columns.size());
  for (size_t row = 0; row < packet.rowCount(); ++row) {
    const std::string_view k = packet.text(row, kind);
    if (k != "P" && k != "O") continue;
    const auto found = columnOf.find(numberOf(row, number));
    // A term or note whose quotation has no "C" line is dropped.
    if (found == columnOf.end()) continue;
    // A missing sequence number becomes 0 and sorts ahead of the positive ones.
    const int order = integer(packet, row, seq).value_or(0);
    // A term without a usable number of days gets -1, which keeps it distinct from a real 0.
    if (k == "P")
      terms[found->second].push_back(
          {order, {integer(packet, row, days).value_or(-1), decimal(packet, row, percentage)}});
    else
      notes[found->second].push_back({order, packet.qtext(row, note)});
  }
  for (size_t c = 0; c < map.columns.size(); ++c) {
    // Only the sequence number is compared, and the stable sort leaves lines with equal numbers in
    // packet order.
    std::stable_sort(terms[c].begin(), terms[c].end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::stable_sort(notes[c].begin(), notes[c].end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [order, term] : terms[c]) map.columns[c].conditions.terms.push_back(term);
    for (auto& [order, line] : notes[c]) map.columns[c].notes << line;
    // Must follow the loop above, since it searches the column's notes.
    readTermsSource(map.columns[c]);
  }
}

// The columns in the order of the suppliers' names; gives the column of each quotation.
ColumnIndex orderColumns(QuotationMap& map) {
  std::vector<size_t> order(map.columns.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Indexes are sorted instead of the columns themselves, because the comparison reads
  // map.columns, which must stay intact until the order is settled. The columns are moved only
  // afterwards.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return namedBefore(map.columns[a], map.columns[b]); });
  std::vector<QuotationColumn> sorted;
  sorted.reserve(order.size());
  for (size_t i : order) sorted.push_back(std::move(map.columns[i]));
  map.columns = std::move(sorted);
  // Built after the move: the index made while reading the packet held positions in packet order,
  // which are now out of date.
  ColumnIndex columnOf;
  for (size_t i = 0; i < map.columns.size(); ++i) columnOf.emplace(map.columns[i].number, i);
  return columnOf;
}

// Rows by product and brand, in the items' order; a quotation that quotes a pair twice keeps
// its first item. An item of a quotation that the quotations' packet does not hold is left out.
void readItems(const sup::PacketTable& items, const ColumnIndex& columnOf, QuotationMap& map) {
  Fields g(items);
  const int itemQuotation = g["NRCOTACAO"], item = g["NRITEM"];
  const int product = g["CDARVPROD"], productName = g["NMPRODUTO"], brand = g["CDMARCA"], brandName = g["NMMARCA"];
  const int quantity = g["QTITEM"], price = g["VRUNITARIO"], itemFrom = g["DTINIVALITEM"], itemTo = g["DTFINVALITEM"];
  // Items come quotation by quotation: the column of the last one is kept at hand.
  std::unordered_map<RowKey, size_t, RowKeyHash> rowOf;
  DateCache itemDate(items);
  // Empty at first and therefore unequal to any cell, even a null one, so the first row always
  // looks up its column.
  std::optional<sup::PacketTable::Cell> lastQuotation;
  auto lastColumn = columnOf.end();
  for (size_t row = 0; row < items.rowCount(); ++row) {
    const sup::PacketTable::Cell quotation = items.cell(row, itemQuotation);
    if (quotation != lastQuotation) {
      lastColumn = columnOf.find(items.integer(row, itemQuotation).value_or(0));
      lastQuotation = quotation;
    }
    if (lastColumn == columnOf.end()) continue;
    // map.rows.size() is the index a new row is about to get, and is ignored when the pair is
    // already known. An index is kept, not a pointer, because push_back may move the rows.
    auto [at, added] = rowOf.try_emplace(RowKey{items.cell(row, product), items.cell(row, brand)}, map.rows.size());
    if (added) {
      MapRow r;
      r.product = items.qtext(row, product);
      r.productName = items.qtext(row, productName);
      r.brand = items.qtext(row, brand);
      r.brandName = items.qtext(row, brandName);
      // Every row gets a slot for every column, quoted or not; the loops over offers index by
      // column and rely on that.
      r.offers.resize(map.columns.size());
      map.rows.push_back(std::move(r));
    }
    auto& cell = map.rows[at->second].offers[lastColumn->second];
    const int itemNumber = integer(items, row, item).value_or(0);
    // The lowest item number wins whatever the reading order: of items 4, 2 and 7, 4 is stored, 2
    // replaces it and 7 is skipped. Equal numbers keep the one read first.
    if (cell && cell->item <= itemNumber) continue;
    Offer offer;
    offer.item = itemNumber;
    offer.price = decimal(items, row, price);
    offer.quantity = decimal(items, row, quantity);
    offer.validFrom = itemDate(items.cell(row, itemFrom));
    offer.validTo = itemDate(items.cell(row, itemTo));
    cell = std::move(offer);
  }
}

// The rows in product and brand order.
void orderRows(QuotationMap& map) {
  // Codes are compared as text, so product "10" comes before "9".
  std::sort(map.rows.begin(), map.rows.end(), [](const MapRow& a, const MapRow& b) {
    return std::tie(a.product, a.brand) < std::tie(b.product, b.brand);
  });
}

}  // namespace

QuotationMap buildMap(const sup::DataPacket& packet, const sup::DataPacket& itemPacket, QDate date,
                      double monthlyRatePercent) {
  // The tables are temporaries that last until this call returns, which is enough as the map has
  // no member referring to a table.
  return buildMap(sup::PacketTable(packet), sup::PacketTable(itemPacket), date, monthlyRatePercent);
}

QuotationMap buildMap(const sup::PacketTable& packet, const sup::PacketTable& itemPacket, QDate date,
                      double monthlyRatePercent) {
  QuotationMap map;
  // Must be set before reprice, which works out the payment schedules from it.
  map.date = date;
  map.monthlyRatePercent = monthlyRatePercent;
  readQuotations(packet, map);
  const ColumnIndex columnOf = orderColumns(map);
  readItems(itemPacket, columnOf, map);
  orderRows(map);
  reprice(map, monthlyRatePercent);
  return map;
}

// Ranks by the marks and equivalents of the last reprice. reprice does not move columns, so after
// a new rate this has to be called again for the order to follow it.
void orderSuppliers(QuotationMap& map, SupplierOrder order) {
  const size_t count = map.columns.size();
  std::vector<int> best(count, 0);
  std::vector<double> total(count, 0);
  for (const MapRow& row : map.rows) {
    for (size_t c = 0; c < count; ++c) {
      if (!row.offers[c]) continue;
      // Adds 1 for a best offer and 0 otherwise; a tied best price counts for each supplier
      // holding it.
      best[c] += row.offers[c]->best;
      total[c] += row.offers[c]->equivalent * row.offers[c]->quantity;
    }
  }
  std::vector<size_t> permutation(count);
  for (size_t i = 0; i < count; ++i) permutation[i] = i;
  std::stable_sort(permutation.begin(), permutation.end(), [&](size_t a, size_t b) {
    // Best counts of 3, 5 and 3 put the second column first and leave the other two to the name
    // order. ByName skips both tests.
    if (order == SupplierOrder::ByBestPrices && best[a] != best[b]) return best[a] > best[b];
    if (order == SupplierOrder::ByTotal && total[a] != total[b]) return total[a] < total[b];
    return namedBefore(map.columns[a], map.columns[b]);
  });
  std::vector<QuotationColumn> columns;
  columns.reserve(count);
  for (size_t i : permutation) columns.push_back(std::move(map.columns[i]));
  map.columns = std::move(columns);
  // One spare row, reused: each row is gathered into it and swapped, and the row's old vector
  // serves the next one. permutation[i] is the old index of the column now at i, so {2, 0, 1}
  // brings old column 2 to the front. Each slot is overwritten before the swap, so nothing passes
  // from one row to another.
  std::vector<std::optional<Offer>> offers(count);
  for (MapRow& row : map.rows) {
    for (size_t i = 0; i < count; ++i) offers[i] = std::move(row.offers[permutation[i]]);
    row.offers.swap(offers);
  }
}

void reprice(QuotationMap& map, double monthlyRatePercent) {
  map.monthlyRatePercent = monthlyRatePercent;
  std::vector<double> factors;  // a column's terms are worth the same for each of its offers
  for (QuotationColumn& column : map.columns) {
    // Recomputed from map.date on each call, so a changed date takes effect here as well as a
    // changed rate.
    column.schedule = paymentSchedule(column.conditions, map.date);
    factors.push_back(presentValueFactor(column.schedule, monthlyRatePercent));
  }
  for (MapRow& row : map.rows) {
    for (size_t c = 0; c < row.offers.size(); ++c) {
      // Starts from the quoted price, never from the previous equivalent, so rounding does not
      // build up over repeated calls.
      if (row.offers[c]) row.offers[c]->equivalent = equivalentCashPrice(row.offers[c]->price, factors[c]);
    }
  }
  // Another rate can change which offer is lowest, so the marks must follow the new equivalents.
  markBest(map);
}

}  // namespace quotationmap
