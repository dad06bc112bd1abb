// sup-headless convert [--settings FILE] WORKBOOK
//
// Converts one workbook into its quotation file, as the Import button would before sending
// it, and keeps the file so that a buyer can look at what the workbook becomes. Prints the
// quotation file's path, or the error text, on standard output; every message box goes to
// standard error. Exits 0 when the file was written, 1 when the workbook failed (its content
// or one of the conversion's checks), 2 when it could not be converted at all (no such
// regular file, the database, the disk, no memory). A name that is not UTF-8 is taken with
// its own bytes.
//
// The program runs the plain call itself, without loading the screens (main.cpp); this is
// the command as the screens' part reads it (help, options, usage errors), with the same work.

#include "tools/headless/ConvertWithoutScreens.h"
#include "tools/headless/HeadlessSession.h"

namespace headless {
namespace {

int convert(HeadlessSession&, const QStringList& options, const QString&) {
  QString unknown;
  const QStringList arguments = operands(options, unknown);
  if (!unknown.isEmpty()) return unknownOption("convert", unknown);
  if (arguments.size() != 1) {
    return usageError("convert");
  }
  return convertWorkbookFile(arguments.first());
}

// No screen module: the conversion needs the settings and the database only.
const CommandRegistration registration("convert", "[--settings FILE] WORKBOOK", "headless.ajudaConvert", convert, "");

}  // namespace
}  // namespace headless
