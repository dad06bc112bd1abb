/*
 * Keeps the process's one application object, opens screens in the multi-document area and reports
 * exceptions that escaped a handler. Both handlers show the message first and emit
 * exceptionHandled() once show() has returned.
 */
#include "platform/ui/Application.h"

#include "platform/core/Exceptions.h"
#include "platform/text/UserTexts.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/RotiGeral.h"

namespace sup {
namespace {
TApplication* theApplication = nullptr;
}

TApplication::TApplication(QObject* parent) : QObject(parent) { theApplication = this; }

TApplication::~TApplication() {
  // Clears the pointer only if it still names this object, so that destroying an older one does
  // not unregister a newer one.
  if (theApplication == this) theApplication = nullptr;
}

TApplication* Application() { return theApplication; }

void TApplication::setMainForm(QMainWindow* mainForm, QMdiArea* mdiArea) {
  mainForm_ = mainForm;
  mdiArea_ = mdiArea;
}

void TApplication::adopt(TfrmRotiGeral* form) {
  // The multi-document area places a new child window itself; the screen's own position
  // from its form definition wins.
  const QPoint position = form->pos();
  if (mdiArea_) mdiArea_->addSubWindow(form);
  form->move(position);
  // Runs before show(), so the create event can set the screen up before it is first displayed.
  form->runCreateEvent();
  form->show();
}

void TApplication::HandleException(const std::exception& error) {
  // An abort opens no box but is still signalled, with silent set to true.
  if (dynamic_cast<const EAbort*>(&error)) {
    emit exceptionHandled(exceptionMessage(error), true);
    return;
  }
  const QString message = exceptionMessage(error);
  messageSink().show(TMsgDlgType::mtError, message, mbOK);
  emit exceptionHandled(message, false);
}

void TApplication::HandleUnknownException() {
  const QString message = sup::userText("tela.erroInesperado");
  messageSink().show(TMsgDlgType::mtError, message, mbOK);
  emit exceptionHandled(message, false);
}

}  // namespace sup
