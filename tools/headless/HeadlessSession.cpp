#include "tools/headless/HeadlessSession.h"

#include <QApplication>
#include <QDir>

#include "platform/net/WaitForWork.h"
#include "platform/settings/ClientSettings.h"
#include "platform/text/UserTexts.h"
#include "platform/ui/Application.h"
#include "tools/headless/ConvertWithoutScreens.h"

namespace headless {

HeadlessSession::HeadlessSession() : window_(std::make_unique<QMainWindow>()), area_(new QMdiArea(window_.get())) {
  window_->setCentralWidget(area_);
  window_->resize(1280, 720);
  // Nobody looks at the windows of the front end: they are shown (the screens behave as on a
  // desktop) but never drawn; the screens opened in the area take this from it.
  window_->setUpdatesEnabled(false);
  window_->show();
  sup::Application()->setMainForm(window_.get(), area_);
  // The commands pick and ask themselves: a screen asks nothing of its own when it opens.
  sup::Application()->setScripted(true);
  // Nothing to paint and no input to drop while a remote call is under way: the call runs on
  // this thread, without a thread and an event loop of its own for every file.
  sup::net::setWorkRunsInPlace(true);
  sup::dtmDBGeral = &dataModule_;
}

HeadlessSession::~HeadlessSession() {
  // The global data module pointer is still set here, so handlers run by the close can use it.
  closeScreen();
  sup::dtmDBGeral = nullptr;
}

bool HeadlessSession::open(const QString& settingsPath, const QString& moduleCode) {
  if (!openSettingsAndDatabase(settingsPath, dataModule_, error_)) return false;
  if (moduleCode.isEmpty()) return true;
  const sup::ClientSettings& settings = sup::clientSettings();
  for (const sup::ModuleDescription& d : sup::findModules(settings.modulesFolder)) {
    if (d.code.compare(moduleCode, Qt::CaseInsensitive) == 0) module_ = sup::loadModule(d);
  }
  if (!module_.entry) {
    error_ = module_.errorText.isEmpty()
                 ? sup::userText("headless.moduloNaoEncontrado", {moduleCode, settings.modulesFolder})
                 : module_.errorText;
    return false;
  }
  module_.entry();
  QApplication::processEvents();
  if (!screen()) {
    error_ = sup::userText("headless.telaDoModuloNaoAbriu", {moduleCode});
    return false;
  }
  return true;
}

sup::TfrmRotiGeral* HeadlessSession::screen() const {
  if (!module_.library) return nullptr;
  // The module's exported state; QLibrary hands out every symbol as a function pointer.
  auto* created = reinterpret_cast<bool*>(module_.library->resolve("boStCriado"));
  const QByteArray formName =
      module_.description.form.isEmpty() ? QByteArray("frmImpPedCol") : module_.description.form.toLatin1();
  auto* form = reinterpret_cast<sup::TfrmRotiGeral**>(module_.library->resolve(formName.constData()));
  // resolve() gives the address of the form variable, hence the dereference, made only once the
  // flag is true.
  return created && form && *created ? *form : nullptr;
}

TfrmImpPedCol* HeadlessSession::importScreen() const {
  if (!module_.library) return nullptr;
  // An empty form name passes, matching the default in screen(). The name is checked first because
  // the cast below checks nothing.
  if (!module_.description.form.isEmpty() && module_.description.form != QLatin1String("frmImpPedCol")) return nullptr;
  auto* created = reinterpret_cast<bool*>(module_.library->resolve("boStCriado"));
  auto* form = reinterpret_cast<TfrmImpPedCol**>(module_.library->resolve("frmImpPedCol"));
  return created && form && *created ? *form : nullptr;
}

TfrmMapaCotacao* HeadlessSession::mapScreen() const {
  // An empty form name is refused here, since it stands for the import form.
  if (!module_.library || module_.description.form != QLatin1String("frmMapaCotacao")) return nullptr;
  auto* created = reinterpret_cast<bool*>(module_.library->resolve("boStCriado"));
  auto* form = reinterpret_cast<TfrmMapaCotacao**>(module_.library->resolve("frmMapaCotacao"));
  return created && form && *created ? *form : nullptr;
}

void HeadlessSession::closeScreen() {
  if (sup::TfrmRotiGeral* form = screen()) form->close();
  // A form deleted through deleteLater() is destroyed now instead of waiting for an event loop.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace headless
