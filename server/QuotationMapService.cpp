/*
 * Answers two read-only calls over the stored quotations: the headers with their notes and payment
 * terms, and the items. Both check the request, run one SQL statement on a pooled connection and
 * turn the rows into a packet of declared fields and positional cells. The field tables and the
 * statements go together by position, so a column added, dropped or moved in one must be changed
 * in the other. addQuotationMap hosts both calls on the dispatcher and turns a ServiceError into a
 * log note and a JSON-RPC failure.
 */
#include "server/QuotationMapService.h"

#include <charconv>
#include <chrono>

#include "server/ImportService.h"

namespace appserver {
namespace {

const char* const kDatabaseFailure =
    "O serviço do mapa de cotação não conseguiu acessar o banco de dados. Tente novamente.";
const char* const kNoRegion = "Informe a região do mapa de cotação.";
const char* const kBadDate = "Data do mapa de cotação inválida: use aaaa-mm-dd.";

// The quotations valid on the date: the common start of both statements.
const char* const kValid =
    "WITH VALIDAS AS (SELECT * FROM COTACAOFORN WHERE CDREGIAO = ? AND (? = '' OR CDOPERADOR = ?) "
    "AND DTINIVALCOT <= ? AND DTFINVALCOT >= ?) ";

// The first letter of type steers the code: 'i' makes cellOf try to read a number, 's' makes
// packet declare a size.
struct Field {
  const char* name;
  const char* type;  // as the packet declares it
  // Only declared to the client; no cell is cut to this width here. The integer fields carry 0,
  // which is not sent.
  int size;          // width of a "string" field
};

// The quotations' packet: a row per quotation ("C"), note ("O") and payment term ("P").
enum Kind { Quotation, Note, Term, kKinds };

// One column of the union. The header statement and the packet's field list both come from this
// table, so one entry changes both alike.
struct HeaderField {
  Field field;
  const char* sqlNull;         // the typed NULL a kind without this field selects
  // In the order of Kind, and written with the table aliases that kHeaderFrom gives for the same
  // kind.
  const char* source[kKinds];  // what each kind selects; nullptr for NULL
};

// Percentages travel as decimal texts with a point, exactly as the database holds them.
const HeaderField kHeaderFields[] = {
    {{"IDLINHA", "string", 1}, "VARCHAR", {"'C'", "'O'", "'P'"}},
    {{"NRCOTACAO", "integer", 0}, "INTEGER", {"q.NRCOTACAO", "o.NRCOTACAO", "t.NRCOTACAO"}},
    {{"NRSEQ", "integer", 0}, "INTEGER", {"0", "o.NRSEQ", "t.NRSEQ"}},
    {{"CDFORNECED", "string", 21}, "VARCHAR", {"q.CDFORNECED", nullptr, nullptr}},
    {{"NMFANTFORN", "string", 40}, "VARCHAR", {"f.NMFANTFORN", nullptr, nullptr}},
    {{"NMRAZSOCFORN", "string", 50}, "VARCHAR", {"f.NMRAZSOCFORN", nullptr, nullptr}},
    {{"NRINSJURFORN", "string", 20}, "VARCHAR", {"f.NRINSJURFORN", nullptr, nullptr}},
    {{"CDOPERADOR", "string", 12}, "VARCHAR", {"q.CDOPERADOR", nullptr, nullptr}},
    {{"CDFILIAL", "string", 4}, "VARCHAR", {"q.CDFILIAL", nullptr, nullptr}},
    {{"DTINIVALCOT", "string", 10}, "VARCHAR", {"q.DTINIVALCOT", nullptr, nullptr}},
    {{"DTFINVALCOT", "string", 10}, "VARCHAR", {"q.DTFINVALCOT", nullptr, nullptr}},
    {{"IDTPFRETCOT", "string", 1}, "VARCHAR", {"q.IDTPFRETCOT", nullptr, nullptr}},
    {{"CDFORMPGTO", "string", 2}, "VARCHAR", {"q.CDFORMPGTO", nullptr, nullptr}},
    {{"NMFORMPGTO", "string", 30}, "VARCHAR", {"g.NMFORMPGTO", nullptr, nullptr}},
    {{"IDTPFORPGTCOT", "string", 1}, "VARCHAR", {"q.IDTPFORPGTCOT", nullptr, nullptr}},
    {{"NRDIAPGFIXCOT", "integer", 0}, "INTEGER", {"q.NRDIAPGFIXCOT", nullptr, nullptr}},
    {{"NRPARCPGTOCOT", "integer", 0}, "INTEGER", {"q.NRPARCPGTOCOT", nullptr, nullptr}},
    {{"IDUTDIAPGTCOT", "string", 1}, "VARCHAR", {"q.IDUTDIAPGTCOT", nullptr, nullptr}},
    {{"IDPLANILHA", "string", 1}, "VARCHAR", {"q.IDPLANILHA", nullptr, nullptr}},
    {{"DSHASHTEXTO", "string", 64}, "VARCHAR", {"q.DSHASHTEXTO", nullptr, nullptr}},
    {{"DTIMPORTACAO", "string", 20}, "VARCHAR", {"q.DTIMPORTACAO", nullptr, nullptr}},
    {{"NRITENS", "integer", 0}, "INTEGER", {"q.NRITENS", nullptr, nullptr}},
    {{"DSOBSCOT", "string", 250}, "VARCHAR", {nullptr, "o.DSOBSCOT", nullptr}},
    {{"NRDIASPGTO", "integer", 0}, "INTEGER", {nullptr, nullptr, "t.NRDIASPGTO"}},
    {{"VRPERCPGTO", "string", 10}, "VARCHAR", {nullptr, nullptr, "CAST(t.VRPERCPGTO AS VARCHAR(40))"}},
};

// Indexed by Kind. The inner join on FORNECEDOR drops a quotation whose supplier has no row there,
// while the LEFT JOIN keeps one without a matching payment form and leaves NMFORMPGTO null.
const char* const kHeaderFrom[kKinds] = {
    "VALIDAS q JOIN FORNECEDOR f ON f.CDFORNECED = q.CDFORNECED LEFT JOIN FORMPGTO g ON g.CDFORMPGTO = q.CDFORMPGTO",
    "VALIDAS q JOIN OBSCOTACAO o ON o.NRCOTACAO = q.NRCOTACAO",
    "VALIDAS q JOIN PRAZOCOTACAO t ON t.NRCOTACAO = q.NRCOTACAO",
};

// A branch of the union per kind of row; typed NULLs keep the union's columns of one type
// on PostgreSQL.
std::string quotationsStatement() {
  // The WITH part is written once for all three branches, so the statement has five placeholders
  // however many kinds there are.
  std::string sql = kValid;
  for (int kind = 0; kind < kKinds; ++kind) {
    sql += kind ? " UNION ALL SELECT " : "SELECT ";
    bool first = true;
    for (const HeaderField& f : kHeaderFields) {
      if (!first) sql += ", ";
      first = false;
      // For a note, CDFORNECED has no source and becomes CAST(NULL AS VARCHAR), so every branch
      // selects as many columns as the table has entries.
      sql += f.source[kind] ? std::string(f.source[kind]) : std::string("CAST(NULL AS ") + f.sqlNull + ")";
    }
    sql += std::string(" FROM ") + kHeaderFrom[kind];
  }
  // Sorts by position: NRCOTACAO, then IDLINHA, then NRSEQ. Each quotation's "C" row thus comes
  // before its "O" and "P" rows; moving the first three entries of kHeaderFields would change the
  // order.
  return sql + " ORDER BY 2, 1, 3";
}

// The items' packet: one row per item valid on the date, the names from the register.
const Field kItemFields[] = {
    {"NRCOTACAO", "integer", 0},    {"NRITEM", "integer", 0},     {"CDARVPROD", "string", 20},
    {"NMPRODUTO", "string", 50},    {"CDMARCA", "string", 5},     {"NMMARCA", "string", 12},
    {"QTITEM", "string", 20},       {"VRUNITARIO", "string", 30}, {"DTINIVALITEM", "string", 10},
    {"DTFINVALITEM", "string", 10},
};

// The selected columns follow kItemFields one for one. Two more date placeholders come after the
// five of kValid, because an item has a validity of its own inside that of its quotation.
std::string itemsStatement() {
  return std::string(kValid) +
         "SELECT i.NRCOTACAO, i.NRITEM, i.CDARVPROD, p.NMPRODUTO, i.CDMARCA, m.NMMARCA, "
         "CAST(i.QTITEM AS VARCHAR(40)), CAST(i.VRUNITARIO AS VARCHAR(40)), i.DTINIVALITEM, i.DTFINVALITEM "
         "FROM VALIDAS q JOIN ITCOTACAOFORN i ON i.NRCOTACAO = q.NRCOTACAO "
         "JOIN PRODUTO p ON p.CDARVPROD = i.CDARVPROD JOIN MARCA m ON m.CDMARCA = i.CDMARCA "
         "WHERE i.DTINIVALITEM <= ? AND i.DTFINVALITEM >= ? ORDER BY i.NRCOTACAO, i.NRITEM";
}

// Checks the shape first, then the calendar: 2024-02-29 passes, 2023-02-29 does not.
bool isIsoDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int y = 0, m = 0, d = 0;
  auto number = [&](size_t at, size_t length, int& out) {
    const char* begin = text.data() + at;
    auto [end, error] = std::from_chars(begin, begin + length, out);
    // from_chars stops quietly at the first character it cannot use, so "1x" would read as 1
    // without the test on end.
    return error == std::errc() && end == begin + length;
  };
  if (!number(0, 4, y) || !number(5, 2, m) || !number(8, 2, d)) return false;
  return std::chrono::year_month_day(std::chrono::year(y), std::chrono::month(unsigned(m)),
                                     std::chrono::day(unsigned(d)))
      .ok();
}

// A null stays null. An integer field becomes a number only if its whole text reads as one: "42"
// gives 42, while a text that does not fit falls through and travels as it is.
nlohmann::json cellOf(const Field& field, db::Value& value) {
  if (!value) return nullptr;
  if (field.type[0] == 'i') {
    long long number = 0;
    auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), number);
    if (error == std::errc() && end == value->data() + value->size()) return number;
  }
  return std::move(*value);
}

// The buyer is not checked, because an empty one is valid: the statements then take the quotations
// of all buyers.
void check(const QuotationMapRequest& request) {
  if (request.region.empty()) throw ServiceError(kNoRegion, "map without a region");
  if (!isIsoDate(request.date)) throw ServiceError(kBadDate, "map date is not yyyy-mm-dd");
}

// Acquiring is inside the try as well, so a db::Error from the pool gets the same user text as one
// from the query.
db::Rows run(db::ConnectionPool& pool, const std::string& sql, std::vector<db::Value> params) {
  try {
    auto connection = pool.acquire();
    return connection->query(sql, params);
  } catch (const db::Error& error) {
    throw ServiceError(kDatabaseFailure, error.what());
  }
}

// The rows as a packet of `fields`; each row's texts are moved out as they go in.
template <typename FieldOf>
nlohmann::json packet(db::Rows& rows, size_t fieldCount, FieldOf fieldOf, long* rowCount) {
  nlohmann::json fields = nlohmann::json::array();
  for (size_t f = 0; f < fieldCount; ++f) {
    const Field& field = fieldOf(f);
    nlohmann::json declared = {{"name", field.name}, {"type", field.type}};
    if (field.type[0] == 's') declared["size"] = field.size;
    fields.push_back(std::move(declared));
  }
  nlohmann::json cells = nlohmann::json::array();
  // The underlying vector is taken so that its space can be reserved before the rows go in.
  auto& list = cells.get_ref<nlohmann::json::array_t&>();
  list.reserve(rows.size());
  for (db::Row& row : rows) {
    nlohmann::json line = nlohmann::json::array();
    auto& values = line.get_ref<nlohmann::json::array_t&>();
    values.reserve(fieldCount);
    // The second bound keeps a row with fewer columns than declared fields from being read past
    // its end.
    for (size_t f = 0; f < fieldCount && f < row.size(); ++f) values.push_back(cellOf(fieldOf(f), row[f]));
    list.push_back(std::move(line));
    // Swapping with an empty row frees its memory at once, so a large result is not held twice.
    // The row itself stays in the vector, which keeps the count below right.
    db::Row().swap(row);
  }
  if (rowCount) *rowCount = static_cast<long>(rows.size());
  return {{"dataset", {{"fields", std::move(fields)}, {"rows", std::move(cells)}}}};
}

}  // namespace

nlohmann::json QuotationMapService::quotations(const QuotationMapRequest& request, long* rowCount) {
  check(request);
  // Built once, on the first call. PostgresConnection looks up prepared statements by their SQL
  // text, so an unchanged text is prepared once per connection.
  static const std::string statement = quotationsStatement();
  // In placeholder order: the buyer goes twice, for the test on empty and for the comparison, and
  // the date twice, for the start and the end of validity. The row count covers all kinds: a
  // quotation with 2 notes and 3 terms counts 6.
  db::Rows rows = run(pool_, statement, {request.region, request.buyer, request.buyer, request.date, request.date});
  return packet(
      rows, sizeof kHeaderFields / sizeof kHeaderFields[0],
      [](size_t f) -> const Field& { return kHeaderFields[f].field; }, rowCount);
}

nlohmann::json QuotationMapService::items(const QuotationMapRequest& request, long* rowCount) {
  check(request);
  static const std::string statement = itemsStatement();
  db::Rows rows =
      run(pool_, statement,
          {request.region, request.buyer, request.buyer, request.date, request.date, request.date, request.date});
  return packet(
      rows, sizeof kItemFields / sizeof kItemFields[0], [](size_t f) -> const Field& { return kItemFields[f]; },
      rowCount);
}

// The handlers keep references to service and log, so both must outlive the dispatcher's use of
// them. The name and the member pointer are copied, as they belong to the loop.
void addQuotationMap(rpc::Dispatcher& dispatcher, QuotationMapService& service, RequestLog& log) {
  using Answer = nlohmann::json (QuotationMapService::*)(const QuotationMapRequest&, long*);
  for (const auto& [method, answer] :
       {std::pair<const char*, Answer>{"MapaCotacao", &QuotationMapService::quotations},
        std::pair<const char*, Answer>{"ItensMapaCotacao", &QuotationMapService::items}}) {
    const std::string name = method;
    // The arity of 3 makes the dispatcher refuse other argument counts, so the handler can index
    // the arguments unchecked.
    dispatcher.add(kQuotationMapObject, name, 3,
                   [&service, &log, name, answer](const std::vector<std::string>& arguments) {
                     try {
                       rpc::CallResult result;
                       result.value = (service.*answer)({arguments[0], arguments[1], arguments[2]}, &result.rows);
                       // One null per argument, meaning that the call left each of them alone.
                       result.params = {nullptr, nullptr, nullptr};
                       return result;
                     } catch (const ServiceError& failure) {
                       log.note(name + " failed: " + failure.detail());
                       throw rpc::Failure(rpc::ServiceFailure, failure.what());
                     }
                   });
  }
}

}  // namespace appserver
