// The loadable module of the quotation map. The screen lives in map/screen; the module
// holds its state: loading it leaves no screen (boStCriado false).
#include "map/screen/MapScreen.h"

#define SUP03310_EXPORT __attribute__((visibility("default")))

extern "C" {
/// Opens the screen, or brings the open one back to the front.
SUP03310_EXPORT void IniProc();
/// The screen while boStCriado is true; null once it is closed.
extern SUP03310_EXPORT TfrmMapaCotacao* frmMapaCotacao;
/// True from the screen's creation until it is closed.
extern SUP03310_EXPORT bool boStCriado;
}

TfrmMapaCotacao* frmMapaCotacao = nullptr;
bool boStCriado = false;

void IniProc() {
  frmMapaCotacao = quotationmap::openMapScreen(boStCriado ? frmMapaCotacao : nullptr, [] {
    boStCriado = false;
    frmMapaCotacao = nullptr;
  });
  boStCriado = true;
}
