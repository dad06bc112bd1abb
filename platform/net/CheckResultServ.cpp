/*
 * Passes a reply through one kind check shared by both overloads, which then give back its data
 * packet or an empty one. The overloads differ only in copying the packet or moving it out.
 */
#include "platform/net/CheckResultServ.h"

#include <stdexcept>

#include "platform/core/Exceptions.h"
#include "platform/net/ServerMessage.h"
#include "platform/text/UserTexts.h"

namespace sup {

namespace {

// Whether reply is of the expected kind; raises or gives false as CheckResultServ says.
bool expectedKindOf(const TRemoteValue& reply, bool raiseOnFailure, int expectedKind) {
  // Tested before the cast and whatever raiseOnFailure says, so 5 throws even when the caller
  // asked for no exceptions.
  if (expectedKind < 0 || expectedKind > static_cast<int>(TRemoteValue::Kind::DataPacket)) {
    throw std::invalid_argument("CheckResultServ: unknown expected kind " + std::to_string(expectedKind));
  }
  const auto expected = static_cast<TRemoteValue::Kind>(expectedKind);
  if (reply.kind() == expected) return true;
  if (!raiseOnFailure) return false;
  // A text of blanks alone tells the user nothing, so it falls through to the message naming both
  // kinds.
  if (reply.kind() == TRemoteValue::Kind::Text && !reply.text().trimmed().isEmpty()) {
    throw EServerError(net::boundedMessage(reply.text()));
  }
  throw EServerError(sup::userText("conexao.servicoRespondeuVez")
                         .arg(reply.kind() == TRemoteValue::Kind::Text ? sup::userText("conexao.textoVazio")
                                                                       : describeKind(reply.kind()),
                              describeKind(expected)));
}

}  // namespace

DataPacket CheckResultServ(const TRemoteValue& reply, bool raiseOnFailure, int expectedKind) {
  // The second test matters when another kind is expected: with 1, a text reply passes the check
  // but holds no packet.
  if (!expectedKindOf(reply, raiseOnFailure, expectedKind) || reply.kind() != TRemoteValue::Kind::DataPacket)
    return DataPacket{};
  return reply.dataPacket();
}

DataPacket CheckResultServ(TRemoteValue&& reply, bool raiseOnFailure, int expectedKind) {
  // The check takes the reply by const reference, so the packet is still whole when it is moved
  // out below.
  if (!expectedKindOf(reply, raiseOnFailure, expectedKind) || reply.kind() != TRemoteValue::Kind::DataPacket)
    return DataPacket{};
  return reply.takeDataPacket();
}

}  // namespace sup
