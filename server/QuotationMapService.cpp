#include "server/QuotationMapService.h"

#include <charconv>
#include <chrono>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/text/UserTextTable.h"
#include "server/DecimalText.h"
#include "server/ImportService.h"
#include "server/PacketWriter.h"

namespace appserver {
namespace {

// The quotations valid on the date: the common start of both statements.
const char* const kValid =
    "WITH VALIDAS AS (SELECT * FROM COTACAOFORN WHERE CDREGIAO = ? AND (? = '' OR CDOPERADOR = ?) "
    "AND DTINIVALCOT <= ? AND DTFINVALCOT >= ?) ";

// The quotations' packet: a row per quotation ("C"), note ("O") and payment term ("P").
enum Kind { Quotation, Note, Term, kKinds };

struct HeaderField {
  PacketField field;
  const char* sqlNull;         // the typed NULL a kind without this field selects
  // In the order of Kind, and written with the table aliases that kHeaderFrom gives for the same
  // kind.
  const char* source[kKinds];  // what each kind selects; nullptr for NULL
};

// A number column as the statement selects it: PostgreSQL's NUMERIC as its decimal text with
// the column's decimals ("12.50000"); SQLite's integer or REAL as SQLite writes it, with the 15
// significant digits a REAL keeps ("12.5", "1.0e-05"), which the rows' writer then gives the
// column's decimals (SQLite's own printf would show a REAL's binary digits beyond those 15).
std::string decimalText(db::Dialect dialect, const std::string& column, int /*decimals*/) {
  if (dialect == db::Dialect::Sqlite) return column;
  return "CAST(" + column + " AS VARCHAR(40))";
}

// Writes each row with its number columns ([column] = decimals) as fixedDecimal gives them;
// on PostgreSQL the texts are so already.
class NumberColumns {
 public:
  NumberColumns(std::vector<std::pair<size_t, int>> columns) : columns_(std::move(columns)) {}
  void operator()(PacketWriter& packet, std::span<const db::ValueView> values) {
    row_.assign(values.begin(), values.end());
    texts_.resize(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i) {
      const auto [column, decimals] = columns_[i];
      if (column >= row_.size() || !row_[column]) continue;
      texts_[i] = fixedDecimal(*row_[column], decimals);
      row_[column] = texts_[i];
    }
    packet.addRow(row_);
  }

 private:
  std::vector<std::pair<size_t, int>> columns_;
  std::vector<db::ValueView> row_;
  std::vector<std::string> texts_;
};

// The latest version a quotation keeps: the text its text in force replaced.
#define LATEST_VERSION_SQL "(SELECT MAX(v.NRSUBST) FROM COTACAOSUBST v WHERE v.NRCOTACAO = q.NRCOTACAO)"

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
    {{"VRPERCPGTO", "string", 10}, "VARCHAR", {nullptr, nullptr, "t.VRPERCPGTO"}},
    // The text this quotation replaced, kept and restorable: its version and when it was imported.
    {{"NRSUBST", "integer", 0}, "INTEGER", {LATEST_VERSION_SQL, nullptr, nullptr}},
    {{"DTIMPORTACAOSUBST", "string", 20},
     "VARCHAR",
     {"(SELECT s.DTIMPORTACAO FROM COTACAOSUBST s WHERE s.NRSUBST = " LATEST_VERSION_SQL ")", nullptr, nullptr}},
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
std::string quotationsStatement(db::Dialect dialect) {
  std::string sql = kValid;
  for (int kind = 0; kind < kKinds; ++kind) {
    sql += kind ? " UNION ALL SELECT " : "SELECT ";
    bool first = true;
    for (const HeaderField& f : kHeaderFields) {
      if (!first) sql += ", ";
      first = false;
      if (!f.source[kind])
        sql += std::string("CAST(NULL AS ") + f.sqlNull + ")";
      else if (f.field.name == std::string_view("VRPERCPGTO"))
        sql += decimalText(dialect, f.source[kind], 2);
      else
        sql += f.source[kind];
    }
    sql += std::string(" FROM ") + kHeaderFrom[kind];
  }
  return sql + " ORDER BY 2, 1, 3";
}

// The items' packet: one row per item valid on the date, the names from the register.
const PacketField kItemFields[] = {
    {"NRCOTACAO", "integer", 0},    {"NRITEM", "integer", 0},     {"CDARVPROD", "string", 20},
    {"NMPRODUTO", "string", 50},    {"CDMARCA", "string", 5},     {"NMMARCA", "string", 12},
    {"QTITEM", "string", 20},       {"VRUNITARIO", "string", 30}, {"DTINIVALITEM", "string", 10},
    {"DTFINVALITEM", "string", 10},
};

// Ordered by the quotation's number as the valid quotations give it: the plan then walks the
// valid quotations and reads only their items, never the whole table's (older quotations
// included) in the order of its key.
std::string itemsStatement(db::Dialect dialect) {
  return std::string(kValid) + "SELECT i.NRCOTACAO, i.NRITEM, i.CDARVPROD, p.NMPRODUTO, i.CDMARCA, m.NMMARCA, " +
         decimalText(dialect, "i.QTITEM", 3) + ", " + decimalText(dialect, "i.VRUNITARIO", 5) +
         ", i.DTINIVALITEM, i.DTFINVALITEM "
         "FROM VALIDAS q JOIN ITCOTACAOFORN i ON i.NRCOTACAO = q.NRCOTACAO "
         "JOIN PRODUTO p ON p.CDARVPROD = i.CDARVPROD JOIN MARCA m ON m.CDMARCA = i.CDMARCA "
         "WHERE i.DTINIVALITEM <= ? AND i.DTFINVALITEM >= ? ORDER BY q.NRCOTACAO, i.NRITEM";
}

void check(const QuotationMapRequest& request) {
  if (request.region.empty()) throw ServiceError(usertexts::text("servicoMapa.semRegiao"), "map without a region");
  if (!isIsoDate(request.date))
    throw ServiceError(usertexts::text("servicoMapa.dataInvalida"), "map date is not yyyy-mm-dd");
  // No stored code holds one, and PostgreSQL takes no text that does: the same answer on
  // both engines, not a failure of the database.
  if (request.region.find('\0') != std::string::npos || request.buyer.find('\0') != std::string::npos)
    throw ServiceError(usertexts::text("servicoMapa.caractereNulo"), "map region or buyer with a NUL");
}

// A statement in the form of each engine, built once.
struct EngineStatements {
  explicit EngineStatements(std::string (*build)(db::Dialect))
      : sqlite(build(db::Dialect::Sqlite)), postgres(build(db::Dialect::Postgres)) {}
  std::string sqlite, postgres;
};

// The statement's rows written into a packet of `fields` as they come, each through
// `write(packet, values)`.
template <typename WriteRow>
std::string packetOf(db::ConnectionPool& pool, AnswerBudget* budget, const EngineStatements& statement,
                     const std::vector<db::Value>& params, std::span<const PacketField> fields, long* rowCount,
                     std::shared_ptr<void>* held, WriteRow write) {
  std::shared_ptr<AnswerBudget::Hold> hold = budget ? budget->open() : nullptr;
  try {
    PacketWriter packet(fields, hold);
    try {
      auto connection = pool.acquire();
      const std::string& sql = connection->dialect() == db::Dialect::Sqlite ? statement.sqlite : statement.postgres;
      connection->readRows(sql, params,
                           [&packet, &write](std::span<const db::ValueView> values) { write(packet, values); });
    } catch (const db::Error& error) {
      throw ServiceError(usertexts::text("servicoMapa.bancoInacessivel"), error.what());
    }
    if (rowCount) *rowCount = packet.rows();
    if (held) *held = hold;
    return std::move(packet).finish();
  } catch (const AnswerBudget::TooLarge& refusal) {
    // The largest answer: half the budget, in MB with one decimal, as the buyer reads numbers.
    const size_t tenths = budget->bytes() / 2 * 10 / (size_t{1} << 20);
    throw ServiceError(usertexts::text("servicoMapa.respostaGrandeDemais",
                                       {std::to_string(tenths / 10) + "," + std::to_string(tenths % 10)}),
                       refusal.what());
  } catch (const AnswerBudget::Busy& refusal) {
    throw ServiceError(usertexts::text("servidorAplicacao.ocupado"), refusal.what());
  }
}

size_t percentageColumn() {
  for (size_t f = 0; f < std::size(kHeaderFields); ++f)
    if (kHeaderFields[f].field.name == std::string_view("VRPERCPGTO")) return f;
  return std::size(kHeaderFields);
}

// The fields of the quotations' packet, in the order of the statement's columns.
const std::vector<PacketField>& headerFields() {
  static const std::vector<PacketField> fields = [] {
    std::vector<PacketField> declared;
    for (const HeaderField& f : kHeaderFields) declared.push_back(f.field);
    return declared;
  }();
  return fields;
}

}  // namespace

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

std::string QuotationMapService::quotations(const QuotationMapRequest& request, long* rowCount,
                                            std::shared_ptr<void>* held) {
  check(request);
  static const EngineStatements statement(quotationsStatement);
  return packetOf(pool_, budget_, statement, {request.region, request.buyer, request.buyer, request.date, request.date},
                  headerFields(), rowCount, held, NumberColumns({{percentageColumn(), 2}}));
}

std::string QuotationMapService::items(const QuotationMapRequest& request, long* rowCount,
                                       std::shared_ptr<void>* held) {
  check(request);
  static const EngineStatements statement(itemsStatement);
  return packetOf(
      pool_, budget_, statement,
      {request.region, request.buyer, request.buyer, request.date, request.date, request.date, request.date},
      kItemFields, rowCount, held, NumberColumns({{6, 3}, {7, 5}}));
}

void addQuotationMap(rpc::Dispatcher& dispatcher, QuotationMapService& service, RequestLog& log) {
  using Answer = std::string (QuotationMapService::*)(const QuotationMapRequest&, long*, std::shared_ptr<void>*);
  for (const auto& [method, answer] :
       {std::pair<const char*, Answer>{"MapaCotacao", &QuotationMapService::quotations},
        std::pair<const char*, Answer>{"ItensMapaCotacao", &QuotationMapService::items}}) {
    const std::string name = method;
    dispatcher.add(
        kQuotationMapObject, name, 3, [&service, &log, name, answer](const std::vector<std::string_view>& arguments) {
          try {
            rpc::CallResult result;
            result.valueJson =
                (service.*answer)({std::string(arguments[0]), std::string(arguments[1]), std::string(arguments[2])},
                                  &result.rows, &result.held);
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
