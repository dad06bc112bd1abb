/*
 * Turns an award of quotation items into purchase orders, one order per quotation, and lists,
 * cancels and marks those orders as sent. A remote call enters through addPurchaseOrders, which
 * copies its arguments and calls the service; the service checks what needs no database, then
 * works on a leased connection. An approval goes through ApprovalRun, which validates the whole
 * list of lines inside one transaction before it writes anything. Amounts are computed as scaled
 * integers and travel as decimal text, so no binary fraction enters them. Refusals and database
 * failures both leave as ServiceError, which the call wrapper logs and turns into a failure for
 * the client.
 */
#include "server/PurchaseOrderService.h"

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>

#include "platform/text/UserTextTable.h"
#include "server/DecimalText.h"
#include "server/ImportService.h"
#include "server/PacketWriter.h"
#include "server/QuotationMapService.h"
#include "server/Stamps.h"

namespace appserver {
namespace {

using db::Connection;
using db::Rows;
using db::Value;

// An approval is one transaction; one at a time per database, so that two buyers approving
// the same lines at once cannot both order them.
constexpr int kApprovalLock = 3310;
// More lines than any award of a map holds; a bound on what one request may ask for.
constexpr size_t kMaxLines = 200000;
// Compared with std::string::size(), so it counts bytes: in UTF-8 an accented letter takes two of
// them. Both the reason of an awarded line and the reason of a cancellation are held to it.
constexpr size_t kMaxReason = 200;

// A refusal the buyer reads, the table's text of key; the log gets the same text.
[[noreturn]] void refuse(std::string_view key, std::initializer_list<std::string_view> args = {}) {
  const std::string text = usertexts::text(key, args);
  throw ServiceError(text, text);
}

// An approval that makes no orders: "Não foi possível gerar os pedidos: " and the reason.
[[noreturn]] void refuseOrders(std::string_view reasonKey, std::initializer_list<std::string_view> args = {}) {
  refuse("servicoPedidoCompra.naoGerados", {usertexts::text(reasonKey, args)});
}

// The approval's items as the client sent them do not read: why.
[[noreturn]] void refuseLines(std::string_view whyKey) {
  refuse("servicoPedidoCompra.itensIlegiveis", {usertexts::text(whyKey)});
}

// dd/mm/aaaa, as the buyer reads a date.
std::string shownDate(const std::string& iso) {
  // "2024-03-09" becomes "09/03/2024"; text of another length is shown as it came.
  return iso.size() == 10 ? iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4) : iso;
}

// SQL NULL reads as empty text. The empty string is static because a reference is returned and
// must outlive the call.
const std::string& text(const Value& value) {
  static const std::string empty;
  return value ? *value : empty;
}

// Runs `work` on a leased connection; a database failure becomes a ServiceError.
template <typename Work>
void onConnection(db::ConnectionPool& pool, Work work) {
  // db::Error is what gets translated: a refusal thrown inside `work` passes through with its own
  // text. The buyer reads a general message, while the database's message goes in the detail for
  // the log.
  try {
    auto connection = pool.acquire();
    work(*connection);
  } catch (const db::Error& error) {
    throw ServiceError(usertexts::text("servicoPedidoCompra.bancoInacessivel"), error.what());
  }
}

// Matched to the columns of kOrderSelect by position, not by name: a field added, removed or moved
// here needs the same change there, and kTotal must still point at VRTOTAL. The total is a string
// field so that its two decimals reach the client as written.
const PacketField kOrderFields[] = {
    {"NRPEDIDO", "integer", 0},      {"NRCOTACAO", "integer", 0},      {"CDFORNECED", "string", 21},
    {"NMFANTFORN", "string", 40},    {"NMRAZSOCFORN", "string", 50},   {"NRINSJURFORN", "string", 20},
    {"CDFILIAL", "string", 4},       {"CDREGIAO", "string", 3},        {"CDOPERADOR", "string", 12},
    {"DTPEDIDO", "string", 10},      {"IDTPFRETCOT", "string", 1},     {"CDFORMPGTO", "string", 2},
    {"NMFORMPGTO", "string", 30},    {"IDTPFORPGTCOT", "string", 1},   {"NRDIAPGFIXCOT", "integer", 0},
    {"NRPARCPGTOCOT", "integer", 0}, {"IDUTDIAPGTCOT", "string", 1},   {"NRITENS", "integer", 0},
    {"VRTOTAL", "string", 20},       {"IDSITUACAO", "string", 1},      {"DTCRIACAO", "string", 20},
    {"DTENVIO", "string", 20},       {"DTCANCELAMENTO", "string", 20}, {"DSMOTIVOCANC", "string", 200},
    {"DSCHAVEAPROV", "string", 64},  {"DSEMAILFORN", "string", 254},
};

// A number column as the statement selects it: PostgreSQL's NUMERIC as its decimal text,
// SQLite's integer or REAL as SQLite writes it (the 15 significant digits a REAL keeps); the
// rows then go through withDecimals, which gives each such column its decimals digit by digit.
std::string decimalColumn(db::Dialect dialect, const std::string& column) {
  if (dialect == db::Dialect::Sqlite) return column;
  return "CAST(" + column + " AS VARCHAR(40))";
}

// The number columns of `rows` ([column] = decimals) with their column's decimals.
Rows withDecimals(Rows rows, std::initializer_list<std::pair<size_t, int>> columns) {
  // NULL stays NULL, and a column number past the end of the row is skipped.
  for (db::Row& row : rows)
    for (const auto& [column, decimals] : columns)
      if (column < row.size() && row[column]) row[column] = fixedDecimal(*row[column], decimals);
  return rows;
}

// An order without its FORNECEDOR row drops out of the result, while one without a FORMPGTO row
// stays, with a NULL name. %TOTAL% stands where the dialect's own expression goes, and the text
// ends in a space because callers append WHERE directly.
const char* const kOrderSelect =
    "SELECT o.NRPEDIDO, o.NRCOTACAO, o.CDFORNECED, f.NMFANTFORN, f.NMRAZSOCFORN, f.NRINSJURFORN, o.CDFILIAL, "
    "o.CDREGIAO, o.CDOPERADOR, o.DTPEDIDO, o.IDTPFRETCOT, o.CDFORMPGTO, g.NMFORMPGTO, o.IDTPFORPGTCOT, "
    "o.NRDIAPGFIXCOT, o.NRPARCPGTOCOT, o.IDUTDIAPGTCOT, o.NRITENS, %TOTAL%, o.IDSITUACAO, "
    "o.DTCRIACAO, o.DTENVIO, o.DTCANCELAMENTO, o.DSMOTIVOCANC, o.DSCHAVEAPROV, f.DSEMAILFORN "
    "FROM PEDIDOCOMPRA o JOIN FORNECEDOR f ON f.CDFORNECED = o.CDFORNECED "
    "LEFT JOIN FORMPGTO g ON g.CDFORMPGTO = o.CDFORMPGTO ";

// The column of an order's total in kOrderSelect.
constexpr size_t kTotal = 18;

// The 7 is the length of "%TOTAL%", which occurs once in the text.
std::string orderSelect(db::Dialect dialect) {
  std::string sql = kOrderSelect;
  sql.replace(sql.find("%TOTAL%"), 7, decimalColumn(dialect, "o.VRTOTAL"));
  return sql;
}

// The views point into `rows` and the vector is reused from row to row. Values are handed over in
// column order, so a row must have its columns in the order of `fields`.
std::string packetOfRows(std::span<const PacketField> fields, const Rows& rows) {
  PacketWriter packet(fields);
  std::vector<db::ValueView> views;
  for (const db::Row& row : rows) {
    views.clear();
    for (const Value& value : row) views.push_back(value ? db::ValueView(*value) : std::nullopt);
    packet.addRow(views);
  }
  return std::move(packet).finish();
}

// What the approval needs of a quotation item, read in the approval's transaction.
struct StoredItem {
  // Dates are kept as text and compared as text; the price has been given five decimals by
  // fixedDecimal.
  std::string supplier, region, product, brand, price;
  std::string validFrom, validTo, itemFrom, itemTo;
};

// The stored items an approval names, read a quotation at a time: an award of thousands of
// lines comes from a few quotations.
class StoredItems {
 public:
  // try_emplace tells whether the quotation was seen before, so its items are queried once, even
  // when it has none and the empty map is what is remembered. The pointer returned stays valid
  // while this object lives, since later insertions do not move the elements of these maps. Null
  // means that the quotation has no such item.
  const StoredItem* find(Connection& c, long long quotation, long long item) {
    auto [at, added] = byQuotation_.try_emplace(quotation);
    if (added) {
      Rows rows = c.query("SELECT i.NRITEM, q.CDFORNECED, q.CDREGIAO, i.CDARVPROD, i.CDMARCA, " +
                              decimalColumn(c.dialect(), "i.VRUNITARIO") +
                              ", q.DTINIVALCOT, q.DTFINVALCOT, i.DTINIVALITEM, i.DTFINVALITEM FROM ITCOTACAOFORN i "
                              "JOIN COTACAOFORN q ON q.NRCOTACAO = i.NRCOTACAO WHERE i.NRCOTACAO = ?",
                          {std::to_string(quotation)});
      for (const db::Row& r : rows)
        at->second.emplace(std::stoll(text(r[0])),
                           StoredItem{text(r[1]), text(r[2]), text(r[3]), text(r[4]), fixedDecimal(text(r[5]), 5),
                                      text(r[6]), text(r[7]), text(r[8]), text(r[9])});
    }
    const auto found = at->second.find(item);
    return found == at->second.end() ? nullptr : &found->second;
  }

 private:
  std::map<long long, std::unordered_map<long long, StoredItem>> byQuotation_;
};

// The products that open or sent orders of a region already hold from quotations valid on the
// approval's date, with the first such order: read once a region.
class OrderedProducts {
 public:
  // The date is not part of the cache key, so one object serves one approval date. Cancelled
  // orders ('C') are left out, which lets their products be ordered again.
  const std::string* orderOf(Connection& c, const std::string& region, const std::string& product,
                             const std::string& date) {
    auto [at, added] = byRegion_.try_emplace(region);
    if (added) {
      Rows rows = c.query(
          "SELECT l.CDARVPROD, o.NRPEDIDO FROM ITPEDIDOCOMPRA l JOIN PEDIDOCOMPRA o ON o.NRPEDIDO = l.NRPEDIDO "
          "JOIN COTACAOFORN q ON q.NRCOTACAO = l.NRCOTACAO WHERE o.CDREGIAO = ? AND o.IDSITUACAO <> 'C' "
          "AND q.DTINIVALCOT <= ? AND q.DTFINVALCOT >= ? ORDER BY o.NRPEDIDO",
          {region, date, date});
      // The rows come in order of NRPEDIDO and try_emplace keeps the first entry, so a product
      // found in orders 12 and 15 is reported with 12.
      for (const db::Row& r : rows) at->second.try_emplace(text(r[0]), text(r[1]));
    }
    const auto found = at->second.find(product);
    return found == at->second.end() ? nullptr : &found->second;
  }

 private:
  std::map<std::string, std::unordered_map<std::string, std::string>> byRegion_;
};

// `line` points into the approval's own list, which must outlive this; `item` is a copy. `cents`
// is the line's total.
struct OrderLine {
  const AwardedLine* line;
  StoredItem item;
  long long quantity;  // thousandths
  long long cents;
};

// Holds references to the connection and the approval, so both must outlive it.
class ApprovalRun {
 public:
  ApprovalRun(Connection& c, const Approval& approval) : c_(c), a_(approval) {}

  // The order of steps matters: lock, look for an earlier approval with the key, check all lines,
  // and then write. A refusal therefore comes before the first INSERT.
  std::string run() {
    db::Transaction transaction(c_);
    // The lock belongs to the transaction: PostgreSQL releases it at commit or rollback, so no
    // unlock is needed on an error path. It is taken before the lookup below, so that a repeated
    // request waits for a first one still running.
    if (c_.dialect() == db::Dialect::Postgres)
      c_.query("SELECT pg_advisory_xact_lock(" + std::to_string(kApprovalLock) + ", 1)");
    // Makes an approval repeatable: a client that lost the answer sends the same key again and
    // gets the orders already made, cancelled ones included. The branch, date and lines of the
    // repeat are not examined.
    Rows earlier = c_.query(orderSelect(c_.dialect()) + "WHERE o.DSCHAVEAPROV = ? ORDER BY o.NRPEDIDO", {a_.key});
    if (!earlier.empty()) return packetOfRows(kOrderFields, withDecimals(std::move(earlier), {{kTotal, 2}}));
    checkRegisters();

    StoredItems stored;
    OrderedProducts ordered;
    // Ordered by quotation number, so orders are stored in that sequence whatever the order of the
    // lines sent.
    std::map<long long, std::vector<OrderLine>> byQuotation;
    std::set<std::pair<std::string, std::string>> products;  // region and product, once an approval
    for (const AwardedLine& line : a_.lines) {
      const std::string itemNumber = std::to_string(line.item), quotationNumber = std::to_string(line.quotation);
      const StoredItem* item = stored.find(c_, line.quotation, line.item);
      if (!item) refuseOrders("servicoPedidoCompra.itemNaoGravado", {itemNumber, quotationNumber});
      // Dates written year first compare as text in calendar order: "2024-03-09" < "2024-10-01".
      // Both the quotation and the item must be valid on the approval's date, first and last day
      // included. A NULL start reads as empty text and passes; a NULL end refuses the item.
      if (!(item->validFrom <= a_.date && a_.date <= item->validTo && item->itemFrom <= a_.date &&
            a_.date <= item->itemTo))
        refuseOrders("servicoPedidoCompra.itemForaDaValidade", {itemNumber, quotationNumber, shownDate(a_.date)});
      // Quantities are in thousandths and prices in hundred-thousandths: 2.5 at 4.20 becomes 2500
      // and 420000. The upper bound on the quantity is 999999999999.999.
      const std::optional<long long> quantity = decimalUnits(line.quantity, 3);
      if (!quantity || *quantity <= 0 || *quantity > 999999999999999LL)
        refuseOrders("servicoPedidoCompra.quantidadeInvalida", {itemNumber, quotationNumber});
      const std::optional<long long> price = decimalUnits(item->price, 5);
      if (!price) refuseOrders("servicoPedidoCompra.precoIlegivel", {itemNumber, quotationNumber});
      // The set spans all the quotations of the approval, so the same product for the same region
      // is refused even when its two lines come from different suppliers. The same product in two
      // regions is accepted.
      if (!products.insert({item->region, item->product}).second)
        refuseOrders("servicoPedidoCompra.produtoRepetido", {item->product});
      // Uses refuse, not refuseOrders, so this message appears without the general prefix about
      // orders that could not be made.
      if (const std::string* order = ordered.orderOf(c_, item->region, item->product, a_.date))
        refuse("servicoPedidoCompra.produtoJaPedido", {item->product, *order});
      const long long cents = lineCents(*quantity, *price);
      byQuotation[line.quotation].push_back(OrderLine{&line, *item, *quantity, cents});
    }

    // Taken once, so the orders of one approval share their creation time.
    const std::string now = nowUtc();
    for (auto& [quotation, lines] : byQuotation) store(quotation, lines, now);
    // Read back with the same statement as the repeat above, so a first answer and a repeated one
    // have the same columns and order. It runs before the commit and sees this transaction's own
    // rows.
    Rows made = c_.query(orderSelect(c_.dialect()) + "WHERE o.DSCHAVEAPROV = ? ORDER BY o.NRPEDIDO", {a_.key});
    transaction.commit();
    return packetOfRows(kOrderFields, withDecimals(std::move(made), {{kTotal, 2}}));
  }

 private:
  void checkRegisters() {
    // Asked first so that an unknown branch or buyer gets a message naming it. An empty buyer is
    // accepted, because store then takes the quotation's own operator.
    if (c_.query("SELECT 1 FROM FILIAL WHERE CDFILIAL = ?", {a_.branch}).empty())
      refuseOrders("servicoPedidoCompra.filialNaoCadastrada", {a_.branch});
    if (!a_.buyer.empty() && c_.query("SELECT 1 FROM OPERADOR WHERE CDOPERADOR = ?", {a_.buyer}).empty())
      refuseOrders("servicoPedidoCompra.compradorNaoCadastrado", {a_.buyer});
  }

  void store(long long quotation, const std::vector<OrderLine>& lines, const std::string& now) {
    long long total = 0;
    // Adds the line totals already in whole cents, so the order's total equals the sum of its
    // lines as stored.
    for (const OrderLine& l : lines) total += l.cents;
    const bool pg = c_.dialect() == db::Dialect::Postgres;
    const std::string number = std::to_string(quotation);
    // The commercial terms are copied from the quotation by INSERT ... SELECT, so later changes to
    // it do not reach the order. PostgreSQL takes the number from a sequence; in the other dialect
    // NRPEDIDO is left for the database to fill, and RETURNING gives the number either way. The
    // casts give each placeholder a type, which a bare one in a select list lacks. NULLIF turns an
    // empty buyer into NULL, so COALESCE falls back to the quotation's operator.
    Rows made = c_.query(
        std::string("INSERT INTO PEDIDOCOMPRA (") + (pg ? "NRPEDIDO, " : "") +
            "DSCHAVEAPROV, CDFILIAL, CDFORNECED, CDREGIAO, CDOPERADOR, NRCOTACAO, DTPEDIDO, IDTPFRETCOT, CDFORMPGTO, "
            "IDTPFORPGTCOT, NRDIAPGFIXCOT, NRPARCPGTOCOT, IDUTDIAPGTCOT, NRITENS, VRTOTAL, IDSITUACAO, DTCRIACAO) "
            "SELECT " +
            (pg ? "nextval('SQ_PEDIDOCOMPRA'), " : "") +
            "CAST(? AS VARCHAR(64)), CAST(? AS VARCHAR(4)), q.CDFORNECED, q.CDREGIAO, "
            "COALESCE(NULLIF(CAST(? AS VARCHAR(12)), ''), q.CDOPERADOR), "
            "q.NRCOTACAO, CAST(? AS VARCHAR(10)), q.IDTPFRETCOT, q.CDFORMPGTO, q.IDTPFORPGTCOT, q.NRDIAPGFIXCOT, "
            "q.NRPARCPGTOCOT, q.IDUTDIAPGTCOT, CAST(? AS INTEGER), CAST(? AS NUMERIC(17,2)), 'A', CAST(? AS "
            "VARCHAR(20)) "
            "FROM COTACAOFORN q WHERE q.NRCOTACAO = CAST(? AS INTEGER) "
            "RETURNING NRPEDIDO",
        {a_.key, a_.branch, a_.buyer, a_.date, std::to_string(lines.size()), decimalText(total, 2), now, number});
    // The quotation was joined when its items were read, so one row is expected; without it, at()
    // throws and the commit is not reached.
    const std::string order = text(made.at(0).at(0));
    // Copies the payment instalments; a quotation without them adds no rows.
    c_.query(
        "INSERT INTO PRAZOPEDIDO (NRPEDIDO, NRSEQ, NRDIASPGTO, VRPERCPGTO) SELECT CAST(? AS INTEGER), NRSEQ, "
        "NRDIASPGTO, VRPERCPGTO FROM PRAZOCOTACAO WHERE NRCOTACAO = CAST(? AS INTEGER)",
        {order, number});
    // Lines are numbered from 1 in the order the client sent them within this quotation, while
    // NRITEMCOT keeps the item's number in the quotation. On PostgreSQL this is a COPY on the same
    // connection, so it belongs to the same transaction.
    c_.insertRows("ITPEDIDOCOMPRA",
                  {"NRPEDIDO", "NRITEM", "NRCOTACAO", "NRITEMCOT", "CDARVPROD", "CDMARCA", "QTITEM", "VRUNITARIO",
                   "VRTOTAL", "VREQUIVALENTE", "DSMOTIVO"},
                  lines.size(), [&](size_t i, std::vector<std::string>& values) {
                    const OrderLine& l = lines[i];
                    // The values follow the column list above by position. The price can be
                    // dereferenced because run() has already refused a price that does not read.
                    // On PostgreSQL an empty reason is stored as empty text, not NULL.
                    values = {order,
                              std::to_string(i + 1),
                              number,
                              std::to_string(l.line->item),
                              l.item.product,
                              l.item.brand,
                              decimalText(l.quantity, 3),
                              decimalText(*decimalUnits(l.item.price, 5), 5),
                              decimalText(l.cents, 2),
                              l.line->equivalent,
                              l.line->reason};
                  });
  }

  Connection& c_;
  const Approval& a_;
};

// Runs before a connection is leased, so a malformed request costs no database work. Quantities
// are not checked here but in run(), beside the stored prices.
void checkApproval(const Approval& approval) {
  if (approval.key.empty() || approval.key.size() > 64) refuseOrders("servicoPedidoCompra.chaveInvalida");
  if (!isIsoDate(approval.date)) refuseOrders("servicoPedidoCompra.dataInvalida");
  if (approval.lines.empty()) refuseOrders("servicoPedidoCompra.nadaAdjudicado");
  if (approval.lines.size() > kMaxLines) refuseOrders("servicoPedidoCompra.itensDemais", {std::to_string(kMaxLines)});
  for (const AwardedLine& line : approval.lines) {
    if (line.reason.size() > kMaxReason)
      refuseOrders("servicoPedidoCompra.motivoLongo",
                   {std::to_string(line.item), std::to_string(line.quotation), std::to_string(kMaxReason)});
    // Checked for at most four significant decimals, then stored in the text the client sent.
    // Empty text does not read as a number and is refused.
    if (!decimalUnits(line.equivalent, 4))
      refuseOrders("servicoPedidoCompra.equivalenteInvalido",
                   {std::to_string(line.item), std::to_string(line.quotation)});
  }
}

}  // namespace

// Reads decimal text as an integer count of the smallest unit, without floating point: "12.5" with
// 3 decimals gives 12, then 125, then two padding zeros, 12500. Spaces, commas and exponents give
// nullopt.
std::optional<long long> decimalUnits(std::string_view text, int decimals) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // ".5" and "5." read, but a lone sign or point does not. Thirteen whole digits plus the five
  // decimals of a price make 18 digits, which fit in a long long; a larger scale would need a
  // lower limit.
  if ((whole.empty() && fraction.empty()) || whole.size() > 13) return std::nullopt;
  long long units = 0;
  for (char digit : whole) {
    if (digit < '0' || digit > '9') return std::nullopt;
    units = units * 10 + (digit - '0');
  }
  int written = 0;
  for (char digit : fraction) {
    if (digit < '0' || digit > '9') return std::nullopt;
    if (written == decimals) {
      // Trailing zeros lose nothing and are let through: with 3 decimals "1.2000" reads as 1200,
      // while "1.2001" is refused rather than rounded.
      if (digit != '0') return std::nullopt;  // more decimals than the scale keeps
      continue;
    }
    units = units * 10 + (digit - '0');
    ++written;
  }
  for (; written < decimals; ++written) units *= 10;
  return negative ? -units : units;
}

// The inverse of decimalUnits, with exactly `decimals` places.
std::string decimalText(long long units, int decimals) {
  const bool negative = units < 0;
  std::string digits = std::to_string(negative ? -units : units);
  // Pads so that a digit remains before the point: -5 with 2 decimals goes from "5" to "005", then
  // "0.05", and gets its sign back as "-0.05".
  if (digits.size() <= static_cast<size_t>(decimals)) digits.insert(0, decimals + 1 - digits.size(), '0');
  if (decimals > 0) digits.insert(digits.size() - decimals, 1, '.');
  return negative ? "-" + digits : digits;
}

// Checks the shape of the list and the types; ranges are left to checkApproval and ApprovalRun. An
// empty list reads well here and is refused by checkApproval.
std::vector<AwardedLine> awardedLinesFromJson(std::string_view json) {
  nlohmann::json parsed;
  try {
    parsed = nlohmann::json::parse(json);
  } catch (const nlohmann::json::exception&) {
    refuseLines("servicoPedidoCompra.itensNaoJson");
  }
  if (!parsed.is_array()) refuseLines("servicoPedidoCompra.itensNaoLista");
  std::vector<AwardedLine> lines;
  for (const auto& entry : parsed) {
    // The presence of the keys is checked before they are read, since operator[] on a const JSON
    // object must not be given a missing key.
    if (!entry.is_object() || !entry.contains("cotacao") || !entry.contains("item") || !entry.contains("quantidade"))
      refuseLines("servicoPedidoCompra.itemIncompleto");
    const auto& quotation = entry["cotacao"];
    const auto& item = entry["item"];
    const auto& quantity = entry["quantidade"];
    // The quantity must be a JSON string: as a number it would pass through a double and could
    // lose its exact decimals. A number such as 12.0 is not an integer to the parser and is
    // refused as a quotation or item.
    if (!quotation.is_number_integer() || !item.is_number_integer() || !quantity.is_string())
      refuseLines("servicoPedidoCompra.itemDeOutroTipo");
    AwardedLine line;
    line.quotation = quotation.get<long long>();
    line.item = item.get<long long>();
    line.quantity = quantity.get<std::string>();
    // Optional: when absent or of another type it is ignored, and the field keeps the value
    // AwardedLine starts with. The reason below is treated alike.
    if (entry.contains("equivalente") && entry["equivalente"].is_string())
      line.equivalent = entry["equivalente"].get<std::string>();
    if (entry.contains("motivo") && entry["motivo"].is_string()) line.reason = entry["motivo"].get<std::string>();
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string PurchaseOrderService::approve(const Approval& approval) {
  checkApproval(approval);
  std::string answer;
  onConnection(pool_, [&](Connection& c) { answer = ApprovalRun(c, approval).run(); });
  return answer;
}

// An empty supplier or state means no filter on it; each is bound twice, once for the test for
// empty and once for the comparison. The highest order numbers come first.
std::string PurchaseOrderService::orders(const std::string& supplier, const std::string& state) {
  std::string answer;
  onConnection(pool_, [&](Connection& c) {
    answer = packetOfRows(
        kOrderFields, withDecimals(c.query(orderSelect(c.dialect()) +
                                               "WHERE (? = '' OR o.CDFORNECED = ?) AND (? = '' OR o.IDSITUACAO = ?) "
                                               "ORDER BY o.NRPEDIDO DESC",
                                           {supplier, supplier, state, state}),
                                   {{kTotal, 2}}));
  });
  return answer;
}

namespace {

// Eighteen digits fit in a signed 64-bit integer. The refusal quotes at most 20 bytes of what was
// sent.
void checkOrderNumber(const std::string& order) {
  if (order.empty() || order.size() > 18 || order.find_first_not_of("0123456789") != std::string::npos)
    refuse("servicoPedidoCompra.numeroInvalido", {order.substr(0, 20)});
}

}  // namespace

std::string PurchaseOrderService::lines(const std::string& order) {
  checkOrderNumber(order);
  // One layout for two kinds of row, told apart by IDLINHA: 'I' is an order line and 'P' a payment
  // instalment, whose sequence number travels in NRITEM. Fields that do not apply to a kind are
  // NULL.
  static const PacketField fields[] = {
      {"IDLINHA", "string", 1},     {"NRITEM", "integer", 0},     {"NRCOTACAO", "integer", 0},
      {"NRITEMCOT", "integer", 0},  {"CDARVPROD", "string", 20},  {"NMPRODUTO", "string", 50},
      {"CDMARCA", "string", 5},     {"NMMARCA", "string", 12},    {"QTITEM", "string", 20},
      {"VRUNITARIO", "string", 30}, {"VRTOTAL", "string", 20},    {"VREQUIVALENTE", "string", 30},
      {"DSMOTIVO", "string", 200},  {"NRDIASPGTO", "integer", 0}, {"VRPERCPGTO", "string", 10},
  };
  std::string answer;
  onConnection(pool_, [&](Connection& c) {
    // UNION ALL pairs columns by position, so both halves must keep the order of `fields`; the
    // casts of NULL in the first half give the last two columns their types. Sorting by the first
    // two columns puts lines before instalments, each by number. An order number that does not
    // exist yields no rows, not a refusal.
    Rows rows = c.query(
        "SELECT 'I', l.NRITEM, l.NRCOTACAO, l.NRITEMCOT, l.CDARVPROD, p.NMPRODUTO, l.CDMARCA, m.NMMARCA, " +
            decimalColumn(c.dialect(), "l.QTITEM") + ", " + decimalColumn(c.dialect(), "l.VRUNITARIO") + ", " +
            decimalColumn(c.dialect(), "l.VRTOTAL") + ", " + decimalColumn(c.dialect(), "l.VREQUIVALENTE") +
            ", l.DSMOTIVO, CAST(NULL AS INTEGER), CAST(NULL AS VARCHAR(40)) "
            "FROM ITPEDIDOCOMPRA l JOIN PRODUTO p ON p.CDARVPROD = l.CDARVPROD JOIN MARCA m ON m.CDMARCA = l.CDMARCA "
            "WHERE l.NRPEDIDO = ? "
            "UNION ALL SELECT 'P', t.NRSEQ, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
            "t.NRDIASPGTO, " +
            decimalColumn(c.dialect(), "t.VRPERCPGTO") + " FROM PRAZOPEDIDO t WHERE t.NRPEDIDO = ? ORDER BY 1, 2",
        {order, order});
    // The pairs are column index and decimals: quantity 3, unit price 5, total 2, equivalent 4,
    // percentage 2. An index must change with the SELECT.
    answer = packetOfRows(fields, withDecimals(std::move(rows), {{8, 3}, {9, 5}, {10, 2}, {11, 4}, {14, 2}}));
  });
  return answer;
}

// The order stays in the table with its reason and time. Its state 'C' takes it out of
// OrderedProducts, so a later approval may order the same products.
void PurchaseOrderService::cancel(const std::string& order, const std::string& reason) {
  if (reason.size() > kMaxReason) refuse("servicoPedidoCompra.motivoCancelamentoLongo", {std::to_string(kMaxReason)});
  checkOrderNumber(order);
  onConnection(pool_, [&](Connection& c) {
    db::Transaction transaction(c);
    // State 'E' is sent and 'C' is cancelled; neither can be cancelled. A refusal here leaves
    // before the commit.
    Rows state = c.query("SELECT IDSITUACAO FROM PEDIDOCOMPRA WHERE NRPEDIDO = ?", {order});
    if (state.empty()) refuse("servicoPedidoCompra.naoExiste", {order});
    if (text(state[0][0]) == "E") refuse("servicoPedidoCompra.jaEnviado", {order});
    if (text(state[0][0]) == "C") refuse("servicoPedidoCompra.jaCancelado", {order});
    c.query("UPDATE PEDIDOCOMPRA SET IDSITUACAO = 'C', DTCANCELAMENTO = ?, DSMOTIVOCANC = ? WHERE NRPEDIDO = ?",
            {nowUtc(), reason, order});
    transaction.commit();
  });
}

void PurchaseOrderService::markSent(const std::string& order) {
  checkOrderNumber(order);
  onConnection(pool_, [&](Connection& c) {
    db::Transaction transaction(c);
    Rows state = c.query("SELECT IDSITUACAO FROM PEDIDOCOMPRA WHERE NRPEDIDO = ?", {order});
    if (state.empty()) refuse("servicoPedidoCompra.naoExiste", {order});
    if (text(state[0][0]) == "C") refuse("servicoPedidoCompra.canceladoNaoEnviado", {order});
    // An order already sent falls through unchanged, so a repeated call succeeds and keeps the
    // first DTENVIO.
    if (text(state[0][0]) == "A")
      c.query("UPDATE PEDIDOCOMPRA SET IDSITUACAO = 'E', DTENVIO = ? WHERE NRPEDIDO = ?", {nowUtc(), order});
    transaction.commit();
  });
}

// The handlers keep references to `service` and `log`, so both must outlive the dispatcher.
void addPurchaseOrders(rpc::Dispatcher& dispatcher, PurchaseOrderService& service, RequestLog& log) {
  // Wraps a handler: the detail of a ServiceError goes to the log under the call's name, and its
  // buyer's text goes back to the client. Other exceptions pass through.
  auto guarded = [&log](const std::string& name, auto body) {
    return [&log, name, body](const std::vector<std::string_view>& arguments) {
      try {
        rpc::CallResult result;
        body(arguments, result);
        // One null for each argument received, so the list has the length of the call's arguments.
        result.params = nlohmann::json::array();
        for (size_t i = 0; i < arguments.size(); ++i) result.params.push_back(nullptr);
        return result;
      } catch (const ServiceError& failure) {
        log.note(name + " failed: " + failure.detail());
        throw rpc::Failure(rpc::ServiceFailure, failure.what());
      }
    };
  };
  // Copies the argument into a string of its own. The index is not checked, so the count
  // registered with add must cover the highest index a handler uses.
  auto arg = [](const std::vector<std::string_view>& arguments, size_t i) { return std::string(arguments[i]); };
  // GerarPedidos(key, branch, buyer, date, lines as JSON)
  dispatcher.add(kPurchaseOrderObject, "GerarPedidos", 5,
                 guarded("GerarPedidos", [&service, arg](const auto& a, rpc::CallResult& result) {
                   // Filled by position: key, branch, buyer, date, lines. The JSON is read inside
                   // the wrapper, so a refusal of the list is logged and answered like one from
                   // the service.
                   Approval approval{arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3), awardedLinesFromJson(a[4])};
                   result.valueJson = service.approve(approval);
                 }));
  // Pedidos(supplier, state)
  dispatcher.add(kPurchaseOrderObject, "Pedidos", 2,
                 guarded("Pedidos", [&service, arg](const auto& a, rpc::CallResult& result) {
                   result.valueJson = service.orders(arg(a, 0), arg(a, 1));
                 }));
  // ItensPedido(order)
  dispatcher.add(kPurchaseOrderObject, "ItensPedido", 1,
                 guarded("ItensPedido", [&service, arg](const auto& a, rpc::CallResult& result) {
                   result.valueJson = service.lines(arg(a, 0));
                 }));
  // CancelarPedido(order, reason)
  dispatcher.add(kPurchaseOrderObject, "CancelarPedido", 2,
                 guarded("CancelarPedido", [&service, arg](const auto& a, rpc::CallResult& result) {
                   service.cancel(arg(a, 0), arg(a, 1));
                   result.value = true;
                 }));
  // PedidoEnviado(order)
  dispatcher.add(kPurchaseOrderObject, "PedidoEnviado", 1,
                 guarded("PedidoEnviado", [&service, arg](const auto& a, rpc::CallResult& result) {
                   service.markSent(arg(a, 0));
                   result.value = true;
                 }));
}

}  // namespace appserver
