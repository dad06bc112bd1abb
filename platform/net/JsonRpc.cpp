#include "platform/net/JsonRpc.h"

#include <simdjson.h>

#include <QSet>
#include <charconv>
#include <nlohmann/json.hpp>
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

// Parses a body into `document`, with nesting bounded by kMaxAnswerDepth: simdjson keeps its
// own stack, so depth cannot exhaust the thread's, and refuses a body nested deeper than the
// bound as it reads it, before anything is built. Raises ProtocolViolation for what does not
// read.
element parseBounded(simdjson::dom::document& document, const std::string& body) {
  simdjson::dom::parser parser;
  if (parser.allocate(body.size(), kMaxAnswerDepth) != simdjson::SUCCESS)
    violation(sup::userText("rpc.respostaPassaTamanhoCliente"));
  element message;
  switch (parser.parse_into_document(document, body).get(message)) {
    case simdjson::SUCCESS:
      return message;
    case simdjson::DEPTH_ERROR:
      violation(sup::userText("rpc.respostaPassaNiveisAninhamento").arg(kMaxAnswerDepth));
    case simdjson::NUMBER_ERROR:
    case simdjson::NUMBER_OUT_OF_RANGE:
      violation(sup::userText("rpc.respostaTrazNumeroNao"));
    default:
      violation(sup::userText("rpc.respostaNaoJson"));
  }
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
QString numberText(element e) {
  char digits[32];
  std::to_chars_result written{};
  switch (e.type()) {
    case element_type::INT64:
      written = std::to_chars(digits, digits + sizeof digits, e.get_int64().value_unsafe());
      break;
    case element_type::UINT64:
      written = std::to_chars(digits, digits + sizeof digits, e.get_uint64().value_unsafe());
      break;
    default:
      return QString::fromStdString(nlohmann::json(e.get_double().value_unsafe()).dump());
  }
  return QString::fromLatin1(digits, static_cast<qsizetype>(written.ptr - digits));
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

}  // namespace sup::jsonrpc
