#pragma once
// The client's process-wide state as one object: the settings in force (behind WebURL,
// WebPort, FiliProc), the regional formats, the data module (dtmDBGeral) and the message sink
// (messageSink()). Those names read and write through clientContext(); whoever changes the
// state for a while (a test, a fixture) holds a ScopedClientContext, which puts all of it back.

#include <memory>

#include "platform/settings/ClientSettings.h"
#include "platform/text/RegionalSettings.h"

namespace sup {

class MessageSink;
class TdtmDBGeral;

struct ClientContext {
  /// The settings in force (clientSettings(), WebURL, WebPort, FiliProc).
  ClientSettings settings;
  /// The data module queries run on unless they are given another; dtmDBGeral names this.
  TdtmDBGeral* database = nullptr;
  /// Where message boxes go (messageSink()); empty until one is installed or chosen on first use.
  std::shared_ptr<MessageSink> messages;

  /// The regional formats. The text conversions below this piece read them on every call, so
  /// they keep them (formatSettings()); the context reaches them there.
  FormatSettings formats() const { return formatSettings(); }
  void setFormats(const FormatSettings& formats) const { setFormatSettings(formats); }
};

/// The context of this process.
ClientContext& clientContext();

/// Saves the whole context when made and puts it back when it goes, however the scope ends.
class ScopedClientContext {
 public:
  ScopedClientContext() : saved_(clientContext()), formats_(formatSettings()) {}
  ~ScopedClientContext() {
    clientContext() = std::move(saved_);
    setFormatSettings(formats_);
  }
  ScopedClientContext(const ScopedClientContext&) = delete;
  ScopedClientContext& operator=(const ScopedClientContext&) = delete;

 private:
  ClientContext saved_;
  FormatSettings formats_;
};

}  // namespace sup
