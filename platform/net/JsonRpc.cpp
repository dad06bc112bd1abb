#include "platform/net/JsonRpc.h"

#include <simdjson.h>

#include <QSet>
#include <charconv>
#include <nlohmann/json.hpp>
#include <type_traits>
#include <unordered_map>

#include "platform/net/ServerMessage.h"
#include "platform/text/UserTexts.h"

namespace sup::jsonrpc {

using simdjson::dom::element;
using simdjson::dom::element_type;

// The parsed body of an answer: simdjson's document, and where in it the result's value is.
// The parser's own buffers (an index of the body's every mark) go as soon as the body is read:
// only the document is kept while the value is converted.
class ReadBody {
 public:
  simdjson::dom::document document;
  element value;
};

namespace {

QString fromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

std::string toUtf8(const QString& s) {
  const QByteArray bytes = s.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

[[noreturn]] void violation(const QString& reason) { throw ProtocolViolation(reason); }

// What an error of the reader says: a body nested too deep, a number that cannot be read
// exactly, anything else not JSON.
[[noreturn]] void refused(simdjson::error_code error) {
  switch (error) {
    case simdjson::DEPTH_ERROR:
      violation(sup::userText("rpc.respostaPassaNiveisAninhamento").arg(kMaxAnswerDepth));
    case simdjson::NUMBER_ERROR:
    case simdjson::NUMBER_OUT_OF_RANGE:
      violation(sup::userText("rpc.respostaTrazNumeroNao"));
    default:
      violation(sup::userText("rpc.respostaNaoJson"));
  }
}

// Parses a body into `document`, with nesting bounded by kMaxAnswerDepth: simdjson keeps its
// own stack, so depth cannot exhaust the thread's, and refuses a body nested deeper than the
// bound as it reads it, before anything is built. Raises ProtocolViolation for what does not
// read.
element parseBounded(simdjson::dom::document& document, const std::string& body) {
  simdjson::dom::parser parser;
  if (parser.allocate(body.size(), kMaxAnswerDepth) != simdjson::SUCCESS)
    violation(sup::userText("rpc.respostaPassaTamanhoCliente"));
  element message;
  if (const auto error = parser.parse_into_document(document, body).get(message)) refused(error);
  return message;
}

// The member `key` of an object, if it has one.
std::optional<element> member(simdjson::dom::object object, std::string_view key) {
  element found;
  if (object[key].get(found) != simdjson::SUCCESS) return std::nullopt;
  return found;
}

std::string_view textOf(element e) { return e.get_string().value_unsafe(); }

bool isInteger(element e) { return e.type() == element_type::INT64 || e.type() == element_type::UINT64; }

// An integer as the client reads it: 64 bits, two's complement.
std::int64_t integerOf(element e) {
  return e.type() == element_type::INT64 ? e.get_int64().value_unsafe()
                                         : static_cast<std::int64_t>(e.get_uint64().value_unsafe());
}

// A number as JSON writes it: integers as their digits, fractions in the shortest form that reads
// back exactly (nlohmann-json's form, as the protocol's examples show: 1.5, 1e+20).
template <class Number>
std::string writtenNumber(Number number) {
  if constexpr (std::is_floating_point_v<Number>) {
    return nlohmann::json(number).dump();
  } else {
    char digits[32];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, number);
    return std::string(digits, written.ptr);
  }
}

QString numberText(element e) {
  switch (e.type()) {
    case element_type::INT64:
      return QString::fromStdString(writtenNumber(e.get_int64().value_unsafe()));
    case element_type::UINT64:
      return QString::fromStdString(writtenNumber(e.get_uint64().value_unsafe()));
    default:
      return QString::fromStdString(writtenNumber(e.get_double().value_unsafe()));
  }
}

double numberOf(element e) {
  switch (e.type()) {
    case element_type::INT64:
      return static_cast<double>(e.get_int64().value_unsafe());
    case element_type::UINT64:
      return static_cast<double>(e.get_uint64().value_unsafe());
    default:
      return e.get_double().value_unsafe();
  }
}

// The cells of one column, identical texts sharing one QString (implicitly shared): a packet's
// columns repeat a few values over many rows (codes, names, dates), and one allocation per
// distinct text saves much of the time and the memory of a large packet. A column whose texts
// hardly repeat (prices) is no longer looked up after its first rows.
class ColumnCells {
 public:
  DataPacket::Cell read(element cell) {
    switch (cell.type()) {
      case element_type::NULL_VALUE:
        return std::nullopt;
      case element_type::STRING: {
        const std::string_view text = textOf(cell);  // in the parser's buffer, which outlives this
        if (!sharing_) return fromUtf8(text);
        auto [at, added] = texts_.try_emplace(text);
        if (added) at->second = fromUtf8(text);
        QString shared = at->second;
        counted(added);
        return shared;
      }
      case element_type::INT64: {
        if (!sharing_) return numberText(cell);
        auto [at, added] = integers_.try_emplace(cell.get_int64().value_unsafe());
        if (added) at->second = numberText(cell);
        QString shared = at->second;
        counted(added);
        return shared;
      }
      case element_type::BOOL:
        return cell.get_bool().value_unsafe() ? QStringLiteral("true") : QStringLiteral("false");
      case element_type::UINT64:
      case element_type::DOUBLE:
        return numberText(cell);
      default:
        violation(sup::userText("rpc.celulaTabelaDadosNao"));
    }
  }

 private:
  static constexpr long kTrial = 4096;  // cells after which a column that hardly repeats stops sharing

  // May drop the tables: called after the cell is taken from them.
  void counted(bool added) {
    distinct_ += added;
    if (++looked_ == kTrial && distinct_ * 2 > looked_) {
      sharing_ = false;
      texts_ = {};
      integers_ = {};
    }
  }

  bool sharing_ = true;
  long looked_ = 0, distinct_ = 0;
  std::unordered_map<std::string_view, QString> texts_;
  std::unordered_map<std::int64_t, QString> integers_;
};

DataPacket toDataPacket(element dataset) {
  simdjson::dom::object object;
  if (dataset.get(object) != simdjson::SUCCESS) violation(sup::userText("rpc.tabelaDadosNaoObjeto"));
  simdjson::dom::array fields, rows;
  if (object["fields"].get(fields) != simdjson::SUCCESS) violation(sup::userText("rpc.tabelaDadosNaoTraz"));
  if (object["rows"].get(rows) != simdjson::SUCCESS) violation(sup::userText("rpc.tabelaDadosNaoTrazLista"));

  DataPacket packet;
  QSet<QString> seen;
  for (element f : fields) {
    simdjson::dom::object declared;
    std::string_view name;
    if (f.get(declared) != simdjson::SUCCESS || declared["name"].get(name) != simdjson::SUCCESS || name.empty())
      violation(sup::userText("rpc.campoTabelaDadosNao"));
    DataPacket::Field field;
    field.name = fromUtf8(name);
    std::string_view type;
    if (declared["type"].get(type) == simdjson::SUCCESS) field.type = fromUtf8(type);
    if (auto size = member(declared, "size"); size && isInteger(*size)) field.size = static_cast<int>(integerOf(*size));
    if (seen.contains(field.name.toUpper())) violation(sup::userText("rpc.campoApareceDuasVezes").arg(field.name));
    seen.insert(field.name.toUpper());
    packet.fields.push_back(std::move(field));
  }

  // The packet's properties, texts by name; a number is taken as its written form, and a
  // value of another kind as no property.
  if (const auto properties = member(object, "properties"); properties && !properties->is_null()) {
    simdjson::dom::object named;
    if (properties->get(named) != simdjson::SUCCESS) violation(sup::userText("rpc.propriedadesNaoObjeto"));
    for (auto [key, value] : named) {
      if (value.is_string())
        packet.properties[fromUtf8(key)] = fromUtf8(textOf(value));
      else if (value.is_number())
        packet.properties[fromUtf8(key)] = numberText(value);
    }
  }

  std::vector<ColumnCells> columns(packet.fields.size());
  packet.rows.reserve(rows.size());
  for (element r : rows) {
    simdjson::dom::array cells;
    if (r.get(cells) != simdjson::SUCCESS || cells.size() != packet.fields.size())
      violation(sup::userText("rpc.linhaTabelaDadosNao"));
    DataPacket::Row row;
    row.reserve(packet.fields.size());
    for (element cell : cells) row.push_back(columns[row.size()].read(cell));
    packet.rows.push_back(std::move(row));
  }
  return packet;
}

std::optional<RpcFault> faultOf(simdjson::dom::object message) {
  const auto error = member(message, "error");
  if (!error) return std::nullopt;
  simdjson::dom::object object;
  if (error->get(object) != simdjson::SUCCESS) violation(sup::userText("rpc.erroInformadoNaoObjeto"));
  const auto code = member(object, "code");
  if (!code || !isInteger(*code)) violation(sup::userText("rpc.erroInformadoNaoTem"));
  QString text;
  if (std::string_view m; object["message"].get(m) == simdjson::SUCCESS) text = net::boundedMessage(m);
  return RpcFault(static_cast<int>(integerOf(*code)), text);
}

}  // namespace

std::string encodeRequest(std::int64_t id, const QString& method, const std::vector<QString>& params) {
  using nlohmann::json;
  json args = json::array();
  for (const QString& p : params) args.push_back(toUtf8(p));
  const json request = {{"jsonrpc", "2.0"}, {"id", id}, {"method", toUtf8(method)}, {"params", std::move(args)}};
  return request.dump(-1, ' ', false, json::error_handler_t::replace);
}

Answer decodeAnswer(const std::string& body, std::int64_t id, std::size_t paramCount) {
  auto read = std::make_shared<ReadBody>();
  simdjson::dom::object message;
  if (parseBounded(read->document, body).get(message) != simdjson::SUCCESS)
    violation(sup::userText("rpc.respostaNaoObjetoJson"));
  if (std::string_view version; message["jsonrpc"].get(version) != simdjson::SUCCESS || version != "2.0")
    violation(sup::userText("rpc.respostaNaoJsonRpc"));

  const auto answerId = member(message, "id");
  const bool idMatches = answerId && isInteger(*answerId) && integerOf(*answerId) == id;
  if (auto fault = faultOf(message)) {
    // An error may come with id null when the server could not read the request.
    if (!idMatches && !(answerId && answerId->is_null())) violation(sup::userText("rpc.respostaOutraChamada"));
    throw *fault;
  }
  if (!idMatches) violation(sup::userText("rpc.respostaOutraChamada"));

  simdjson::dom::object result;
  if (message["result"].get(result) != simdjson::SUCCESS) violation(sup::userText("rpc.respostaNaoTrazResultado"));
  const auto value = member(result, "value");
  simdjson::dom::array params;
  if (!value) violation(sup::userText("rpc.resultadoNaoTrazValor"));
  if (result["params"].get(params) != simdjson::SUCCESS || params.size() != paramCount)
    violation(sup::userText("rpc.resultadoNaoTrazValorFinal"));

  Answer answer;
  for (element p : params) {
    if (p.is_null())
      answer.params.emplace_back(std::nullopt);
    else if (p.is_string())
      answer.params.emplace_back(fromUtf8(textOf(p)));
    else
      violation(sup::userText("rpc.valorFinalArgumentoNao"));
  }
  read->value = *value;
  answer.value = std::move(read);
  return answer;
}

std::optional<RpcFault> decodeFault(const std::string& body) {
  simdjson::dom::document document;
  try {
    simdjson::dom::object message;
    if (parseBounded(document, body).get(message) != simdjson::SUCCESS) return std::nullopt;
    return faultOf(message);
  } catch (const ProtocolViolation&) {
    return std::nullopt;
  }
}

TRemoteValue toRemoteValue(const Answer& answer) {
  if (!answer.value) violation(sup::userText("rpc.valorDevolvidoNaoValor"));
  const element value = answer.value->value;
  switch (value.type()) {
    case element_type::NULL_VALUE:
      return TRemoteValue();
    case element_type::STRING:
      return TRemoteValue::fromText(fromUtf8(textOf(value)));
    case element_type::BOOL:
      return TRemoteValue::fromBoolean(value.get_bool().value_unsafe());
    case element_type::INT64:
    case element_type::UINT64:
    case element_type::DOUBLE:
      return TRemoteValue::fromNumber(numberOf(value));
    case element_type::OBJECT: {
      const simdjson::dom::object object = value.get_object().value_unsafe();
      if (auto dataset = member(object, "dataset"); dataset && object.size() == 1)
        return TRemoteValue::fromDataPacket(toDataPacket(*dataset));
      break;
    }
    default:
      break;
  }
  violation(sup::userText("rpc.valorDevolvidoNaoValor"));
}

QStringList toNameList(const Answer& answer) {
  simdjson::dom::array list;
  if (!answer.value || answer.value->value.get(list) != simdjson::SUCCESS)
    violation(sup::userText("rpc.listaObjetosServidorNao"));
  QStringList names;
  for (element name : list) {
    if (!name.is_string()) violation(sup::userText("rpc.listaObjetosServidorTraz"));
    names.push_back(fromUtf8(textOf(name)));
  }
  return names;
}

// The reading of an answer for its data packet, on simdjson's on-demand reader: the body is
// walked once, the rows' cells go straight into the table, and nothing but the body's index of
// marks is held beside them. The refusals are decodeAnswer's: the on-demand reader keeps no
// bound of nesting of its own, so every value the reading does not take is walked over within
// the bound (kMaxAnswerDepth levels, the answer's object the first).
namespace {

namespace od = simdjson::ondemand;

template <class T>
T taken(simdjson::simdjson_result<T> result) {
  T value;
  if (const auto error = std::move(result).get(value)) refused(error);
  return value;
}

// Walks over a value at `level` that the reading does not take, refusing one nested past the
// bound; the recursion ends at the bound.
void walkOver(od::value v, int level) {
  const od::json_type kind = taken(v.type());
  if (kind != od::json_type::array && kind != od::json_type::object) return;  // the reader skips it
  if (level > kMaxAnswerDepth) refused(simdjson::DEPTH_ERROR);
  if (kind == od::json_type::array) {
    for (auto element : taken(v.get_array())) walkOver(taken(std::move(element)), level + 1);
  } else {
    for (auto member : taken(v.get_object())) walkOver(taken(member.value()), level + 1);
  }
}

std::optional<std::int64_t> integerValue(od::value v) {
  od::number_type kind;
  if (v.get_number_type().get(kind) != simdjson::SUCCESS) return std::nullopt;
  if (kind == od::number_type::signed_integer) return taken(v.get_int64());
  if (kind == od::number_type::unsigned_integer) return static_cast<std::int64_t>(taken(v.get_uint64()));
  return std::nullopt;
}

std::string numberWritten(od::value v) {
  od::number number = taken(v.get_number());
  switch (number.get_number_type()) {
    case od::number_type::signed_integer:
      return writtenNumber(number.get_int64());
    case od::number_type::unsigned_integer:
      return writtenNumber(number.get_uint64());
    default:
      return writtenNumber(number.get_double());
  }
}

// One cell (at level 7) into the table: a text as it is written (unescaped only when it holds
// an escape), a number in its written form, a Boolean as "true" or "false".
void addCell(od::value cell, PacketTableWriter& table) {
  switch (taken(cell.type())) {
    case od::json_type::null:
      table.addNull();
      return;
    case od::json_type::string: {
      std::string_view raw = cell.raw_json_token();
      while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\n' || raw.back() == '\r' || raw.back() == '\t'))
        raw.remove_suffix(1);
      if (raw.size() >= 2 && raw.find('\\') == std::string_view::npos) {
        taken(cell.get_raw_json_string());
        table.addText(raw.substr(1, raw.size() - 2));
      } else {
        table.addText(taken(cell.get_string()));
      }
      return;
    }
    case od::json_type::number:
      table.addText(numberWritten(cell));
      return;
    case od::json_type::boolean:
      table.addText(taken(cell.get_bool()) ? "true" : "false");
      return;
    default:
      walkOver(cell, 7);
      violation(sup::userText("rpc.celulaTabelaDadosNao"));
  }
}

// The fields (at level 5).
void readTableFields(od::value list, PacketTableWriter& table) {
  od::array fields;
  if (list.get_array().get(fields) != simdjson::SUCCESS) violation(sup::userText("rpc.tabelaDadosNaoTraz"));
  QSet<QString> seen;
  for (auto f : fields) {
    od::value entry = taken(std::move(f));
    od::object declared;
    if (entry.get_object().get(declared) != simdjson::SUCCESS) {
      walkOver(entry, 6);
      violation(sup::userText("rpc.campoTabelaDadosNao"));
    }
    DataPacket::Field field;
    bool named = false;
    for (auto member : declared) {
      const std::string_view key = taken(member.unescaped_key());
      od::value v = taken(member.value());
      std::string_view text;
      if (key == "name" && !named && v.get_string().get(text) == simdjson::SUCCESS && !text.empty()) {
        field.name = fromUtf8(text);
        named = true;
      } else if (key == "type" && v.get_string().get(text) == simdjson::SUCCESS) {
        field.type = fromUtf8(text);
      } else if (const std::optional<std::int64_t> size = key == "size" ? integerValue(v) : std::nullopt) {
        field.size = static_cast<int>(*size);
      } else {
        walkOver(v, 7);
      }
    }
    if (!named) violation(sup::userText("rpc.campoTabelaDadosNao"));
    if (seen.contains(field.name.toUpper())) violation(sup::userText("rpc.campoApareceDuasVezes").arg(field.name));
    seen.insert(field.name.toUpper());
    table.addField(std::move(field));
  }
}

// The rows (at level 5), each a list of one cell per field.
void readTableRows(od::value list, PacketTableWriter& table) {
  od::array rows;
  if (list.get_array().get(rows) != simdjson::SUCCESS) violation(sup::userText("rpc.tabelaDadosNaoTrazLista"));
  if (std::size_t count = 0; rows.count_elements().get(count) == simdjson::SUCCESS) table.reserveRows(count);
  for (auto r : rows) {
    od::value entry = taken(std::move(r));
    od::array cells;
    if (entry.get_array().get(cells) != simdjson::SUCCESS) {
      walkOver(entry, 6);
      violation(sup::userText("rpc.linhaTabelaDadosNao"));
    }
    std::size_t count = 0;
    for (auto cell : cells) {
      if (++count > table.fieldCount()) violation(sup::userText("rpc.linhaTabelaDadosNao"));
      addCell(taken(std::move(cell)), table);
    }
    if (count != table.fieldCount()) violation(sup::userText("rpc.linhaTabelaDadosNao"));
    table.endRow();
  }
}

// The packet's properties (at level 5): texts by name, a number as its written form.
void readTableProperties(od::value properties, PacketTableWriter& table) {
  if (taken(properties.type()) == od::json_type::null) return;
  od::object named;
  if (properties.get_object().get(named) != simdjson::SUCCESS) {
    walkOver(properties, 5);
    violation(sup::userText("rpc.propriedadesNaoObjeto"));
  }
  for (auto member : named) {
    const QString key = fromUtf8(taken(member.unescaped_key()));
    od::value v = taken(member.value());
    const od::json_type kind = taken(v.type());
    if (kind == od::json_type::string)
      table.setProperty(key, fromUtf8(taken(v.get_string())));
    else if (kind == od::json_type::number)
      table.setProperty(key, QString::fromStdString(numberWritten(v)));
    else
      walkOver(v, 6);
  }
}

// The data packet (an object at level 4): its fields first (the rows need their count), then
// its rows and properties, wherever they stand, then what else it holds is walked over.
PacketTable readTable(od::value dataset) {
  od::object object;
  if (dataset.get_object().get(object) != simdjson::SUCCESS) {
    walkOver(dataset, 4);
    violation(sup::userText("rpc.tabelaDadosNaoObjeto"));
  }
  PacketTableWriter table;
  od::value member;
  if (object["fields"].get(member) != simdjson::SUCCESS) violation(sup::userText("rpc.tabelaDadosNaoTraz"));
  readTableFields(member, table);
  if (object["rows"].get(member) != simdjson::SUCCESS) violation(sup::userText("rpc.tabelaDadosNaoTrazLista"));
  readTableRows(member, table);
  if (object["properties"].get(member) == simdjson::SUCCESS) readTableProperties(member, table);
  taken(object.reset());
  for (auto other : object) {
    const std::string_view key = taken(other.unescaped_key());
    if (key != "fields" && key != "rows" && key != "properties") walkOver(taken(other.value()), 5);
  }
  return table.take();
}

// The result's value (at level 3): a data packet into a table, anything else as decodeAnswer's
// value.
std::variant<TRemoteValue, PacketTable> readTableValue(od::value value) {
  switch (taken(value.type())) {
    case od::json_type::null:
      return TRemoteValue();
    case od::json_type::string:
      return TRemoteValue::fromText(fromUtf8(taken(value.get_string())));
    case od::json_type::boolean:
      return TRemoteValue::fromBoolean(taken(value.get_bool()));
    case od::json_type::number:
      return TRemoteValue::fromNumber(taken(value.get_double()));
    case od::json_type::object: {
      std::optional<PacketTable> table;
      std::size_t members = 0;
      for (auto member : taken(value.get_object())) {
        ++members;
        if (taken(member.unescaped_key()) == "dataset" && !table)
          table = readTable(taken(member.value()));
        else
          walkOver(taken(member.value()), 4);
      }
      if (table && members == 1) return std::move(*table);
      break;
    }
    default:
      walkOver(value, 3);
      break;
  }
  violation(sup::userText("rpc.valorDevolvidoNaoValor"));
}

}  // namespace

TableAnswer decodeTableAnswer(std::string& body, std::int64_t id, std::size_t paramCount) {
  if (body.capacity() < body.size() + simdjson::SIMDJSON_PADDING)
    body.reserve(body.size() + simdjson::SIMDJSON_PADDING);
  od::parser parser;
  // The reader's own room for levels: more than the bound that walkOver keeps, so that it is
  // the bound that refuses.
  if (parser.allocate(body.size(), 2 * kMaxAnswerDepth) != simdjson::SUCCESS)
    violation(sup::userText("rpc.respostaPassaTamanhoCliente"));
  od::document document = taken(parser.iterate(body.data(), body.size(), body.capacity()));
  od::object message;
  if (const auto error = document.get_object().get(message)) {
    if (error == simdjson::INCORRECT_TYPE) violation(sup::userText("rpc.respostaNaoObjetoJson"));
    refused(error);
  }
  // Before anything is read: nothing may follow the answer's object, and its members but the
  // result (whose reading walks it) are walked over within the bound.
  for (auto member : message) {
    if (taken(member.unescaped_key()) != "result") walkOver(taken(member.value()), 2);
  }
  if (document.current_location().error() != simdjson::OUT_OF_BOUNDS) violation(sup::userText("rpc.respostaNaoJson"));
  document.rewind();
  message = taken(document.get_object());

  if (std::string_view version; message["jsonrpc"].get_string().get(version) != simdjson::SUCCESS || version != "2.0")
    violation(sup::userText("rpc.respostaNaoJsonRpc"));
  bool idNull = false;
  std::optional<std::int64_t> answerId;
  if (od::value v; message["id"].get(v) == simdjson::SUCCESS) {
    idNull = taken(v.type()) == od::json_type::null;
    if (!idNull) answerId = integerValue(v);
  }
  const bool idMatches = answerId == id;
  if (od::value error; message["error"].get(error) == simdjson::SUCCESS) {
    od::object object;
    if (error.get_object().get(object) != simdjson::SUCCESS) violation(sup::userText("rpc.erroInformadoNaoObjeto"));
    std::optional<std::int64_t> code;
    QString text;
    bool coded = false;
    for (auto member : object) {
      const std::string_view key = taken(member.unescaped_key());
      od::value v = taken(member.value());
      if (key == "code" && !coded) {
        coded = true;
        code = integerValue(v);
      } else if (key == "message") {
        if (std::string_view m; v.get_string().get(m) == simdjson::SUCCESS) text = net::boundedMessage(m);
      }
    }
    if (!code) violation(sup::userText("rpc.erroInformadoNaoTem"));
    if (!idMatches && !idNull) violation(sup::userText("rpc.respostaOutraChamada"));
    throw RpcFault(static_cast<int>(*code), text);
  }
  if (!idMatches) violation(sup::userText("rpc.respostaOutraChamada"));

  od::object result;
  if (message["result"].get_object().get(result) != simdjson::SUCCESS)
    violation(sup::userText("rpc.respostaNaoTrazResultado"));
  // The result's members in their order (the server writes the final values first).
  TableAnswer answer;
  bool valued = false, listed = false, texts = true;
  for (auto member : result) {
    const std::string_view key = taken(member.unescaped_key());
    od::value v = taken(member.value());
    if (key == "value" && !valued) {
      valued = true;
      answer.value = readTableValue(v);
    } else if (od::array params; key == "params" && !listed && v.get_array().get(params) == simdjson::SUCCESS) {
      listed = true;
      for (auto p : params) {
        od::value entry = taken(std::move(p));
        const od::json_type kind = taken(entry.type());
        if (kind == od::json_type::string) {
          answer.params.emplace_back(fromUtf8(taken(entry.get_string())));
          continue;
        }
        walkOver(entry, 4);
        texts = texts && kind == od::json_type::null;
        answer.params.emplace_back(std::nullopt);
      }
    } else {
      walkOver(v, 3);
    }
  }
  if (!valued) violation(sup::userText("rpc.resultadoNaoTrazValor"));
  if (!listed || answer.params.size() != paramCount) violation(sup::userText("rpc.resultadoNaoTrazValorFinal"));
  if (!texts) violation(sup::userText("rpc.valorFinalArgumentoNao"));
  return answer;
}

}  // namespace sup::jsonrpc
