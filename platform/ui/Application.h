#pragma once
// The application object that the host and its screens share: the main window with its
// multi-document area, the form factory, and the general handling of errors that escape
// an event handler.

#include <QMainWindow>
#include <QMdiArea>
#include <QObject>
#include <QPointer>
#include <exception>
#include <utility>

namespace sup {

class TfrmRotiGeral;

class TApplication : public QObject {
  Q_OBJECT
 public:
  /// Makes this the application object of the process (one at a time).
  explicit TApplication(QObject* parent = nullptr);
  ~TApplication() override;

  /// The main window and its multi-document area, where screens open as child windows.
  void setMainForm(QMainWindow* mainForm, QMdiArea* mdiArea);
  QMainWindow* MainForm() const { return mainForm_; }
  QMdiArea* MdiArea() const { return mdiArea_; }

  /// The form factory: constructs the screen, places it in the multi-document area, runs
  /// its create event (through the event guard) and shows it. A failure of the constructor
  /// reaches the caller, and nothing is left behind.
  template <class Form>
  void CreateForm(Form*& reference) {
    auto* form = new Form();
    reference = form;
    adopt(form);
  }

  /// General error handling: an error box with the exception's message; nothing for the
  /// silent abort that follows a message already shown by MensErro.
  void HandleException(const std::exception& error);
  void HandleUnknownException();

  /// Tells the screens of the process that the import stored quotations: a screen that shows
  /// them (the quotation map) asks again.
  void NotifyQuotationsStored() { emit quotationsStored(); }

  /// A front end that drives the screens through their members (the headless front end) and
  /// makes every query itself: a screen asks nothing of its own when it opens.
  void setScripted(bool scripted) { scripted_ = scripted; }
  bool Scripted() const { return scripted_; }

 signals:
  /// See NotifyQuotationsStored.
  void quotationsStored();
  /// Emitted for every exception that reached the general handling; silent for an abort.
  void exceptionHandled(const QString& message, bool silent);

 private:
  void adopt(TfrmRotiGeral* form);

  QPointer<QMainWindow> mainForm_;
  QPointer<QMdiArea> mdiArea_;
  bool scripted_ = false;
};

/// The application object of the process, or nullptr before one was made.
TApplication* Application();

/// The event guard: runs a handler and hands any exception that escapes it to the
/// application's general error handling, so that no exception crosses Qt's event loop.
template <class Handler>
void guarded(Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& error) {
    if (auto* app = Application()) app->HandleException(error);
  } catch (...) {
    if (auto* app = Application()) app->HandleUnknownException();
  }
}

/// Connects a signal to a handler that runs through the event guard.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, QObject* context, Handler handler) {
  return QObject::connect(sender, signal, context, [handler](auto&&... args) { guarded([&] { handler(args...); }); });
}

}  // namespace sup
