#include "server/QuotationMapService.h"

#include "server/ImportService.h"

#include <charconv>
#include <chrono>

namespace appserver {
namespace {

const char* const kDatabaseFailure = "O serviço do mapa de cotação não conseguiu acessar o banco de dados. Tente novamente.";
const char* const kNoRegion = "Informe a região do mapa de cotação.";
const char* const kBadDate = "Data do mapa de cotação inválida: use aaaa-mm-dd.";

// The kinds of row of the packet, in the order they sort in.
enum Kind { Quotation, Item, Note, Term, kKinds };
const char* const kKindMark[kKinds] = {"C", "I", "O", "P"};

struct Field {
  const char* name;
  const char* type;     // as the packet declares it
  int size;             // width of a "string" field
  const char* sqlNull;  // the typed NULL a kind without this field selects
  const char* source[kKinds];  // what each kind selects; nullptr for NULL
};

// The packet's fields and where each kind of row takes them from. Prices, quantities and
// percentages travel as decimal texts with a point, exactly as the database holds them.
const Field kFields[] = {
    {"IDLINHA", "string", 1, "VARCHAR", {"'C'", "'I'", "'O'", "'P'"}},
    {"NRCOTACAO", "integer", 0, "INTEGER", {"q.NRCOTACAO", "i.NRCOTACAO", "o.NRCOTACAO", "t.NRCOTACAO"}},
    {"NRSEQ", "integer", 0, "INTEGER", {"0", "i.NRITEM", "o.NRSEQ", "t.NRSEQ"}},
    {"CDARVPROD", "string", 20, "VARCHAR", {nullptr, "i.CDARVPROD", nullptr, nullptr}},
    {"NMPRODUTO", "string", 50, "VARCHAR", {nullptr, "p.NMPRODUTO", nullptr, nullptr}},
    {"CDMARCA", "string", 5, "VARCHAR", {nullptr, "i.CDMARCA", nullptr, nullptr}},
    {"NMMARCA", "string", 12, "VARCHAR", {nullptr, "m.NMMARCA", nullptr, nullptr}},
    {"QTITEM", "string", 20, "VARCHAR", {nullptr, "CAST(i.QTITEM AS VARCHAR(40))", nullptr, nullptr}},
    {"VRUNITARIO", "string", 30, "VARCHAR", {nullptr, "CAST(i.VRUNITARIO AS VARCHAR(40))", nullptr, nullptr}},
    {"DTINIVAL", "string", 10, "VARCHAR", {"q.DTINIVALCOT", "i.DTINIVALITEM", nullptr, nullptr}},
    {"DTFINVAL", "string", 10, "VARCHAR", {"q.DTFINVALCOT", "i.DTFINVALITEM", nullptr, nullptr}},
    {"NRDIASPGTO", "integer", 0, "INTEGER", {nullptr, nullptr, nullptr, "t.NRDIASPGTO"}},
    {"VRPERCPGTO", "string", 10, "VARCHAR", {nullptr, nullptr, nullptr, "CAST(t.VRPERCPGTO AS VARCHAR(40))"}},
    {"DSOBSCOT", "string", 250, "VARCHAR", {nullptr, nullptr, "o.DSOBSCOT", nullptr}},
    {"CDFORNECED", "string", 21, "VARCHAR", {"q.CDFORNECED", nullptr, nullptr, nullptr}},
    {"NMFANTFORN", "string", 40, "VARCHAR", {"f.NMFANTFORN", nullptr, nullptr, nullptr}},
    {"NMRAZSOCFORN", "string", 50, "VARCHAR", {"f.NMRAZSOCFORN", nullptr, nullptr, nullptr}},
    {"NRINSJURFORN", "string", 20, "VARCHAR", {"f.NRINSJURFORN", nullptr, nullptr, nullptr}},
    {"CDOPERADOR", "string", 12, "VARCHAR", {"q.CDOPERADOR", nullptr, nullptr, nullptr}},
    {"CDFILIAL", "string", 4, "VARCHAR", {"q.CDFILIAL", nullptr, nullptr, nullptr}},
    {"IDTPFRETCOT", "string", 1, "VARCHAR", {"q.IDTPFRETCOT", nullptr, nullptr, nullptr}},
    {"CDFORMPGTO", "string", 2, "VARCHAR", {"q.CDFORMPGTO", nullptr, nullptr, nullptr}},
    {"NMFORMPGTO", "string", 30, "VARCHAR", {"g.NMFORMPGTO", nullptr, nullptr, nullptr}},
    {"IDTPFORPGTCOT", "string", 1, "VARCHAR", {"q.IDTPFORPGTCOT", nullptr, nullptr, nullptr}},
    {"NRDIAPGFIXCOT", "integer", 0, "INTEGER", {"q.NRDIAPGFIXCOT", nullptr, nullptr, nullptr}},
    {"NRPARCPGTOCOT", "integer", 0, "INTEGER", {"q.NRPARCPGTOCOT", nullptr, nullptr, nullptr}},
    {"IDUTDIAPGTCOT", "string", 1, "VARCHAR", {"q.IDUTDIAPGTCOT", nullptr, nullptr, nullptr}},
    {"IDPLANILHA", "string", 1, "VARCHAR", {"q.IDPLANILHA", nullptr, nullptr, nullptr}},
    {"DSHASHTEXTO", "string", 64, "VARCHAR", {"q.DSHASHTEXTO", nullptr, nullptr, nullptr}},
    {"DTIMPORTACAO", "string", 20, "VARCHAR", {"q.DTIMPORTACAO", nullptr, nullptr, nullptr}},
};
constexpr size_t kFieldCount = sizeof kFields / sizeof kFields[0];

const char* const kFrom[kKinds] = {
    "VALIDAS q JOIN FORNECEDOR f ON f.CDFORNECED = q.CDFORNECED "
    "LEFT JOIN FORMPGTO g ON g.CDFORMPGTO = q.CDFORMPGTO",
    "VALIDAS q JOIN ITCOTACAOFORN i ON i.NRCOTACAO = q.NRCOTACAO "
    "JOIN PRODUTO p ON p.CDARVPROD = i.CDARVPROD JOIN MARCA m ON m.CDMARCA = i.CDMARCA "
    "WHERE i.DTINIVALITEM <= ? AND i.DTFINVALITEM >= ?",
    "VALIDAS q JOIN OBSCOTACAO o ON o.NRCOTACAO = q.NRCOTACAO",
    "VALIDAS q JOIN PRAZOCOTACAO t ON t.NRCOTACAO = q.NRCOTACAO",
};

// The one statement of a request: the quotations valid on the date, then a branch of the
// union per kind of row. Typed NULLs keep the union's columns of one type on PostgreSQL.
std::string mapStatement() {
  std::string sql =
      "WITH VALIDAS AS (SELECT * FROM COTACAOFORN WHERE CDREGIAO = ? AND (? = '' OR CDOPERADOR = ?) "
      "AND DTINIVALCOT <= ? AND DTFINVALCOT >= ?) ";
  for (int kind = 0; kind < kKinds; ++kind) {
    sql += kind ? " UNION ALL SELECT " : "SELECT ";
    for (size_t f = 0; f < kFieldCount; ++f) {
      if (f) sql += ", ";
      const char* source = kFields[f].source[kind];
      sql += source ? std::string(source) : std::string("CAST(NULL AS ") + kFields[f].sqlNull + ")";
    }
    sql += std::string(" FROM ") + kFrom[kind];
  }
  sql += " ORDER BY 2, 1, 3";
  return sql;
}

bool isIsoDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int y = 0, m = 0, d = 0;
  auto number = [&](size_t at, size_t length, int& out) {
    const char* begin = text.data() + at;
    auto [end, error] = std::from_chars(begin, begin + length, out);
    return error == std::errc() && end == begin + length;
  };
  if (!number(0, 4, y) || !number(5, 2, m) || !number(8, 2, d)) return false;
  return std::chrono::year_month_day(std::chrono::year(y), std::chrono::month(unsigned(m)), std::chrono::day(unsigned(d)))
      .ok();
}

nlohmann::json cellOf(const Field& field, const db::Value& value) {
  if (!value) return nullptr;
  if (field.type[0] == 'i') {
    long long number = 0;
    auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), number);
    if (error == std::errc() && end == value->data() + value->size()) return number;
  }
  return *value;
}

}  // namespace

nlohmann::json QuotationMapService::map(const QuotationMapRequest& request, long* rowCount) {
  if (request.region.empty()) throw ServiceError(kNoRegion, "map without a region");
  if (!isIsoDate(request.date)) throw ServiceError(kBadDate, "map date is not yyyy-mm-dd");
  static const std::string statement = mapStatement();
  db::Rows rows;
  try {
    auto connection = pool_.acquire();
    rows = connection->query(statement, {request.region, request.buyer, request.buyer, request.date, request.date,
                                         request.date, request.date});
  } catch (const db::Error& error) {
    throw ServiceError(kDatabaseFailure, error.what());
  }

  nlohmann::json fields = nlohmann::json::array();
  for (const Field& field : kFields) {
    nlohmann::json declared = {{"name", field.name}, {"type", field.type}};
    if (field.type[0] == 's') declared["size"] = field.size;
    fields.push_back(std::move(declared));
  }
  nlohmann::json cells = nlohmann::json::array();
  cells.get_ref<nlohmann::json::array_t&>().reserve(rows.size());
  for (db::Row& row : rows) {
    nlohmann::json line = nlohmann::json::array();
    line.get_ref<nlohmann::json::array_t&>().reserve(kFieldCount);
    for (size_t f = 0; f < kFieldCount && f < row.size(); ++f) line.push_back(cellOf(kFields[f], row[f]));
    cells.push_back(std::move(line));
    row.clear();
    row.shrink_to_fit();
  }
  if (rowCount) *rowCount = static_cast<long>(rows.size());
  return {{"dataset", {{"fields", std::move(fields)}, {"rows", std::move(cells)}}}};
}

void addQuotationMap(rpc::Dispatcher& dispatcher, QuotationMapService& service, RequestLog& log) {
  dispatcher.add(kQuotationMapObject, "MapaCotacao", 3, [&service, &log](const std::vector<std::string>& arguments) {
    try {
      rpc::CallResult result;
      result.value = service.map({arguments[0], arguments[1], arguments[2]}, &result.rows);
      result.params = {nullptr, nullptr, nullptr};
      return result;
    } catch (const ServiceError& failure) {
      log.note(std::string("MapaCotacao failed: ") + failure.detail());
      throw rpc::Failure(rpc::ServiceFailure, failure.what());
    }
  });
}

}  // namespace appserver
