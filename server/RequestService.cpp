#include "server/RequestService.h"

#include <simdjson.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <span>

#include "platform/text/UserTextTable.h"
#include "server/ImportService.h"
#include "server/QuotationMapService.h"
#include "server/Reconnecting.h"
#include "server/Stamps.h"

namespace appserver {
namespace {

using db::Connection;
using db::Rows;
using db::Value;

constexpr int kAttempts = 8;
constexpr size_t kAnswerWidth = 500;
constexpr size_t kAddressWidth = 254;

// A refusal the buyer reads, the table's text of key; the detail goes to the log.
[[noreturn]] void refuse(std::string_view key, std::initializer_list<std::string_view> args = {}) {
  const std::string text = usertexts::text(key, args);
  throw ServiceError(text, "request refused: " + text);
}

bool printable(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// A code of the register: 1 to `width` characters, no control character.
void checkCode(const std::string& value, size_t width, const char* what) {
  if (value.empty() || value.size() > width || !printable(value))
    throw MalformedRequest(std::string(what) + " must be a text of 1 to " + std::to_string(width) + " characters");
}

// An exact quantity above zero with at most 12 integer and 3 decimal digits, written with a
// point; given back without trailing zeros.
std::string canonicalQuantity(const std::string& text, size_t line) {
  const size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
  auto digits = [](const std::string& part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  const bool reads = !whole.empty() && whole.size() <= 12 && digits(whole) && fraction.size() <= 3 &&
                     digits(fraction) && (point == std::string::npos || !fraction.empty());
  if (!reads) refuse("servicoPedidoCotacao.quantidadeInvalida", {std::to_string(line), text.substr(0, 40)});
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  std::string integer = whole;
  while (integer.size() > 1 && integer.front() == '0') integer.erase(0, 1);
  if (integer == "0" && fraction.empty()) refuse("servicoPedidoCotacao.quantidadeZero", {std::to_string(line)});
  return fraction.empty() ? integer : integer + "." + fraction;
}

std::string field(simdjson::dom::object object, const char* name) {
  std::string_view value;
  if (object[name].get(value) != simdjson::SUCCESS) throw MalformedRequest(std::string(name) + " must be a text");
  return std::string(value);
}

simdjson::dom::array arrayField(simdjson::dom::object object, const char* name) {
  simdjson::dom::array value;
  if (object[name].get(value) != simdjson::SUCCESS) throw MalformedRequest(std::string(name) + " must be an array");
  return value;
}

// Runs `work` on a leased connection, again on a new one while the connection is lost, within
// the request's deadline (every piece of work here is safe to run again: it looks for its key
// first); a database failure becomes a ServiceError.
template <typename Work>
auto onConnection(db::ConnectionPool& pool, Work work) {
  try {
    return db::runReconnecting(pool, db::retryBudget(pool), work);
  } catch (const db::Error& error) {
    // CommitUnknown: the connection went during the commit and the database did not answer
    // again in time.
    const char* key = error.kind() == db::Error::Kind::CommitUnknown    ? "servicoPedidoCotacao.gravacaoIncerta"
                      : error.kind() == db::Error::Kind::ConnectionLost ? "servicoPedidoCotacao.bancoForaDoAr"
                                                                        : "servicoPedidoCotacao.bancoInacessivel";
    throw ServiceError(usertexts::text(key), error.what());
  }
}

// Runs a writing transaction again when it lost a race: two calls with one key at once (the
// loser then finds the winner's rows), or a serialisation conflict on PostgreSQL.
template <typename Work>
auto retried(Connection& c, Work work) {
  for (int attempt = 1;; ++attempt) {
    try {
      return work();
    } catch (const db::Error& error) {
      const bool conflict = error.kind() == db::Error::Kind::Conflict && c.dialect() == db::Dialect::Postgres;
      if ((error.kind() != db::Error::Kind::UniqueViolation && !conflict) || attempt == kAttempts) throw;
    }
  }
}

bool exists(Connection& c, const std::string& sql, const std::vector<Value>& params) {
  return !c.query(sql, params).empty();
}

// What the register must hold for the request: its branch, buyer and region; each line's
// product under its brand; each supplier, serving the region.
void checkAgainstRegister(Connection& c, const QuotationRequest& r) {
  if (!exists(c, "SELECT 1 FROM FILIAL WHERE CDFILIAL = ?", {r.branch}))
    refuse("servicoPedidoCotacao.filialNaoCadastrada", {r.branch});
  if (!exists(c, "SELECT 1 FROM OPERADOR WHERE CDOPERADOR = ?", {r.buyer}))
    refuse("servicoPedidoCotacao.compradorNaoCadastrado", {r.buyer});
  if (!exists(c, "SELECT 1 FROM REGIAO WHERE CDREGIAO = ?", {r.region}))
    refuse("servicoPedidoCotacao.regiaoNaoCadastrada", {r.region});
  for (const RequestedLine& line : r.lines) {
    if (!exists(c, "SELECT 1 FROM PRODMARCA WHERE CDARVPROD = ? AND CDMARCA = ?", {line.product, line.brand}))
      refuse("servicoPedidoCotacao.marcaNaoCadastrada", {line.product, line.brand});
  }
  for (const std::string& supplier : r.suppliers) {
    if (!exists(c, "SELECT 1 FROM FORNECEDOR WHERE CDFORNECED = ?", {supplier}))
      refuse("servicoPedidoCotacao.fornecedorNaoCadastrado", {supplier});
    if (!exists(c, "SELECT 1 FROM REGIAOFORN WHERE CDFORNECED = ? AND CDREGIAO = ?", {supplier, r.region}))
      refuse("servicoPedidoCotacao.fornecedorForaDaRegiao", {supplier, r.region});
  }
}

long insertRequest(Connection& c, const std::string& key, const std::string& hash, const QuotationRequest& r) {
  const bool pg = c.dialect() == db::Dialect::Postgres;
  const Rows inserted = c.query(
      std::string("INSERT INTO PEDIDOCOTACAO (") + (pg ? "NRPEDIDO, " : "") +
          "DSCHAVE, DSHASHPEDIDO, CDFILIAL, CDOPERADOR, CDREGIAO, DTINIVALCOT, DTFINVALCOT, DTLIMRESP, DTCRIACAO) "
          "VALUES (" +
          (pg ? "nextval('SQ_PEDIDOCOTACAO'), " : "") + "?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING NRPEDIDO",
      {key, hash, r.branch, r.buyer, r.region, r.validFrom, r.validTo, r.deadline, nowUtc()});
  const std::string number = inserted.at(0).at(0).value_or("");
  for (size_t i = 0; i < r.lines.size(); ++i) {
    const RequestedLine& line = r.lines[i];
    c.query(
        "INSERT INTO ITPEDIDOCOTACAO (NRPEDIDO, NRITEM, CDARVPROD, CDMARCA, QTITEM, DSUNIDADE) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        {number, std::to_string(i + 1), line.product, line.brand, line.quantity, line.unit});
  }
  for (const std::string& supplier : r.suppliers)
    c.query("INSERT INTO FORNPEDIDOCOTACAO (NRPEDIDO, CDFORNECED) VALUES (?, ?)", {number, supplier});
  return std::stol(number);
}

// A text cut to at most `width` bytes without splitting a UTF-8 character, control
// characters made spaces: what a mail server answered, kept as a note.
std::string fitted(std::string text, size_t width) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  if (text.size() <= width) return text;
  size_t end = width;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

bool isNumber(const std::string& text) {
  return !text.empty() && text.size() <= 18 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A stored quantity as the request gave it: SQLite gives "12.0" or "12" for 12, PostgreSQL
// "12.000".
std::string quantityText(const Value& stored) {
  std::string text = stored.value_or("");
  if (text.find('.') == std::string::npos) return text;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

struct Field {
  const char* name;
  const char* type;  // "string" or "integer"
  int size;
};

nlohmann::json packet(std::span<const Field> fields, const std::vector<std::vector<Value>>& rows) {
  nlohmann::json declared = nlohmann::json::array();
  for (const Field& f : fields) {
    nlohmann::json one{{"name", f.name}, {"type", f.type}};
    if (std::string_view(f.type) == "string") one["size"] = f.size;
    declared.push_back(std::move(one));
  }
  nlohmann::json cells = nlohmann::json::array();
  for (const auto& row : rows) {
    nlohmann::json out = nlohmann::json::array();
    for (size_t i = 0; i < fields.size(); ++i) {
      const Value& v = i < row.size() ? row[i] : Value();
      if (!v)
        out.push_back(nullptr);
      else if (std::string_view(fields[i].type) == "integer" && isNumber(*v))
        out.push_back(std::stoll(*v));
      else
        out.push_back(*v);
    }
    cells.push_back(std::move(out));
  }
  return {{"dataset", {{"fields", std::move(declared)}, {"rows", std::move(cells)}}}};
}

// The packet of one request: a row per kind of thing, IDLINHA telling which ("P" the
// request, "I" a line, "F" a supplier asked, "E" a send), NRSEQ the line's or the send's
// number.
const Field kRequestFields[] = {
    {"IDLINHA", "string", 1},       {"NRPEDIDO", "integer", 0},     {"NRSEQ", "integer", 0},
    {"CDFILIAL", "string", 4},      {"CDOPERADOR", "string", 12},   {"NMOPERADOR", "string", 40},
    {"CDREGIAO", "string", 3},      {"NMREGIAO", "string", 40},     {"DTINIVALCOT", "string", 10},
    {"DTFINVALCOT", "string", 10},  {"DTLIMRESP", "string", 10},    {"DTCRIACAO", "string", 20},
    {"CDARVPROD", "string", 20},    {"NMPRODUTO", "string", 50},    {"CDMARCA", "string", 5},
    {"NMMARCA", "string", 12},      {"QTITEM", "string", 20},       {"DSUNIDADE", "string", 6},
    {"CDFORNECED", "string", 21},   {"NMRAZSOCFORN", "string", 50}, {"NMFANTFORN", "string", 40},
    {"NRINSJURFORN", "string", 20}, {"DSEMAILFORN", "string", 254}, {"DTENVIO", "string", 20},
    {"DSDESTINO", "string", 254},   {"IDENVIADO", "string", 1},     {"DSRESPOSTA", "string", 500},
    {"NRCOTACAO", "integer", 0},    {"DTIMPORTACAO", "string", 20}, {"VRUNITARIO", "string", 30},
};
constexpr size_t kRequestColumns = std::size(kRequestFields);

size_t requestColumn(std::string_view name) {
  for (size_t i = 0; i < kRequestColumns; ++i)
    if (kRequestFields[i].name == name) return i;
  throw std::logic_error("no column " + std::string(name));
}

// A row of the request's packet of `kind`, the named columns taken from `values` in order.
std::vector<Value> requestRow(const char* kind, const std::string& number, std::initializer_list<const char*> names,
                              const db::Row& values) {
  std::vector<Value> row(kRequestColumns);
  row[0] = kind;
  row[1] = number;
  size_t i = 0;
  for (const char* name : names) row[requestColumn(name)] = values.at(i++);
  return row;
}

const Field kListFields[] = {
    {"NRPEDIDO", "integer", 0},       {"CDFILIAL", "string", 4},     {"CDOPERADOR", "string", 12},
    {"CDREGIAO", "string", 3},        {"DTINIVALCOT", "string", 10}, {"DTFINVALCOT", "string", 10},
    {"DTLIMRESP", "string", 10},      {"DTCRIACAO", "string", 20},   {"NRITENS", "integer", 0},
    {"NRFORNECEDORES", "integer", 0}, {"NRENVIADOS", "integer", 0},
};

}  // namespace

QuotationRequest readQuotationRequest(std::string_view json) {
  simdjson::dom::parser parser;
  simdjson::dom::element document;
  if (parser.parse(json.data(), json.size()).get(document) != simdjson::SUCCESS)
    throw MalformedRequest("the request is not a JSON text");
  simdjson::dom::object object;
  if (document.get(object) != simdjson::SUCCESS) throw MalformedRequest("the request must be a JSON object");
  QuotationRequest r;
  r.branch = field(object, "CDFILIAL");
  r.buyer = field(object, "CDOPERADOR");
  r.region = field(object, "CDREGIAO");
  r.validFrom = field(object, "DTINIVALCOT");
  r.validTo = field(object, "DTFINVALCOT");
  r.deadline = field(object, "DTLIMRESP");
  checkCode(r.branch, 4, "CDFILIAL");
  checkCode(r.buyer, 12, "CDOPERADOR");
  checkCode(r.region, 3, "CDREGIAO");
  for (simdjson::dom::element element : arrayField(object, "ITENS")) {
    simdjson::dom::object line;
    if (element.get(line) != simdjson::SUCCESS) throw MalformedRequest("every entry of ITENS must be an object");
    RequestedLine l{field(line, "CDARVPROD"), field(line, "CDMARCA"), field(line, "QTITEM"), field(line, "DSUNIDADE")};
    checkCode(l.product, 20, "CDARVPROD");
    checkCode(l.brand, 5, "CDMARCA");
    r.lines.push_back(std::move(l));
  }
  for (simdjson::dom::element element : arrayField(object, "FORNECEDORES")) {
    std::string_view supplier;
    if (element.get(supplier) != simdjson::SUCCESS)
      throw MalformedRequest("every entry of FORNECEDORES must be a text");
    r.suppliers.emplace_back(supplier);
    checkCode(r.suppliers.back(), 21, "FORNECEDORES");
  }
  return r;
}

std::string canonicalText(const QuotationRequest& r) {
  nlohmann::json lines = nlohmann::json::array();
  for (const RequestedLine& l : r.lines) lines.push_back({l.product, l.brand, l.quantity, l.unit});
  return nlohmann::json{r.branch, r.buyer, r.region, r.validFrom, r.validTo, r.deadline, lines, r.suppliers}.dump();
}

long RequestService::store(const std::string& key, const QuotationRequest& asked) {
  if (key.empty() || key.size() > 64 || !std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
      }))
    throw MalformedRequest("the key must be 1 to 64 letters, digits, '-' or '_'");
  // The values, checked and canonical, before the database is asked anything.
  QuotationRequest r = asked;
  for (const auto& [date, what] : {std::pair{&r.validFrom, "servicoPedidoCotacao.inicioDaValidade"},
                                   std::pair{&r.validTo, "servicoPedidoCotacao.fimDaValidade"},
                                   std::pair{&r.deadline, "servicoPedidoCotacao.prazoDeResposta"}}) {
    if (!isIsoDate(*date)) refuse("servicoPedidoCotacao.dataInvalida", {usertexts::text(what)});
  }
  if (r.validTo < r.validFrom) refuse("servicoPedidoCotacao.validadeInvertida");
  if (r.lines.empty()) refuse("servicoPedidoCotacao.semItens");
  if (r.suppliers.empty()) refuse("servicoPedidoCotacao.semFornecedores");
  std::set<std::pair<std::string, std::string>> seenLines;
  for (size_t i = 0; i < r.lines.size(); ++i) {
    RequestedLine& line = r.lines[i];
    line.quantity = canonicalQuantity(line.quantity, i + 1);
    if (line.unit.empty() || line.unit.size() > 6 || !printable(line.unit))
      refuse("servicoPedidoCotacao.unidadeInvalida", {std::to_string(i + 1)});
    if (!seenLines.emplace(line.product, line.brand).second)
      refuse("servicoPedidoCotacao.itemRepetido", {line.product, line.brand});
  }
  if (std::set<std::string>(r.suppliers.begin(), r.suppliers.end()).size() != r.suppliers.size())
    refuse("servicoPedidoCotacao.fornecedorRepetido");
  const std::string hash = sha256Hex(canonicalText(r));

  return onConnection(pool_, [&](Connection& c) {
    return retried(c, [&]() -> long {
      db::Transaction transaction(c);
      const Rows earlier = c.query("SELECT NRPEDIDO, DSHASHPEDIDO FROM PEDIDOCOTACAO WHERE DSCHAVE = ?", {key});
      if (!earlier.empty()) {
        // A retry of a call that was stored: its number, nothing new.
        if (earlier[0][1] != hash) refuse("servicoPedidoCotacao.chaveUsada", {key});
        const long number = std::stol(earlier[0][0].value_or("0"));
        transaction.commit();
        return number;
      }
      checkAgainstRegister(c, r);
      const long number = insertRequest(c, key, hash, r);
      transaction.commit();
      return number;
    });
  });
}

long RequestService::recordSend(const std::string& key, const std::string& number, const std::string& supplier,
                                const std::string& address, bool sent, const std::string& answer) {
  if (key.empty() || key.size() > 64 || !printable(key)) throw MalformedRequest("the key must be 1 to 64 characters");
  if (!isNumber(number)) throw MalformedRequest("the request's number must be digits");
  return onConnection(pool_, [&](Connection& c) {
    return retried(c, [&]() -> long {
      db::Transaction transaction(c);
      const Rows earlier = c.query("SELECT NRENVIO FROM ENVIOPEDIDOCOTACAO WHERE DSCHAVE = ?", {key});
      if (!earlier.empty()) {
        transaction.commit();
        return std::stol(earlier[0][0].value_or("0"));
      }
      if (!exists(c, "SELECT 1 FROM FORNPEDIDOCOTACAO WHERE NRPEDIDO = ? AND CDFORNECED = ?", {number, supplier}))
        refuse("servicoPedidoCotacao.fornecedorNaoConsultado", {supplier, number});
      const Rows last =
          c.query("SELECT COALESCE(MAX(NRENVIO), 0) + 1 FROM ENVIOPEDIDOCOTACAO WHERE NRPEDIDO = ? AND CDFORNECED = ?",
                  {number, supplier});
      const std::string next = last.at(0).at(0).value_or("1");
      c.query(
          "INSERT INTO ENVIOPEDIDOCOTACAO (NRPEDIDO, CDFORNECED, NRENVIO, DSCHAVE, DTENVIO, DSDESTINO, IDENVIADO, "
          "DSRESPOSTA) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
          {number, supplier, next, key, nowUtc(), fitted(address, kAddressWidth), sent ? "S" : "N",
           fitted(answer, kAnswerWidth)});
      transaction.commit();
      return std::stol(next);
    });
  });
}

namespace {

// One mailbox: local@domain, no blanks, control characters, quotes or angle brackets.
bool isMailAddress(const std::string& a) {
  const size_t at = a.find('@');
  if (a.size() > kAddressWidth || at == 0 || at == std::string::npos || a.find('@', at + 1) != std::string::npos)
    return false;
  const std::string domain = a.substr(at + 1);
  if (domain.find('.') == std::string::npos || domain.front() == '.' || domain.back() == '.') return false;
  return std::none_of(a.begin(), a.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u >= 0x7F || c == '<' || c == '>' || c == '"' || c == '\\' || c == ',' || c == ';';
  });
}

}  // namespace

void RequestService::setSupplierEmail(const std::string& supplier, const std::string& address) {
  if (!address.empty() && !isMailAddress(address)) refuse("servicoPedidoCotacao.emailInvalido", {fitted(address, 80)});
  onConnection(pool_, [&](Connection& c) {
    db::Transaction transaction(c);
    if (!exists(c, "SELECT 1 FROM FORNECEDOR WHERE CDFORNECED = ?", {supplier}))
      refuse("servicoPedidoCotacao.fornecedorNaoCadastrado", {supplier});
    c.query("UPDATE FORNECEDOR SET DSEMAILFORN = ? WHERE CDFORNECED = ?",
            {address.empty() ? Value() : Value(address), supplier});
    transaction.commit();
    return 0;
  });
}

std::string RequestService::request(const std::string& number) {
  if (!isNumber(number)) throw MalformedRequest("the request's number must be digits");
  std::vector<std::vector<Value>> rows = onConnection(pool_, [&](Connection& c) {
    std::vector<std::vector<Value>> out;
    const Rows header = c.query(
        "SELECT p.CDFILIAL, p.CDOPERADOR, o.NMOPERADOR, p.CDREGIAO, r.NMREGIAO, p.DTINIVALCOT, p.DTFINVALCOT, "
        "p.DTLIMRESP, p.DTCRIACAO FROM PEDIDOCOTACAO p JOIN OPERADOR o ON o.CDOPERADOR = p.CDOPERADOR "
        "JOIN REGIAO r ON r.CDREGIAO = p.CDREGIAO WHERE p.NRPEDIDO = ?",
        {number});
    if (header.empty()) return out;
    out.push_back(requestRow("P", number,
                             {"CDFILIAL", "CDOPERADOR", "NMOPERADOR", "CDREGIAO", "NMREGIAO", "DTINIVALCOT",
                              "DTFINVALCOT", "DTLIMRESP", "DTCRIACAO"},
                             header[0]));
    for (db::Row line : c.query("SELECT i.NRITEM, i.CDARVPROD, p.NMPRODUTO, i.CDMARCA, m.NMMARCA, "
                                "CAST(i.QTITEM AS VARCHAR(40)), i.DSUNIDADE FROM ITPEDIDOCOTACAO i "
                                "JOIN PRODUTO p ON p.CDARVPROD = i.CDARVPROD JOIN MARCA m ON m.CDMARCA = i.CDMARCA "
                                "WHERE i.NRPEDIDO = ? ORDER BY i.NRITEM",
                                {number})) {
      line[5] = quantityText(line[5]);
      out.push_back(requestRow("I", number,
                               {"NRSEQ", "CDARVPROD", "NMPRODUTO", "CDMARCA", "NMMARCA", "QTITEM", "DSUNIDADE"}, line));
    }
    for (const db::Row& supplier :
         c.query("SELECT f.CDFORNECED, f.NMRAZSOCFORN, f.NMFANTFORN, f.NRINSJURFORN, f.DSEMAILFORN "
                 "FROM FORNPEDIDOCOTACAO s JOIN FORNECEDOR f ON f.CDFORNECED = s.CDFORNECED "
                 "WHERE s.NRPEDIDO = ? ORDER BY f.CDFORNECED",
                 {number})) {
      out.push_back(requestRow("F", number, {"CDFORNECED", "NMRAZSOCFORN", "NMFANTFORN", "NRINSJURFORN", "DSEMAILFORN"},
                               supplier));
    }
    // The answers: the supplier's quotations that carry the request's number as their first
    // note, and those that carry no request's number but the request's region and validity.
    const std::string tag = "PEDIDO DE COTACAO " + number;
    const Rows answers = c.query(
        "SELECT q.CDFORNECED, q.NRCOTACAO, q.DTIMPORTACAO FROM COTACAOFORN q "
        "JOIN FORNPEDIDOCOTACAO s ON s.CDFORNECED = q.CDFORNECED AND s.NRPEDIDO = ? "
        "LEFT JOIN OBSCOTACAO o ON o.NRCOTACAO = q.NRCOTACAO AND o.NRSEQ = 1 "
        "WHERE o.DSOBSCOT = ? OR o.DSOBSCOT LIKE ? OR ((o.DSOBSCOT IS NULL OR o.DSOBSCOT NOT LIKE ?) "
        "AND q.CDREGIAO = ? AND q.DTINIVALCOT = ? AND q.DTFINVALCOT = ?) ORDER BY q.CDFORNECED, q.NRCOTACAO",
        {number, tag, tag + "\n%", std::string(kRequestNoteTag) + " %", header[0][3], header[0][5], header[0][6]});
    for (const db::Row& answer : answers) {
      out.push_back(requestRow("R", number, {"CDFORNECED", "NRCOTACAO", "DTIMPORTACAO"}, answer));
      for (const db::Row& item :
           c.query("SELECT CDARVPROD, CDMARCA, CAST(VRUNITARIO AS VARCHAR(40)) FROM ITCOTACAOFORN WHERE NRCOTACAO = ? "
                   "ORDER BY NRITEM",
                   {answer[1]})) {
        db::Row row{answer[0], answer[1], item[0], item[1], item[2]};
        out.push_back(requestRow("Q", number, {"CDFORNECED", "NRCOTACAO", "CDARVPROD", "CDMARCA", "VRUNITARIO"}, row));
      }
    }
    for (const db::Row& send :
         c.query("SELECT CDFORNECED, NRENVIO, DTENVIO, DSDESTINO, IDENVIADO, DSRESPOSTA FROM ENVIOPEDIDOCOTACAO "
                 "WHERE NRPEDIDO = ? ORDER BY CDFORNECED, NRENVIO",
                 {number})) {
      out.push_back(
          requestRow("E", number, {"CDFORNECED", "NRSEQ", "DTENVIO", "DSDESTINO", "IDENVIADO", "DSRESPOSTA"}, send));
    }
    return out;
  });
  if (rows.empty()) refuse("servicoPedidoCotacao.naoEncontrado", {number});
  return packet(kRequestFields, rows).dump();
}

std::string RequestService::requests(const std::string& branch) {
  const std::vector<std::vector<Value>> rows = onConnection(pool_, [&](Connection& c) {
    const Rows found = c.query(
        "SELECT p.NRPEDIDO, p.CDFILIAL, p.CDOPERADOR, p.CDREGIAO, p.DTINIVALCOT, p.DTFINVALCOT, p.DTLIMRESP, "
        "p.DTCRIACAO, (SELECT COUNT(*) FROM ITPEDIDOCOTACAO i WHERE i.NRPEDIDO = p.NRPEDIDO), "
        "(SELECT COUNT(*) FROM FORNPEDIDOCOTACAO s WHERE s.NRPEDIDO = p.NRPEDIDO), "
        "(SELECT COUNT(DISTINCT e.CDFORNECED) FROM ENVIOPEDIDOCOTACAO e WHERE e.NRPEDIDO = p.NRPEDIDO "
        "AND e.IDENVIADO = 'S') FROM PEDIDOCOTACAO p WHERE (? = '' OR p.CDFILIAL = ?) ORDER BY p.NRPEDIDO",
        {branch, branch});
    return std::vector<std::vector<Value>>(found.begin(), found.end());
  });
  return packet(kListFields, rows).dump();
}

void addRequests(rpc::Dispatcher& dispatcher, RequestService& service, RequestLog& log) {
  // Every method turns a refusal into the text the buyer reads and a malformed argument
  // into -32602.
  auto guarded = [&log](const char* name, auto body) {
    return [&log, name, body](const std::vector<std::string_view>& arguments) {
      try {
        return body(arguments);
      } catch (const MalformedRequest& wrong) {
        throw rpc::Failure(rpc::InvalidParams, std::string(name) + ": " + wrong.what());
      } catch (const ServiceError& failure) {
        log.note(std::string(name) + " failed: " + failure.detail());
        throw rpc::Failure(rpc::ServiceFailure, failure.what());
      }
    };
  };
  dispatcher.add(kRequestObject, "GravarPedidoCotacao", 2,
                 guarded("GravarPedidoCotacao", [&service](const std::vector<std::string_view>& a) {
                   rpc::CallResult result;
                   result.value = service.store(std::string(a[0]), readQuotationRequest(a[1]));
                   result.params = nlohmann::json::array({nullptr, nullptr});
                   return result;
                 }));
  dispatcher.add(kRequestObject, "RegistrarEnvio", 6,
                 guarded("RegistrarEnvio", [&service](const std::vector<std::string_view>& a) {
                   if (a[4] != "S" && a[4] != "N") throw MalformedRequest("the sent flag must be S or N");
                   rpc::CallResult result;
                   result.value = service.recordSend(std::string(a[0]), std::string(a[1]), std::string(a[2]),
                                                     std::string(a[3]), a[4] == "S", std::string(a[5]));
                   result.params = nlohmann::json::array({nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
                   return result;
                 }));
  dispatcher.add(kRequestObject, "GravarEmailFornecedor", 2,
                 guarded("GravarEmailFornecedor", [&service](const std::vector<std::string_view>& a) {
                   service.setSupplierEmail(std::string(a[0]), std::string(a[1]));
                   rpc::CallResult result;
                   result.params = nlohmann::json::array({nullptr, nullptr});
                   return result;
                 }));
  dispatcher.add(kRequestObject, "PedidoCotacao", 1,
                 guarded("PedidoCotacao", [&service](const std::vector<std::string_view>& a) {
                   rpc::CallResult result;
                   result.valueJson = service.request(std::string(a[0]));
                   result.params = nlohmann::json::array({nullptr});
                   return result;
                 }));
  dispatcher.add(kRequestObject, "PedidosCotacao", 1,
                 guarded("PedidosCotacao", [&service](const std::vector<std::string_view>& a) {
                   rpc::CallResult result;
                   result.valueJson = service.requests(std::string(a[0]));
                   result.params = nlohmann::json::array({nullptr});
                   return result;
                 }));
}

}  // namespace appserver
