#pragma once
// Where message boxes go. On a display they are dialogs; without one (the offscreen
// platform of tests and the headless front end) every message is recorded and printed
// instead of waiting for a click that would never come.

#include <QFlags>
#include <QList>
#include <QString>
#include <memory>

namespace sup {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : unsigned {
  mbYes = 0x1,
  mbNo = 0x2,
  mbOK = 0x4,
  mbCancel = 0x8,
  mbAbort = 0x10,
  mbRetry = 0x20,
  mbIgnore = 0x40,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

/// One message as it was shown.
struct ShownMessage {
  TMsgDlgType type;
  QString text;
};

/// The word for a message kind, as the headless front end prints it ("error", "information").
QString messageKindName(TMsgDlgType type);

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  /// Shows a message and returns the button that closed it.
  virtual TMsgDlgBtn show(TMsgDlgType type, const QString& text, TMsgDlgButtons buttons) = 0;
  /// Every message shown since the sink was installed or last cleared.
  const QList<ShownMessage>& shown() const { return shown_; }
  void clearShown() { shown_.clear(); }

 protected:
  void record(TMsgDlgType type, const QString& text) { shown_.append({type, text}); }

 private:
  QList<ShownMessage> shown_;
};

/// The button a message answers with when nobody clicks: the first of the set (OK for the
/// usual set).
TMsgDlgBtn firstButton(TMsgDlgButtons buttons);

/// Modal dialogs on the screen (in the widgets' part of the shared client library).
class DialogMessageSink final : public MessageSink {
 public:
  TMsgDlgBtn show(TMsgDlgType type, const QString& text, TMsgDlgButtons buttons) override;
};

/// Records every message and prints "<kind>: <text>" on standard error; answers with the
/// first button of the set (OK for the usual set), so nothing ever waits.
class HeadlessMessageSink final : public MessageSink {
 public:
  explicit HeadlessMessageSink(bool printToStderr = true) : print_(printToStderr) {}
  TMsgDlgBtn show(TMsgDlgType type, const QString& text, TMsgDlgButtons buttons) override;

 private:
  bool print_;
};

/// The sink in use (the client context's, see ClientContext). Unless one was installed, it is chosen on first use:
/// headless on the offscreen and minimal platforms or without a GUI application, dialogs otherwise.
MessageSink& messageSink();
void setMessageSink(std::unique_ptr<MessageSink> sink);

/// What chooses the sink of a process that has a display: dialogs when the application shows
/// windows on one, null otherwise (then the headless sink). The widgets' part of the shared
/// client library sets it when it loads; a process without it prints every message.
using DisplaySinkChooser = std::unique_ptr<MessageSink> (*)();
void setDisplaySinkChooser(DisplaySinkChooser chooser);

}  // namespace sup
