#pragma once
// What a remote method answers (TRemoteValue) and how an argument is handed to it (TRemoteArg).

#include <QString>
#include <variant>

#include "platform/dataset/DataPacket.h"

namespace sup {

/// The return value of a remote method: nothing (null), a text, a number, a Boolean or a data
/// packet.
class TRemoteValue {
 public:
  /// The kinds, numbered as CheckResultServ's expected kind counts them.
  enum class Kind { Null = 0, Text = 1, Number = 2, Boolean = 3, DataPacket = 4 };

  TRemoteValue() = default;
  static TRemoteValue fromText(QString text);
  static TRemoteValue fromNumber(double number);
  static TRemoteValue fromBoolean(bool value);
  static TRemoteValue fromDataPacket(DataPacket packet);

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool isNull() const { return kind() == Kind::Null; }

  // The held value; asking for another kind than kind() is a programming error
  // (std::logic_error).
  const QString& text() const;
  double number() const;
  bool boolean() const;
  const DataPacket& dataPacket() const;
  /// The held data packet, moved out: the value keeps an empty one.
  DataPacket takeDataPacket();

 private:
  std::variant<std::monostate, QString, double, bool, DataPacket> value_;
};

/// A kind in words, as a message to the user names it ("um texto", "um valor nulo", ...).
QString describeKind(TRemoteValue::Kind kind);

/// One argument of a remote call: a text passed by value, or a text variable passed by
/// reference, which receives the value that the server sends back for it.
class TRemoteArg {
 public:
  const QString& value() const { return value_; }
  /// The caller's variable of a by-reference argument; nullptr for a by-value one.
  QString* target() const { return target_; }

 private:
  friend TRemoteArg ByVal(const QString& value);
  friend TRemoteArg ByRef(QString& variable);
  TRemoteArg(QString value, QString* target) : value_(std::move(value)), target_(target) {}
  QString value_;
  QString* target_;
};

TRemoteArg ByVal(const QString& value);
TRemoteArg ByRef(QString& variable);

}  // namespace sup
