#pragma once
// Tells the service manager (systemd, a unit of Type=notify) how the server stands, over the
// datagram socket it names in NOTIFY_SOCKET: READY=1 once it listens, RELOADING=1 and READY=1
// around a reload, STOPPING=1 when it stops. Without NOTIFY_SOCKET it does nothing.

#include <string>

namespace appserver {

/// Sends one notice ("READY=1", "STOPPING=1", ... lines); gives whether it was sent.
bool noticeToSupervisor(const std::string& state);

}  // namespace appserver
