#include "server/JsonRpc.h"

#include <simdjson.h>

#include <cstdio>
#include <optional>

#include "platform/text/UserTextTable.h"

namespace appserver::rpc {

using nlohmann::json;

namespace {

// Ids and method names come from the caller: the log gets them as JSON (control
// characters escaped) and cut short, so a request cannot forge or flood log lines.
std::string forLog(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  if (text.size() > 64) text = text.substr(0, 61) + "...";
  return text;
}

// Whether a text is JSON by its grammar, whatever the size of its numbers: a reader that keeps
// nothing and stops only at a syntax error (a number out of range is one of size).
bool followsTheGrammar(const std::string& text) {
  struct Grammar : nlohmann::json_sax<json> {
    bool syntaxError = false;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& failure) override {
      syntaxError = dynamic_cast<const nlohmann::detail::parse_error*>(&failure) != nullptr;
      return false;
    }
  } grammar;
  json::sax_parse(text, &grammar, json::input_format_t::json, false);
  return !grammar.syntaxError;
}

HttpReply answer(const json& id, json result, RequestSummary summary) {
  json message = {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
  return {200, message.dump(-1, ' ', false, json::error_handler_t::replace), std::move(summary), nullptr};
}

// The same answer around a value written as JSON text, the keys in nlohmann-json's order.
// The value's text becomes the body, so that a large one is not copied.
HttpReply answerWritten(const json& id, const json& params, std::string value, RequestSummary summary,
                        std::shared_ptr<void> held) {
  value.insert(0, R"({"id":)" + id.dump() + R"(,"jsonrpc":"2.0","result":{"params":)" +
                      params.dump(-1, ' ', false, json::error_handler_t::replace) + R"(,"value":)");
  value += "}}";
  return {200, std::move(value), std::move(summary), std::move(held)};
}

HttpReply error(const json& id, int code, const std::string& text, RequestSummary summary) {
  summary.outcome = "error " + std::to_string(code);
  return {200, Dispatcher::errorBody(id, code, text), std::move(summary), nullptr};
}

}  // namespace

Dispatcher::Dispatcher() {
  add("system", "objects", 0, [this](const std::vector<std::string_view>&) {
    CallResult result;
    result.value = objects();
    return result;
  });
  objects_["system"]["objects"].usesDatabase = false;
}

bool Dispatcher::needsDatabase(const std::string& body) const {
  constexpr size_t kSmallRequest = 4096;
  if (body.size() > kSmallRequest) return true;
  thread_local simdjson::dom::parser parser;
  simdjson::dom::element request;
  std::string_view name;
  if (parser.parse(body).get(request) || request["method"].get(name)) return true;
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return true;
  const auto object = objects_.find(std::string(name.substr(0, dot)));
  if (object == objects_.end()) return false;  // answered at once: an unknown object
  const auto entry = object->second.find(std::string(name.substr(dot + 1)));
  return entry == object->second.end() ? false : entry->second.usesDatabase;
}

void Dispatcher::add(const std::string& object, const std::string& method, size_t arity, Method body) {
  objects_[object][method] = Entry{arity, std::move(body)};
}

std::vector<std::string> Dispatcher::objects() const {
  std::vector<std::string> names;
  for (const auto& [name, methods] : objects_)
    if (name != "system") names.push_back(name);
  return names;
}

std::vector<std::string> Dispatcher::methods() const {
  std::vector<std::string> names;
  for (const auto& [object, methods] : objects_)
    for (const auto& [method, entry] : methods) names.push_back(object + "." + method);
  return names;
}

std::string Dispatcher::errorBody(const json& id, int code, const std::string& message) {
  json body = {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
  return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

HttpReply Dispatcher::handle(const std::string& body) const {
  RequestSummary summary;
  // Requests are read with simdjson: a quotation of 10,000 items is a body of some 1.6 MB,
  // and reading it must cost little beside the import itself. One parser per thread keeps
  // its buffers from one request to the next.
  // A large body gets a parser of its own, which goes with it: a kept one would hold the
  // buffers of the largest request it ever read for the rest of the thread's life.
  thread_local simdjson::dom::parser smallBodies;
  std::optional<simdjson::dom::parser> largeBody;
  constexpr size_t kSmallBody = 1u << 20;
  simdjson::dom::parser& parser = body.size() <= kSmallBody ? smallBodies : largeBody.emplace();
  simdjson::dom::element request;
  const simdjson::error_code parsed = parser.parse(body).get(request);
  if (parsed == simdjson::DEPTH_ERROR)
    return error(nullptr, InvalidRequest, "Invalid request: nested too deeply", summary);
  // JSON, but with a number that no integer or double holds (an id of 30 digits, 1e999):
  // not a request of this protocol.
  // simdjson says the same of a number that breaks the grammar (01, 1.): that is no JSON.
  if (parsed == simdjson::NUMBER_ERROR || parsed == simdjson::NUMBER_OUT_OF_RANGE) {
    if (!followsTheGrammar(body)) return error(nullptr, ParseError, "Parse error: the body is not JSON", summary);
    return error(nullptr, InvalidRequest, "Invalid request: a number that cannot be read exactly", summary);
  }
  if (parsed) return error(nullptr, ParseError, "Parse error: the body is not JSON", summary);
  if (!request.is_object()) {
    return error(nullptr, InvalidRequest,
                 request.is_array() ? "Invalid request: batches are not supported" : "Invalid request: not an object",
                 summary);
  }
  const simdjson::dom::object fields = request.get_object().value_unsafe();

  json id = nullptr;
  simdjson::dom::element idElement;
  if (!fields["id"].get(idElement)) {
    summary.id = forLog(simdjson::minify(idElement));
    if (idElement.is_int64())
      id = idElement.get_int64().value_unsafe();
    else if (idElement.is_uint64())
      id = idElement.get_uint64().value_unsafe();
  }
  std::string_view version;
  if (fields["jsonrpc"].get(version) || version != "2.0")
    return error(id, InvalidRequest, "Invalid request: jsonrpc must be \"2.0\"", summary);
  if (id.is_null()) return error(nullptr, InvalidRequest, "Invalid request: id must be an integer", summary);
  std::string_view methodText;
  if (fields["method"].get(methodText))
    return error(id, InvalidRequest, "Invalid request: method must be a text", summary);
  const std::string name(methodText);
  summary.method = forLog(json(name).dump(-1, ' ', true, json::error_handler_t::replace));
  simdjson::dom::array params;
  if (fields["params"].get(params))
    return error(id, InvalidRequest, "Invalid request: params must be an array", summary);

  const size_t dot = name.rfind('.');
  const std::string objectName = dot == std::string::npos ? std::string() : name.substr(0, dot);
  const std::string methodName = dot == std::string::npos ? name : name.substr(dot + 1);
  auto object = objects_.find(objectName);
  if (object == objects_.end())
    return error(id, MethodNotFound, "Unknown server object: " + (objectName.empty() ? name : objectName), summary);
  auto entry = object->second.find(methodName);
  if (entry == object->second.end())
    return error(id, MethodNotFound, "Unknown method " + methodName + " of server object " + objectName, summary);

  if (params.size() != entry->second.arity) {
    return error(id, InvalidParams,
                 methodName + " takes " + std::to_string(entry->second.arity) + " argument" +
                     (entry->second.arity == 1 ? "" : "s") + ", got " + std::to_string(params.size()),
                 summary);
  }
  // Views into the parsed request, which outlives the call: a quotation of 16 MB is not copied.
  std::vector<std::string_view> arguments;
  arguments.reserve(params.size());
  for (simdjson::dom::element argument : params) {
    std::string_view text;
    if (argument.get(text))
      return error(id, InvalidParams,
                   "argument " + std::to_string(arguments.size() + 1) + " of " + methodName + " is not a text",
                   summary);
    arguments.emplace_back(text);
  }

  try {
    CallResult result = entry->second.body(arguments);
    summary.outcome = "ok";
    summary.rows = result.rows;
    if (!result.valueJson.empty())
      return answerWritten(id, result.params, std::move(result.valueJson), std::move(summary), std::move(result.held));
    json packet = {{"value", std::move(result.value)}, {"params", std::move(result.params)}};
    return answer(id, std::move(packet), std::move(summary));
  } catch (const Failure& failure) {
    return error(id, failure.code(), failure.what(), std::move(summary));
  } catch (const std::exception& unexpected) {
    // Whatever went wrong stays in the server's log; the caller reads a plain text.
    std::fprintf(stderr, "service failure in %s: %s\n", summary.method.c_str(), unexpected.what());
    return error(id, ServiceFailure, usertexts::text("servidorAplicacao.falhaInterna"), std::move(summary));
  }
}

}  // namespace appserver::rpc
