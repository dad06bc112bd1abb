#pragma once
// Loads the screen module the way the desktop host does and gives tests its entry and its
// exported state; the screen's controls, components and handlers are its typed members.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include "platform/helpers/StringList.h"
#include "platform/modules/ModuleLoader.h"
#include "platform/ui/RotiGeral.h"
#include "shell/Cli_sup03300.h"

class ScreenModule {
 public:
  ScreenModule() {
    const QString modules = QDir(QStringLiteral(SUP_BINARY_DIR)).filePath(QStringLiteral("modules"));
    for (const sup::ModuleDescription& d : sup::findModules(modules)) {
      if (d.code == QLatin1String("SUP03300")) loaded_ = sup::loadModule(d);
    }
    if (!loaded_.entry) {
      ADD_FAILURE() << "module not loaded: " << loaded_.errorText.toStdString();
      return;
    }
    boStCriado_ = data<bool>("boStCriado");
    frmImpPedCol_ = data<TfrmImpPedCol*>("frmImpPedCol");
    stlColeta_ = data<sup::TStringList*>("stlColeta");
  }

  void IniProc() const { loaded_.entry(); }
  bool boStCriado() const { return *boStCriado_; }
  TfrmImpPedCol* screen() const { return *frmImpPedCol_; }
  sup::TStringList* stlColeta() const { return *stlColeta_; }

  /// Closes the screen if one is open and lets it be destroyed.
  void closeScreen() const {
    if (boStCriado()) screen()->close();
    settle();
  }

  static void settle(int milliseconds = 0) {
    QElapsedTimer timer;
    timer.start();
    do {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (timer.elapsed() < milliseconds);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

 private:
  // QLibrary hands out every symbol as a function pointer; these are variables.
  template <class T>
  T* data(const char* symbol) const {
    return reinterpret_cast<T*>(loaded_.library->resolve(symbol));
  }

  sup::LoadedModule loaded_;
  bool* boStCriado_ = nullptr;
  TfrmImpPedCol** frmImpPedCol_ = nullptr;
  sup::TStringList** stlColeta_ = nullptr;
};
