// The import run of the Import button and the submission of each quotation file.
#include "shell/Cli_sup03300.h"

void TfrmImpPedCol::createImportComponents() {}

void TfrmImpPedCol::sbtConfirmaClick(QObject*) {}

void TfrmImpPedCol::EnviaArq_Cot(const QString&, const QString&, QString&) {}
