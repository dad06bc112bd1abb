// sup-headless convert [--settings FILE] WORKBOOK
//
// Converts one workbook into its quotation file, as the Import button would before sending
// it, and keeps the file so that a buyer can look at what the workbook becomes. Prints the
// quotation file's path, or the error text, on standard output; every message box goes to
// standard error. Exits 0 when the file was written, 1 when the conversion failed.

#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "rules/ErrorText.h"
#include "tools/headless/HeadlessSession.h"

namespace headless {
namespace {

int convert(HeadlessSession& session, const QStringList& arguments, const QString&) {
  if (arguments.size() != 1) {
    return usageError("convert");
  }
  // The conversion takes a full path; its error text begins with it.
  const QString workbook = QDir::toNativeSeparators(QFileInfo(arguments.first()).absoluteFilePath());
  TfrmImpPedCol* screen = session.importScreen();
  const QString result = screen ? screen->GeraArq_Cot(workbook) : QString();
  const bool failed = result.isEmpty() || sup03300::isErrorText(result, workbook);
  std::fputs(result.toUtf8().constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  return failed ? 1 : 0;
}

const CommandRegistration registration("convert", "[--settings FILE] WORKBOOK", convert);

}  // namespace
}  // namespace headless
