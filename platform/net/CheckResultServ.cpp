/*
 * Compares the kind of a reply with the one asked for and turns a mismatch into an empty packet or
 * an EServerError.
 */
#include "platform/net/CheckResultServ.h"

#include <stdexcept>

#include "platform/core/Exceptions.h"

namespace sup {

DataPacket CheckResultServ(const TRemoteValue& reply, bool raiseOnFailure, int expectedKind) {
  // Tested before the cast and whatever raiseOnFailure says; the upper bound holds only while
  // DataPacket is the last enumerator.
  if (expectedKind < 0 || expectedKind > static_cast<int>(TRemoteValue::Kind::DataPacket)) {
    throw std::invalid_argument("CheckResultServ: unknown expected kind " + std::to_string(expectedKind));
  }
  const auto expected = static_cast<TRemoteValue::Kind>(expectedKind);
  if (reply.kind() == expected) {
    return expected == TRemoteValue::Kind::DataPacket ? reply.dataPacket() : DataPacket{};
  }
  if (!raiseOnFailure) return DataPacket{};
  // A text of blanks would make an empty message, so it falls through to the built one as "um
  // texto vazio".
  if (reply.kind() == TRemoteValue::Kind::Text && !reply.text().trimmed().isEmpty()) {
    throw EServerError(reply.text());
  }
  throw EServerError(
      QStringLiteral("O serviço respondeu com %1 em vez de %2.")
          .arg(reply.kind() == TRemoteValue::Kind::Text ? QStringLiteral("um texto vazio") : describeKind(reply.kind()),
               describeKind(expected)));
}

}  // namespace sup
