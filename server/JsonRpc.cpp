#include "server/JsonRpc.h"

#include <cstdio>

namespace appserver::rpc {

using nlohmann::json;

namespace {

// Ids and method names come from the caller: the log gets them as JSON (control
// characters escaped) and cut short, so a request cannot forge or flood log lines.
std::string forLog(const json& value) {
  std::string text = value.dump(-1, ' ', true, json::error_handler_t::replace);
  if (text.size() > 64) text = text.substr(0, 61) + "...";
  return text;
}

HttpReply answer(const json& id, json result, RequestSummary summary) {
  json message = {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
  return {200, message.dump(-1, ' ', false, json::error_handler_t::replace), std::move(summary)};
}

HttpReply error(const json& id, int code, const std::string& text, RequestSummary summary) {
  summary.outcome = "error " + std::to_string(code);
  return {200, Dispatcher::errorBody(id, code, text), std::move(summary)};
}

}  // namespace

Dispatcher::Dispatcher() {
  add("system", "objects", 0, [this](const std::vector<std::string>&) {
    CallResult result;
    result.value = objects();
    return result;
  });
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

std::string Dispatcher::errorBody(const json& id, int code, const std::string& message) {
  json body = {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
  return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

HttpReply Dispatcher::handle(const std::string& body) const {
  RequestSummary summary;
  json request = json::parse(body, nullptr, false);
  if (request.is_discarded()) return error(nullptr, ParseError, "Parse error: the body is not JSON", summary);
  if (!request.is_object()) {
    return error(nullptr, InvalidRequest,
                 request.is_array() ? "Invalid request: batches are not supported" : "Invalid request: not an object",
                 summary);
  }

  json id = nullptr;
  if (auto found = request.find("id"); found != request.end() && found->is_number_integer()) {
    id = *found;
    summary.id = forLog(id);
  } else if (found != request.end()) {
    summary.id = forLog(*found);
  }
  auto version = request.find("jsonrpc");
  if (version == request.end() || *version != "2.0")
    return error(id, InvalidRequest, "Invalid request: jsonrpc must be \"2.0\"", summary);
  if (id.is_null()) return error(nullptr, InvalidRequest, "Invalid request: id must be an integer", summary);
  auto method = request.find("method");
  if (method == request.end() || !method->is_string())
    return error(id, InvalidRequest, "Invalid request: method must be a text", summary);
  const std::string name = method->get<std::string>();
  summary.method = forLog(*method);
  auto params = request.find("params");
  if (params == request.end() || !params->is_array())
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

  if (params->size() != entry->second.arity) {
    return error(id, InvalidParams,
                 methodName + " takes " + std::to_string(entry->second.arity) + " argument" +
                     (entry->second.arity == 1 ? "" : "s") + ", got " + std::to_string(params->size()),
                 summary);
  }
  std::vector<std::string> arguments;
  arguments.reserve(params->size());
  for (size_t i = 0; i < params->size(); ++i) {
    if (!(*params)[i].is_string())
      return error(id, InvalidParams, "argument " + std::to_string(i + 1) + " of " + methodName + " is not a text",
                   summary);
    arguments.push_back((*params)[i].get<std::string>());
  }
  // The body is no longer needed: free a large quotation text before the method runs.
  request = nullptr;

  try {
    CallResult result = entry->second.body(arguments);
    summary.outcome = "ok";
    summary.rows = result.rows;
    json packet = {{"value", std::move(result.value)}, {"params", std::move(result.params)}};
    return answer(id, std::move(packet), std::move(summary));
  } catch (const Failure& failure) {
    return error(id, failure.code(), failure.what(), std::move(summary));
  } catch (const std::exception& unexpected) {
    // Whatever went wrong stays in the server's log; the caller reads a plain text.
    std::fprintf(stderr, "service failure in %s: %s\n", summary.method.c_str(), unexpected.what());
    return error(id, ServiceFailure, "Falha interna do servidor de aplicação.", std::move(summary));
  }
}

}  // namespace appserver::rpc
