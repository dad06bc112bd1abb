// sup-headless convert [--settings FILE] WORKBOOK
//
// Converts one workbook into its quotation file, as the Import button would before sending
// it, and keeps the file so that a buyer can look at what the workbook becomes. Prints the
// quotation file's path, or the error text, on standard output; every message box goes to
// standard error. Exits 0 when the file was written, 1 when the workbook failed (its content
// or one of the conversion's checks), 2 when it could not be converted at all (no such
// regular file, the database, the disk, no memory). A name that is not UTF-8 is taken with
// its own bytes.

#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "conversion/spreadsheet/ConversionComponents.h"
#include "conversion/spreadsheet/SpreadsheetConversion.h"
#include "platform/files/NativeNames.h"
#include "platform/text/RegionalSettings.h"
#include "platform/text/UserTexts.h"
#include "rules/ErrorText.h"
#include "rules/GeneratedFiles.h"
#include "tools/headless/HeadlessSession.h"

namespace headless {
namespace {

int convert(HeadlessSession& session, const QStringList& options, const QString&) {
  QString unknown;
  const QStringList arguments = operands(options, unknown);
  if (!unknown.isEmpty()) return unknownOption("convert", unknown);
  if (arguments.size() != 1) {
    return usageError("convert");
  }
  // The conversion takes a full path; its error text begins with it.
  const QString workbook = QDir::toNativeSeparators(QFileInfo(arguments.first()).absoluteFilePath());
  TfrmImpPedCol* screen = session.importScreen();
  if (!screen || !screen->adqImportPlan || !screen->msgPadrao) {
    printLine(stderr, QStringLiteral("error: ") + sup::userText("headless.telaSemComponentesDaConversao"));
    return kBrokenOff;
  }
  // GeraArq_Cot's own parts: the screen's spreadsheet query, look-ups and catalogue, each
  // failed check in a message box; the file is kept, so the run's list does not hold it.
  sup03300::QueryLookUps lookUps({screen->qryRegiao, screen->qryOperador, screen->qryFornecedor, screen->qryFormPgto,
                                  screen->qryTipoForn, screen->qryPrazoForn, screen->qryProduto, screen->qryMarca});
  sup03300::MessageBoxReporter reporter(workbook);
  const sup::FormatSettings regional = sup::formatSettings();
  sup03300::GeneratedFiles kept;
  const sup03300::ConversionResult result = sup03300::convertWorkbookFile(
      {*screen->adqImportPlan, lookUps, *screen->msgPadrao, reporter, regional, kept}, workbook);
  const QString text =
      result.converted() ? result.path : sup03300::errorLine(*screen->msgPadrao, workbook, result.failure);
  printLine(stdout, sup::files::readableName(text));
  std::fflush(stdout);
  switch (result.outcome) {
    case sup03300::ConversionResult::Outcome::Converted:
      return 0;
    case sup03300::ConversionResult::Outcome::Refused:
      return 1;
    case sup03300::ConversionResult::Outcome::NotConverted:
      break;
  }
  return 2;
}

const CommandRegistration registration("convert", "[--settings FILE] WORKBOOK", "headless.ajudaConvert", convert);

}  // namespace
}  // namespace headless
