#pragma once
// CheckResultServ: the check a screen makes on a remote method's reply before it uses it.

#include "platform/dataset/DataPacket.h"
#include "platform/net/RemoteValue.h"

namespace sup {

/// Checks that reply is of the kind the caller expects and gives back the data packet it holds.
///
/// expectedKind: the kind of value that counts as success, numbered as TRemoteValue::Kind
///   (0 null, 1 text, 2 number, 3 Boolean, 4 data packet). With 4 the reply's data packet is
///   returned; with another kind a reply of that kind is accepted and an empty packet returned.
/// raiseOnFailure: what happens when the reply is of another kind. true raises
///   sup::EServerError: for a text reply the message is that text as the service wrote it (a
///   service reports its failure that way); for anything else a message that names what came and
///   what was expected. false raises nothing and returns an empty packet, which has no fields:
///   loading it into a dataset with declared fields fails, so a failure is never taken for
///   "no rows".
/// An expectedKind outside 0 to 4 is a programming error (std::invalid_argument).
///
/// The import screen calls CheckResultServ(reply, true, 4).
DataPacket CheckResultServ(const TRemoteValue& reply, bool raiseOnFailure, int expectedKind);
/// The same for a reply handed over, as in CheckResultServ(net->AppServer().Call(...), true, 4):
/// its data packet is moved out instead of copied.
DataPacket CheckResultServ(TRemoteValue&& reply, bool raiseOnFailure, int expectedKind);

}  // namespace sup
