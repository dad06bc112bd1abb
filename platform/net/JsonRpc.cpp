/*
 * Builds JSON-RPC 2.0 requests and turns the bodies that come back into values, faults or protocol
 * violations. decodeAnswer parses with a depth limit, checks the envelope, looks for an error and
 * only then reads the result; its raw JSON value goes on to toRemoteValue or toNameList, which
 * check its shape. Outside decodeFault, whatever does not fit raises ProtocolViolation, so no
 * half-read answer reaches the caller. The functions share no state; the caller supplies the id
 * and argument count that an answer has to match.
 */
#include "platform/net/JsonRpc.h"

#include <QSet>

namespace sup::jsonrpc {

using nlohmann::json;

namespace {

// The length is passed along, so a NUL character inside a JSON string does not cut the text short.
QString fromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

std::string toUtf8(const QString& s) {
  const QByteArray bytes = s.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

[[noreturn]] void violation(const QString& reason) { throw ProtocolViolation(reason); }

// Parses a body with nesting bounded by kMaxAnswerDepth. The parser itself keeps its own stack,
// so depth cannot exhaust the thread's; what is bounded is what the client would build and walk.
// A value past the bound is not kept, and tooDeep says the body is no answer of the protocol.
json parseBounded(const std::string& body, bool& tooDeep) {
  tooDeep = false;
  // The parser counts the outermost container as depth 0, so 32 nested levels pass and the start
  // of the 33rd sets tooDeep.
  const json::parser_callback_t bound = [&tooDeep](int depth, json::parse_event_t event, json&) {
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
        depth >= kMaxAnswerDepth) {
      tooDeep = true;
    }
    return !tooDeep;  // once past the bound nothing more is kept
  };
  // Without exceptions malformed text comes back as a discarded value, which callers must test for
  // before reading members.
  return json::parse(body, bound, /*allow_exceptions=*/false);
}

DataPacket::Cell toCell(const json& cell) {
  switch (cell.type()) {
    case json::value_t::null:
      return std::nullopt;
    case json::value_t::string:
      return fromUtf8(cell.get_ref<const std::string&>());
    case json::value_t::boolean:
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      // Numbers and Booleans become their JSON spelling: 12 gives "12", 1.50 gives "1.5" and true
      // gives "true".
      return fromUtf8(cell.dump());
    default:
      violation(QStringLiteral("uma célula da tabela de dados não é um valor simples"));
  }
}

// Fields are read before rows because each row is checked against their number. A list without
// rows is valid and gives a packet that has fields only.
DataPacket toDataPacket(const json& dataset) {
  if (!dataset.is_object()) violation(QStringLiteral("a tabela de dados não é um objeto"));
  const auto fields = dataset.find("fields");
  const auto rows = dataset.find("rows");
  if (fields == dataset.end() || !fields->is_array()) {
    violation(QStringLiteral("a tabela de dados não traz a lista de campos"));
  }
  if (rows == dataset.end() || !rows->is_array()) {
    violation(QStringLiteral("a tabela de dados não traz a lista de linhas"));
  }

  DataPacket packet;
  QSet<QString> seen;
  for (const json& f : *fields) {
    const auto name = f.is_object() ? f.find("name") : f.end();
    // The object test comes first and short-circuits: for a non-object, name is just a placeholder
    // that must not be dereferenced. Type and size are optional and keep the field's defaults when
    // absent or of another JSON type.
    if (!f.is_object() || name == f.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
      violation(QStringLiteral("um campo da tabela de dados não tem nome"));
    }
    DataPacket::Field field;
    field.name = fromUtf8(name->get_ref<const std::string&>());
    if (auto type = f.find("type"); type != f.end() && type->is_string()) {
      field.type = fromUtf8(type->get_ref<const std::string&>());
    }
    if (auto size = f.find("size"); size != f.end() && size->is_number_integer()) {
      field.size = size->get<int>();
    }
    // Names are compared in upper case, so "Codigo" and "CODIGO" in one dataset count as the same
    // field and are refused.
    if (seen.contains(field.name.toUpper())) {
      violation(QStringLiteral("o campo %1 aparece duas vezes na tabela de dados").arg(field.name));
    }
    seen.insert(field.name.toUpper());
    packet.fields.push_back(std::move(field));
  }

  packet.rows.reserve(rows->size());
  for (const json& r : *rows) {
    // Cells belong to fields by position alone, so with three fields a row of two cells is refused
    // rather than filled up.
    if (!r.is_array() || r.size() != packet.fields.size()) {
      violation(QStringLiteral("uma linha da tabela de dados não tem uma célula por campo"));
    }
    DataPacket::Row row;
    row.reserve(r.size());
    for (const json& cell : r) row.push_back(toCell(cell));
    packet.rows.push_back(std::move(row));
  }
  return packet;
}

// Gives nullopt only when there is no "error" member; one that is present but null is a violation.
// The code is required, while a missing message leaves the text empty.
std::optional<RpcFault> faultOf(const json& message) {
  const auto error = message.find("error");
  if (error == message.end()) return std::nullopt;
  if (!error->is_object()) violation(QStringLiteral("o erro informado não é um objeto"));
  const auto code = error->find("code");
  if (code == error->end() || !code->is_number_integer()) {
    violation(QStringLiteral("o erro informado não tem código"));
  }
  QString text;
  if (auto m = error->find("message"); m != error->end() && m->is_string()) {
    text = fromUtf8(m->get_ref<const std::string&>());
  }
  return RpcFault(code->get<int>(), text);
}

}  // namespace

std::string encodeRequest(std::int64_t id, const QString& method, const std::vector<QString>& params) {
  // Made an array explicitly, so a call without arguments sends [] and not null.
  json args = json::array();
  for (const QString& p : params) args.push_back(toUtf8(p));
  const json request = {{"jsonrpc", "2.0"}, {"id", id}, {"method", toUtf8(method)}, {"params", std::move(args)}};
  // Accented letters go out as plain UTF-8; the replace handler substitutes a malformed byte where
  // dump would otherwise throw.
  return request.dump(-1, ' ', false, json::error_handler_t::replace);
}

Answer decodeAnswer(const std::string& body, std::int64_t id, std::size_t paramCount) {
  bool tooDeep = false;
  json message = parseBounded(body, tooDeep);
  // Tested before is_discarded, since stopping at the limit can also discard the value and would
  // then be reported as not being JSON.
  if (tooDeep) {
    violation(QStringLiteral("a resposta passa de %1 níveis de aninhamento").arg(kMaxAnswerDepth));
  }
  if (message.is_discarded()) violation(QStringLiteral("a resposta não é JSON"));
  if (!message.is_object()) violation(QStringLiteral("a resposta não é um objeto JSON-RPC"));
  if (auto version = message.find("jsonrpc"); version == message.end() || *version != "2.0") {
    violation(QStringLiteral("a resposta não é JSON-RPC 2.0"));
  }

  const auto answerId = message.find("id");
  // The type counts too: for request 7, an id of "7" or 7.0 does not match.
  const bool idMatches =
      answerId != message.end() && answerId->is_number_integer() && answerId->get<std::int64_t>() == id;
  // The error is looked at before the result, so a message carrying both ends as a fault.
  if (auto fault = faultOf(message)) {
    // An error may come with id null when the server could not read the request.
    if (!idMatches && !(answerId != message.end() && answerId->is_null())) {
      violation(QStringLiteral("a resposta é de outra chamada"));
    }
    throw *fault;
  }
  if (!idMatches) violation(QStringLiteral("a resposta é de outra chamada"));

  const auto result = message.find("result");  // non-const: the value is moved out, not copied
  if (result == message.end() || !result->is_object()) {
    violation(QStringLiteral("a resposta não traz resultado nem erro"));
  }
  const auto value = result->find("value");
  const auto params = result->find("params");
  // Only a missing value is refused; a null one is a legitimate result.
  if (value == result->end()) violation(QStringLiteral("o resultado não traz o valor"));
  // With two arguments, [null,"x"] is accepted: the first was left alone and the second ends as
  // "x". A list of one is refused.
  if (params == result->end() || !params->is_array() || params->size() != paramCount) {
    violation(QStringLiteral("o resultado não traz um valor final para cada argumento"));
  }

  Answer answer;
  answer.value = std::move(*value);
  for (const json& p : *params) {
    if (p.is_null()) {
      answer.params.emplace_back(std::nullopt);
    } else if (p.is_string()) {
      answer.params.emplace_back(fromUtf8(p.get_ref<const std::string&>()));
    } else {
      violation(QStringLiteral("o valor final de um argumento não é um texto"));
    }
  }
  return answer;
}

// Checks neither version nor id, unlike decodeAnswer, and reports a malformed error object as
// nullopt, so a caller gets a fault or nothing and no ProtocolViolation.
std::optional<RpcFault> decodeFault(const std::string& body) {
  bool tooDeep = false;
  const json message = parseBounded(body, tooDeep);
  if (tooDeep || message.is_discarded() || !message.is_object()) return std::nullopt;
  try {
    return faultOf(message);
  } catch (const ProtocolViolation&) {
    return std::nullopt;
  }
}

TRemoteValue toRemoteValue(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return TRemoteValue();
    case json::value_t::string:
      return TRemoteValue::fromText(fromUtf8(value.get_ref<const std::string&>()));
    case json::value_t::boolean:
      return TRemoteValue::fromBoolean(value.get<bool>());
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      // Integers pass through double too, which holds them exactly up to 9007199254740992 (2 to
      // the 53rd).
      return TRemoteValue::fromNumber(value.get<double>());
    case json::value_t::object:
      // The object must have "dataset" as its sole member; with a second one beside it the value
      // falls through to the violation below.
      if (auto dataset = value.find("dataset"); dataset != value.end() && value.size() == 1) {
        return TRemoteValue::fromDataPacket(toDataPacket(*dataset));
      }
      break;
    default:
      break;
  }
  violation(QStringLiteral("o valor devolvido não é um valor do protocolo"));
}

// An empty list is valid, order and duplicates are kept, and a single entry that is not text
// refuses the whole list.
QStringList toNameList(const json& value) {
  if (!value.is_array()) violation(QStringLiteral("a lista de objetos do servidor não é uma lista"));
  QStringList names;
  for (const json& name : value) {
    if (!name.is_string()) violation(QStringLiteral("a lista de objetos do servidor traz um nome que não é texto"));
    names.push_back(fromUtf8(name.get_ref<const std::string&>()));
  }
  return names;
}

}  // namespace sup::jsonrpc
