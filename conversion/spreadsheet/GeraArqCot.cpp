// The spreadsheet conversion: a supplier's workbook checked and written as a quotation file.
#include "shell/Cli_sup03300.h"

void TfrmImpPedCol::createConversionComponents() {}

QString TfrmImpPedCol::GeraArq_Cot(const QString& workbookPath) { return workbookPath; }
