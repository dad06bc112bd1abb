/*
 * Routes each message box to one sink held in the client context, chosen lazily on the first
 * request. A registered chooser is asked first, and the headless sink steps in when there is no
 * chooser or it returns null.
 */
#include "platform/ui/MessageSink.h"

#include <cstdio>

#include "platform/settings/ClientContext.h"
#include "platform/text/ShownText.h"

namespace sup {
namespace {

std::shared_ptr<MessageSink>& installed() { return clientContext().messages; }

// A function-local static is ready on first call, so a library can register its chooser while it
// loads.
DisplaySinkChooser& displaySinkChooser() {
  static DisplaySinkChooser chooser = nullptr;
  return chooser;
}

}  // namespace

TMsgDlgBtn firstButton(TMsgDlgButtons buttons) {
  // This order decides, not the flag values: Yes|No|Cancel (0xB) gives mbYes, OK|Yes gives mbOK,
  // and an empty set falls through to mbOK.
  for (TMsgDlgBtn b : {mbOK, mbYes, mbNo, mbCancel, mbAbort, mbRetry, mbIgnore}) {
    if (buttons.testFlag(b)) return b;
  }
  return mbOK;
}

QString messageKindName(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return QStringLiteral("warning");
    case TMsgDlgType::mtError:
      return QStringLiteral("error");
    case TMsgDlgType::mtInformation:
      return QStringLiteral("information");
    case TMsgDlgType::mtConfirmation:
      return QStringLiteral("confirmation");
    case TMsgDlgType::mtCustom:
      break;
  }
  return QStringLiteral("message");
}

TMsgDlgBtn HeadlessMessageSink::show(TMsgDlgType type, const QString& text, TMsgDlgButtons buttons) {
  record(type, text);
  if (print_) {
    // One line for each message: what it carries from outside is shown escaped.
    const QByteArray line = (messageKindName(type) + QStringLiteral(": ") + shownText(text) + u'\n').toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
  }
  return firstButton(buttons);
}

MessageSink& messageSink() {
  auto& sink = installed();
  if (!sink) {
    if (const DisplaySinkChooser chooser = displaySinkChooser()) sink = chooser();
    if (!sink) sink = std::make_unique<HeadlessMessageSink>();
  }
  return *sink;
}

// Null empties the slot, so the next messageSink() chooses again.
void setMessageSink(std::unique_ptr<MessageSink> sink) { installed() = std::move(sink); }

// A sink already in place stays; the chooser counts only while the slot is empty.
void setDisplaySinkChooser(DisplaySinkChooser chooser) { displaySinkChooser() = chooser; }

}  // namespace sup
