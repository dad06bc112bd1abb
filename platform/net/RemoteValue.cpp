/*
 * Makes values that hold one kind each, reads them back and words their kinds for messages. The
 * factories assign into the variant, and the alternative selected there is what kind() answers
 * from. The readers go through held(), which throws on a mismatch, so callers check kind() first.
 */
#include "platform/net/RemoteValue.h"

#include <stdexcept>

#include "platform/text/UserTexts.h"

namespace sup {

namespace {

// Repeats the type list of value_, so a kind added there must be added here too.
template <typename T>
const T& held(const std::variant<std::monostate, QString, double, bool, DataPacket>& value, const char* what) {
  if (const T* v = std::get_if<T>(&value)) return *v;
  throw std::logic_error(std::string("the remote value is not ") + what);
}

}  // namespace

TRemoteValue TRemoteValue::fromText(QString text) {
  TRemoteValue v;
  v.value_ = std::move(text);
  return v;
}

TRemoteValue TRemoteValue::fromNumber(double number) {
  TRemoteValue v;
  v.value_ = number;
  return v;
}

TRemoteValue TRemoteValue::fromBoolean(bool value) {
  TRemoteValue v;
  v.value_ = value;
  return v;
}

TRemoteValue TRemoteValue::fromDataPacket(DataPacket packet) {
  TRemoteValue v;
  v.value_ = std::move(packet);
  return v;
}

const QString& TRemoteValue::text() const { return held<QString>(value_, "a text"); }
double TRemoteValue::number() const { return held<double>(value_, "a number"); }
bool TRemoteValue::boolean() const { return held<bool>(value_, "a Boolean"); }
const DataPacket& TRemoteValue::dataPacket() const { return held<DataPacket>(value_, "a data packet"); }
DataPacket TRemoteValue::takeDataPacket() {
  // Called only for its check: a mismatch throws held()'s std::logic_error before anything is
  // moved. After the move kind() still answers DataPacket.
  held<DataPacket>(value_, "a data packet");
  return std::move(std::get<DataPacket>(value_));
}

QString describeKind(TRemoteValue::Kind kind) {
  switch (kind) {
    case TRemoteValue::Kind::Null:
      return sup::userText("conexao.valorNulo");
    case TRemoteValue::Kind::Text:
      return sup::userText("conexao.texto");
    case TRemoteValue::Kind::Number:
      return sup::userText("conexao.numero");
    case TRemoteValue::Kind::Boolean:
      return sup::userText("conexao.valorLogico");
    case TRemoteValue::Kind::DataPacket:
      return sup::userText("conexao.tabelaDados");
  }
  return sup::userText("conexao.valorDesconhecido");
}

TRemoteArg ByVal(const QString& value) { return TRemoteArg(value, nullptr); }
// The text is copied now, but the address is kept: the variable must outlive the argument's use.
TRemoteArg ByRef(QString& variable) { return TRemoteArg(variable, &variable); }

}  // namespace sup
