#pragma once
// The JSON-RPC messages of docs/protocol.md: the request the client sends and the reading of
// the answer. Internal to the server connection.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/dataset/DataPacket.h"
#include "platform/dataset/PacketTable.h"
#include "platform/net/RemoteValue.h"

namespace sup::jsonrpc {

/// The answer is not a message of the protocol; reason says what is wrong, in the user's words.
class ProtocolViolation : public std::exception {
 public:
  explicit ProtocolViolation(QString reason) : reason_(std::move(reason)) {}
  const QString& reason() const noexcept { return reason_; }
  const char* what() const noexcept override { return "answer outside the protocol"; }

 private:
  QString reason_;
};

/// The server answered with a JSON-RPC error object.
class RpcFault : public std::exception {
 public:
  RpcFault(int code, QString message) : code_(code), message_(std::move(message)) {}
  int code() const noexcept { return code_; }
  const QString& message() const noexcept { return message_; }
  const char* what() const noexcept override { return "JSON-RPC error"; }

 private:
  int code_;
  QString message_;
};

/// The deepest nesting of arrays and objects an answer may have. The protocol's deepest answer
/// (a dataset: message, result, value, dataset, rows, row) has six levels.
inline constexpr int kMaxAnswerDepth = 32;

inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kServiceFailure = -32000;
inline constexpr int kUnauthorized = -32001;

/// An answer's body as it was read; holds the result's value until it is taken.
class ReadBody;

struct Answer {
  /// The result's value, still in the body: toRemoteValue or toNameList reads it.
  std::shared_ptr<const ReadBody> value;
  /// The final value of each argument; std::nullopt where the server left it alone.
  std::vector<std::optional<QString>> params;
};

std::string encodeRequest(std::int64_t id, const QString& method, const std::vector<QString>& params);

/// Reads the body of an answer to the request numbered id with paramCount arguments. Raises
/// RpcFault for an error object and ProtocolViolation for anything that is not an answer (one
/// nested deeper than kMaxAnswerDepth among them, or with a number that cannot be read
/// exactly). The body is read with simdjson, fast on the large answers of data packets; the
/// result's value is taken from what it read by toRemoteValue or toNameList.
Answer decodeAnswer(const std::string& body, std::int64_t id, std::size_t paramCount);

/// An answer read for its data packet: the packet straight into a PacketTable as the body is
/// read (no document of the whole body is built), or, when the value is not a data packet,
/// that value (a service's failure given as text, say).
struct TableAnswer {
  std::variant<TRemoteValue, PacketTable> value;
  std::vector<std::optional<QString>> params;
};

/// Reads the body of an answer as decodeAnswer does, with the same refusals, its data packet
/// into a PacketTable. The body is given room past its end when it has too little for the
/// reader.
TableAnswer decodeTableAnswer(std::string& body, std::int64_t id, std::size_t paramCount);

/// Reads a JSON-RPC error object out of a body (as sent with HTTP 401 and 413); nullopt when
/// the body holds none.
std::optional<RpcFault> decodeFault(const std::string& body);

/// The answer's value as a TRemoteValue; raises ProtocolViolation for what is not a value.
TRemoteValue toRemoteValue(const Answer& answer);

/// The answer's value as system.objects gives it: a list of texts; raises ProtocolViolation
/// otherwise.
QStringList toNameList(const Answer& answer);

}  // namespace sup::jsonrpc
