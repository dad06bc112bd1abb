#pragma once
// The client's process-wide state, kept for the length of a test: the settings in force
// (behind WebURL, WebPort, FiliProc and the catalogue's download address), the regional
// formats, the data module dtmDBGeral and the messages recorded by the message sink. A test
// or fixture holds one guard and changes what it needs through it or directly; the guard puts
// every part back as it found it, however the test ends.

#include "platform/data/DBGeral.h"
#include "platform/settings/ClientSettings.h"
#include "platform/text/RegionalSettings.h"
#include "platform/ui/MessageSink.h"

namespace sup::test {

class ClientContextGuard {
 public:
  ClientContextGuard() : settings_(clientSettings()), formats_(formatSettings()), database_(dtmDBGeral) {
    messageSink().clearShown();
  }
  ~ClientContextGuard() {
    dtmDBGeral = database_;
    setFormatSettings(formats_);
    setClientSettings(settings_);
    messageSink().clearShown();
  }
  ClientContextGuard(const ClientContextGuard&) = delete;
  ClientContextGuard& operator=(const ClientContextGuard&) = delete;

  /// The application server at host:port (WebURL, WebPort).
  void useServer(const QString& host, int port) {
    ClientSettings settings = clientSettings();
    settings.serverHost = host;
    settings.serverPort = port;
    setClientSettings(settings);
  }
  /// The branch the user works for (FiliProc).
  void useBranch(const QString& branch) {
    ClientSettings settings = clientSettings();
    settings.branch = branch;
    setClientSettings(settings);
  }
  /// Any other change of the settings in force.
  template <class Change>
  void changeSettings(Change change) {
    ClientSettings settings = clientSettings();
    change(settings);
    setClientSettings(settings);
  }
  void useFormats(const FormatSettings& formats) { setFormatSettings(formats); }
  void useDatabase(TdtmDBGeral* module) { dtmDBGeral = module; }

 private:
  ClientSettings settings_;
  FormatSettings formats_;
  TdtmDBGeral* database_;
};

}  // namespace sup::test
