#pragma once
// The client's process-wide state, kept for the length of a test: the whole client context
// (sup::ScopedClientContext: the settings behind WebURL, WebPort, FiliProc and the catalogue's
// download address, the regional formats, the data module dtmDBGeral, the message sink), with
// the messages the sink recorded cleared when the test starts and ends. A test or fixture holds
// one guard and changes what it needs through it or directly.

#include "platform/data/DBGeral.h"
#include "platform/settings/ClientContext.h"
#include "platform/ui/MessageSink.h"

namespace sup::test {

class ClientContextGuard {
 public:
  ClientContextGuard() = default;
  ClientContextGuard(const ClientContextGuard&) = delete;
  ClientContextGuard& operator=(const ClientContextGuard&) = delete;

  /// The application server at host:port (WebURL, WebPort).
  void useServer(const QString& host, int port) {
    clientContext().settings.serverHost = host;
    clientContext().settings.serverPort = port;
  }
  /// The branch the user works for (FiliProc).
  void useBranch(const QString& branch) { clientContext().settings.branch = branch; }
  /// Any other change of the settings in force.
  template <class Change>
  void changeSettings(Change change) {
    change(clientContext().settings);
  }
  void useFormats(const FormatSettings& formats) { clientContext().setFormats(formats); }
  void useDatabase(TdtmDBGeral* module) { clientContext().database = module; }

 private:
  /// Clears the recorded messages; declared first, so it clears them again after the context
  /// is put back.
  struct ShownMessagesCleared {
    ShownMessagesCleared() { messageSink().clearShown(); }
    ~ShownMessagesCleared() { messageSink().clearShown(); }
  };
  ShownMessagesCleared cleared_;
  ScopedClientContext saved_;
};

}  // namespace sup::test
